/*
 * Implements the record methods: cleaning indexed texts, comparing a period's or the employer's
 * record with a stored one, adding child records, and the return's link to its store. Property
 * lookups go through the property table. Resolve turns a name into a table entry, and IndexedField
 * turns a text index into a member pointer. The compared fields come from expanding the .def files
 * with macros, so marking a field Compared there is enough to compare it here. Comparisons,
 * creating a return or a collective record, and setting SofiNr or LhNr write lines to the
 * diagnostic log.
 */
#include "return_data/records/records.h"

#include <algorithm>
#include <array>
#include <vector>
#include <stdexcept>
#include <string>

#include "return_data/records/date_text.h"
#include "return_data/records/diagnostic_log.h"
#include "return_data/records/property_table.h"
#include "return_data/records/text_encoding.h"

namespace tavinor::return_data {
namespace {

// Resolves names to properties once, so a misspelt name fails at load time
// in every test run rather than silently comparing nothing.
template <class Record>
const Property<Record>& Resolve(std::string_view name) {
  const Property<Record>* property = FindProperty<Record>(name);
  // The first call of CollectiefComparedProperties throws this for a name from collectief.def that
  // the table lacks.
  if (property == nullptr) throw std::logic_error("no property " + std::string(name));
  return *property;
}

// The place orders the list, the property reads each record's value, and the label starts the
// logged difference.
struct ComparedTotal {
  int place;  // in the declared order
  const Property<TLA_Collectief>* property;
  std::string_view label;  // as the difference text spells it
};

// The totals collectief.def marks Compared, in declared order.
const std::vector<ComparedTotal>& CollectiefComparedProperties() {
  // Built on the first call and kept for the rest of the process; C++ runs this initializer once.
  static const auto properties = [] {
    std::vector<ComparedTotal> compared;
// A Compared entry expands to its label as a string literal and NotCompared to nullptr, so the if
// below pushes only compared totals.
#define ROVENA_COMPARE_Compared(label) #label
#define ROVENA_COMPARE_NotCompared nullptr
#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, how, message)          \
  if (const char* label = ROVENA_COMPARE_##how) {                                      \
    compared.push_back({stored, &Resolve<TLA_Collectief>(#field), label});             \
  }
#include "return_data/records/collectief.def"
#undef ROVENA_COLLECTIEF
#undef ROVENA_COMPARE_Compared
#undef ROVENA_COMPARE_NotCompared
    // Sorting by place makes CompareWith meet the totals in declared order and report the earliest
    // difference, whatever the order of the lines in collectief.def.
    std::sort(compared.begin(), compared.end(),
              [](const ComparedTotal& a, const ComparedTotal& b) { return a.place < b.place; });
    return compared;
  }();
  return properties;
}

// The text field with that index; throws std::out_of_range for another.
template <class Record>
Text Record::*IndexedField(int index) {
  for (const Property<Record>& property : PropertiesOf<Record>()) {
    // The first property with that index wins; std::get throws std::bad_variant_access if that
    // property's field is not a Text member.
    if (property.index == index) return std::get<Text Record::*>(property.field);
  }
  throw std::out_of_range("no text with index " + std::to_string(index));
}

}  // namespace

Text CleanText(std::u16string_view value) {
  Text cleaned;
  cleaned.reserve(value.size());
  for (const char16_t c : value) {
    if (c >= 32 && (c < 128 || c > 159)) cleaned += c;
  }
  return cleaned;
}

bool TLA_Nominatief::CompareWith(const TLA_Nominatief* stored) const {
  const std::string own_date = FormatDayMonthYear(DatAanvTv, "");
  if (stored == nullptr) {
    WriteLog("[W] Nominaal vergelijking " + own_date + " met (leeg): ONGELIJK");
    return true;
  }
  // The fields nominatief.def marks Compared, stopping at the first difference.
#define ROVENA_COMPARE_Compared(field) &&field == stored->field
#define ROVENA_COMPARE_NotCompared(field)
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored_place, compared, message) \
  ROVENA_COMPARE_##compared(field)
  // Expands to true && A == stored->A && B == stored->B ..., with NotCompared fields adding
  // nothing; with no Compared field, equal stays true.
  const bool equal = true
#include "return_data/records/nominatief.def"
      ;
#undef ROVENA_NOMINATIEF
#undef ROVENA_COMPARE_Compared
#undef ROVENA_COMPARE_NotCompared
  WriteLog("[W] Nominaal vergelijking " + own_date + " met " +
           FormatDayMonthYear(stored->DatAanvTv, "") + ": " + (equal ? "GELIJK" : "ONGELIJK"));
  return equal;
}

bool TLA_Collectief::CompareWith(const TLA_Collectief* stored) const {
  if (stored == nullptr) {
    WriteLog("Compare Collectief: target is NIL");
    return true;
  }
  std::string difference;
  for (const ComparedTotal& compared : CollectiefComparedProperties()) {
    const PropertyValue own = GetValue(*this, *compared.property);
    const PropertyValue other = GetValue(*stored, *compared.property);
    if (own == other) continue;
    difference = " ";
    difference += compared.label;
    // Dates print as day-month-year with "-"; every other compared total must hold an int32_t, or
    // std::get throws. A total going from 100 to 120 with label X gives " X(100 -> 120)".
    if (const Date* own_date = std::get_if<Date>(&own)) {
      difference += FormatDayMonthYear(*own_date, "-") + " -> " +
                    FormatDayMonthYear(std::get<Date>(other), "-");
    } else {
      difference += "(" + std::to_string(std::get<int32_t>(own)) + " -> " +
                    std::to_string(std::get<int32_t>(other)) + ")";
    }
    break;
  }
  // Empty only when every total matched, because a difference always begins with a space.
  if (difference.empty()) {
    WriteLog("Compare collectief NO CHANGES");
    return true;
  }
  WriteLog("Compare collectief FAILED: " + difference);
  return false;
}

TLA_Nominatief& TLA_Werknemer::AddNominatief() { return Nominatieven.Add(); }

void TLA_Werknemer::SetIndexedText(int index, std::u16string_view value) {
  // An unknown index throws here, before the record changes.
  Text TLA_Werknemer::*field = IndexedField<TLA_Werknemer>(index);
  this->*field = CleanText(value);
  // The log shows the value as passed, converted to UTF-8, not the cleaned text.
  if (field == &TLA_Werknemer::SofiNr) WriteLog("[W] Werknemer sofi " + ToUtf8(value) + " aangemaakt");
}

TLA_Aangifte::TLA_Aangifte() { WriteLog("[A] Aangifterecord aangemaakt"); }

// Delegating first writes the creation line, so the log shows the attempt even when opening the
// store fails.
TLA_Aangifte::TLA_Aangifte(const StoreOpener& open_store) : TLA_Aangifte() {
  store_ = open_store();
  // An opener that returns null is turned into this error, and no return comes into being.
  if (store_ == nullptr) throw std::runtime_error("de aangifteopslag kon niet worden geopend");
}

TLA_Aangifte::~TLA_Aangifte() = default;

TLA_Werknemer& TLA_Aangifte::AddWerknemer() { return Werknemers.Add(); }

TLA_Collectief& TLA_Aangifte::AddCollectief() {
  WriteLog("[C] Collectiefrecord aangemaakt");
  return Collectieven.Add();
}

void TLA_Aangifte::SetIndexedText(int index, std::u16string_view value) {
  Text TLA_Aangifte::*field = IndexedField<TLA_Aangifte>(index);
  this->*field = CleanText(value);
  if (field == &TLA_Aangifte::LhNr) WriteLog("[A] Aangifte LhNr " + ToUtf8(value) + " aangemaakt");
}

TRovenaDM& TLA_Aangifte::Store() const {
  if (store_ == nullptr) throw std::logic_error("this return was made without a store");
  return *store_;
}

}  // namespace tavinor::return_data
