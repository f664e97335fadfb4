#include "tools/rovena/return_filler.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/automation/automation.h"
#include "platform/automation/client.h"
#include "platform/automation/variant.h"
#include "platform/values/text.h"

namespace tavinor::rovena {
namespace {

using automation::Variant;

bool SameName(std::string_view a, std::string_view b) { return EqualsIgnoringAsciiCase(a, b); }

// Where a field stands: its path in the document and, inside an employee,
// who that employee is ("employee Jansen, PersNr 1, sofinr 111222333"), so
// that a message names both.
struct Place {
  std::string path;
  std::string employee;

  std::string Describe() const {
    const std::string where = path.empty() ? std::string("the return") : path;
    return employee.empty() ? where : where + " (" + employee + ")";
  }
  Place Member(std::string_view name) const {
    return {path.empty() ? std::string(name) : path + "." + std::string(name), employee};
  }
};

[[noreturn]] void Fail(const Place& place, const std::string& what) {
  throw InputError(place.Describe() + ": " + what);
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The member of that name in an object; nullptr when absent or null.
const JsonValue* MemberOf(const JsonValue& object, std::string_view name) {
  for (const auto& [key, value] : object.members) {
    if (SameName(key, name)) return value.kind == JsonValue::Kind::Null ? nullptr : &value;
  }
  return nullptr;
}

// A scalar as the text it was written with ("" for other kinds).
std::string TextOf(const JsonValue* value) {
  if (value == nullptr) return "";
  if (value->kind == JsonValue::Kind::String || value->kind == JsonValue::Kind::Number) return value->text;
  return "";
}

std::string EmployeeName(const JsonValue& werknemer) {
  std::string who;
  const auto add = [&who](const std::string& part) {
    if (part.empty()) return;
    who += who.empty() ? "employee " : ", ";
    who += part;
  };
  add(TextOf(MemberOf(werknemer, "SignNm")));
  const std::string persnr = TextOf(MemberOf(werknemer, "PersNr"));
  if (!persnr.empty()) add("PersNr " + persnr);
  const std::string sofinr = TextOf(MemberOf(werknemer, "sofinr"));
  if (!sofinr.empty()) add("sofinr " + sofinr);
  return who;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "-12" or "12": the only whole numbers a text may hold (no blanks, no "+").
bool IsPlainWholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return AllDigits(text);
}

// "-12.50", "12" or "12.5": the only amounts a text may hold.
bool IsPlainDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const size_t point = text.find('.');
  if (point == std::string_view::npos) return AllDigits(text);
  return AllDigits(text.substr(0, point)) && AllDigits(text.substr(point + 1));
}

bool IsIsoDate(std::string_view text) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' && AllDigits(text.substr(0, 4)) &&
         AllDigits(text.substr(5, 2)) && AllDigits(text.substr(8, 2));
}

// Counts of days and hours: the members the return's description files give
// as Cardinals (the interface shows them as whole numbers), never negative.
bool IsCount(std::string_view name) {
#define ROVENA_COUNT_Cardinal(member) \
  if (SameName(name, #member)) return true;
#define ROVENA_COUNT_Integer(member)
#define ROVENA_COUNT_Boolean(member)
#define ROVENA_COUNT_Char(member)
#define ROVENA_COUNT_Currency(member)
#define ROVENA_COUNT_Date(member)
#define ROVENA_COUNT_Text(member)
#define ROVENA_COUNT_Digits(member)
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) ROVENA_COUNT_##kind(member)
#include "return_data/records/nominatief.def"
#undef ROVENA_NOMINATIEF
#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, compared, message) ROVENA_COUNT_##kind(member)
#include "return_data/records/collectief.def"
#undef ROVENA_COLLECTIEF
#define ROVENA_FIELD(member, dispid, field, kind, stored, access) ROVENA_COUNT_##kind(member)
#include "return_data/records/werknemer.def"
#define ROVENA_FIELD(member, dispid, field, kind, stored, access) ROVENA_COUNT_##kind(member)
#include "return_data/records/aangifte.def"
  return false;
}

// The citizen service number's eleven-check on its nine digits (shorter
// numbers are sent with leading zeros): 9*d1 + 8*d2 + ... + 2*d8 - d9 must be
// a multiple of 11.
bool PassesElevenCheck(std::string_view digits) {
  const std::string nine = std::string(9 - std::min<size_t>(9, digits.size()), '0') + std::string(digits);
  int sum = 0;
  for (size_t i = 0; i < 8; ++i) sum += (9 - static_cast<int>(i)) * (nine[i] - '0');
  sum -= nine[8] - '0';
  return sum % 11 == 0;
}

int64_t ExactTenThousandths(const Place& place, const std::string& literal) {
  try {
    return DecimalToTenThousandths(literal);
  } catch (const std::invalid_argument& e) {
    Fail(place, literal + " " + e.what());
  }
}

// The value to put into a member whose current value has the type `type`:
// the JSON value checked against what the member holds, so that nothing is
// converted into something else on the way (true into -1.00, -5 into a count
// of 4294967291, "2500.00001" into 2500.00, " 12" into 0).
Variant ValueFor(VARTYPE type, const JsonValue& json, std::string_view name, const Place& place) {
  const auto refuse = [&](const std::string& expected) -> Variant {
    const std::string given = json.kind == JsonValue::Kind::String ? Quoted(json.text)
                              : json.kind == JsonValue::Kind::Number ? json.text
                                                                     : std::string(KindName(json.kind));
    Fail(place, "takes " + expected + ", not " + given);
  };
  const bool number = json.kind == JsonValue::Kind::Number;
  const bool text = json.kind == JsonValue::Kind::String;
  switch (type) {
    case VT_BOOL:
      if (json.kind != JsonValue::Kind::Boolean) return refuse("true or false");
      return Variant(json.boolean);
    case VT_I4: {
      if (!number && !(text && IsPlainWholeNumber(json.text))) return refuse("a whole number");
      const int64_t raw = ExactTenThousandths(place, json.text);
      const int64_t whole = raw / Currency::kScale;
      if (raw % Currency::kScale != 0) return refuse("a whole number");
      if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max()) {
        Fail(place, json.text + " is too large for this member");
      }
      if (IsCount(name) && whole < 0) return refuse("a count of 0 or more");
      return Variant(static_cast<int32_t>(whole));
    }
    case VT_CY:
      if (!number && !(text && IsPlainDecimal(json.text))) return refuse("an amount such as 2500.00");
      return Variant(Currency::FromRaw(ExactTenThousandths(place, json.text)));
    case VT_DATE:
      if (!text || !IsIsoDate(json.text)) return refuse("a date \"YYYY-MM-DD\"");
      return Variant(std::string_view(json.text));
    case VT_BSTR:
      if (!number && !text) return refuse("a text");
      return Variant(std::string_view(json.text));
    default: return refuse("no value from a return file");
  }
}

// Stores each member of the object on the object, skipping the names in
// `lists` (handled by the caller).
void PutMembers(IDispatch* object, const JsonValue& json, const Place& place,
                std::initializer_list<std::string_view> lists) {
  if (json.kind != JsonValue::Kind::Object) Fail(place, std::string("expected an object, not ") + KindName(json.kind));
  for (size_t i = 0; i < json.members.size(); ++i) {
    const auto& [name, value] = json.members[i];
    const Place member = place.Member(name);
    for (size_t j = 0; j < i; ++j) {
      if (SameName(json.members[j].first, name)) Fail(member, "given twice");
    }
    if (std::any_of(lists.begin(), lists.end(), [&](std::string_view l) { return SameName(l, name); })) continue;
    if (value.kind == JsonValue::Kind::Null) continue;
    if (value.kind == JsonValue::Kind::Array || value.kind == JsonValue::Kind::Object) {
      Fail(member, std::string("expected a value, not ") + KindName(value.kind));
    }
    // Only properties that can be read and written: reading a get-only
    // member such as Xml would build and store the return.
    uint16_t kinds = 0;
    uint32_t parameters = 0;
    const HRESULT described = automation_describe(object, name.c_str(), &kinds, &parameters);
    if (described == DISP_E_UNKNOWNNAME) Fail(member, "no such member");
    if (FAILED(described) || (kinds & DISPATCH_PROPERTYPUT) == 0 || (kinds & DISPATCH_PROPERTYGET) == 0 ||
        parameters != 0) {
      Fail(member, "is not a property that can be set");
    }
    try {
      const VARTYPE type = automation::Get(object, name).type();
      automation::Put(object, name, ValueFor(type, value, name, member));
    } catch (const automation::Error& e) {
      Fail(member, e.what());
    }
  }
}

// The list named `name` in the object; an empty list when absent.
const std::vector<JsonValue>& ListOf(const JsonValue& object, std::string_view name, const Place& place) {
  static const std::vector<JsonValue> kNone;
  for (const auto& [key, value] : object.members) {
    if (!SameName(key, name)) continue;
    if (value.kind == JsonValue::Kind::Null) return kNone;
    if (value.kind != JsonValue::Kind::Array) {
      Fail(place.Member(key), std::string("expected a list, not ") + KindName(value.kind));
    }
    return value.items;
  }
  return kNone;
}

IDispatch* Added(const Variant& result, const Place& place) {
  IDispatch* object = result.ToDispatch();
  if (!object) Fail(place, "the server gave no object");
  return object;
}

// The text member after cleaning, as the return now holds it.
std::string Held(IDispatch* object, std::string_view name) { return automation::Get(object, name).ToText(); }

// The employee's citizen service number: 7 to 9 digits (shorter ones are
// sent with leading zeros). One that fails the eleven-check is kept, with a
// warning: it is the employer's to correct, but the tax authority will not
// take the return as it is.
void CheckSofinr(const JsonValue& werknemer, const Place& place, std::vector<std::string>& warnings) {
  const Place field = place.Member("sofinr");
  const JsonValue* sofinr = MemberOf(werknemer, "sofinr");
  if (sofinr == nullptr) Fail(field, "is missing: every employee needs a citizen service number");
  const std::string digits = TextOf(sofinr);
  if (digits.size() < 7 || digits.size() > 9 || !AllDigits(digits)) {
    Fail(field, "Sofinummer is ongeldig: " + (digits.empty() ? std::string(KindName(sofinr->kind)) : Quoted(digits)) +
                    " is not a number of 7 to 9 digits");
  }
  if (!PassesElevenCheck(digits)) {
    warnings.push_back(field.Describe() + ": " + digits +
                       " fails the eleven-check of citizen service numbers; the tax authority rejects a "
                       "return with this number");
  }
}

}  // namespace

std::vector<std::string> FillReturn(IDispatch* aangifte, const JsonValue& document) {
  std::vector<std::string> warnings;
  const Place top;
  PutMembers(aangifte, document, top, {"collectieven", "werknemers"});
  // A return says whose it is and which period it is about.
  if (Held(aangifte, "LhNr").empty()) {
    Fail(top.Member("LhNr"), "is missing: a return needs the employer's payroll tax number");
  }
  if (Held(aangifte, "NmIp").empty()) Fail(top.Member("NmIp"), "is missing: a return needs the employer's name");
  if (MemberOf(document, "PeriodeID") == nullptr) {
    Fail(top.Member("PeriodeID"), "is missing: a return needs the number of its period");
  }
  const int32_t periode = automation::Get(aangifte, "PeriodeID").ToInt();

  bool own_period = false;
  const std::vector<JsonValue>& collectieven = ListOf(document, "collectieven", top);
  for (size_t i = 0; i < collectieven.size(); ++i) {
    const Place place{"collectieven[" + std::to_string(i) + "]", ""};
    const Variant collectief = automation::Call(aangifte, "AddCollectief");
    IDispatch* object = Added(collectief, place);
    PutMembers(object, collectieven[i], place, {});
    if (automation::Get(object, "PeriodeID").ToInt() == periode) own_period = true;
  }
  if (!own_period) {
    Fail(top.Member("collectieven"), "no collective record of period " + std::to_string(periode) +
                                         ": a return needs the employer's totals of its own period");
  }

  const std::vector<JsonValue>& werknemers = ListOf(document, "werknemers", top);
  for (size_t i = 0; i < werknemers.size(); ++i) {
    Place place{"werknemers[" + std::to_string(i) + "]", ""};
    if (werknemers[i].kind == JsonValue::Kind::Object) place.employee = EmployeeName(werknemers[i]);
    const Variant werknemer = automation::Call(aangifte, "AddWerknemer");
    PutMembers(Added(werknemer, place), werknemers[i], place, {"nominatieven"});
    CheckSofinr(werknemers[i], place, warnings);
    const std::vector<JsonValue>& nominatieven = ListOf(werknemers[i], "nominatieven", place);
    for (size_t j = 0; j < nominatieven.size(); ++j) {
      const Place period_place{place.path + ".nominatieven[" + std::to_string(j) + "]", place.employee};
      const Variant nominatief = automation::Call(werknemer.ToDispatch(), "AddNominatief");
      PutMembers(Added(nominatief, period_place), nominatieven[j], period_place, {});
    }
  }
  return warnings;
}

}  // namespace tavinor::rovena
