/*
 * Builds one property table per record type from the description files and serves name lookup and
 * typed assignment over it. Each file is expanded twice with different macros: once into its
 * stored places, which are checked at compile time to be 1..n, and once into rows that
 * InDeclaredOrder moves into declared order by those places. Werknemer and aangifte rows also
 * carry a text index taken from the access kind. FindProperty goes through a case-insensitive hash
 * map built lazily over the same table. SetValue checks the value's type against the field before
 * storing.
 */
#include "return_data/records/property_table.h"

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/values/text.h"

namespace tavinor::return_data {
namespace {

using A = TLA_Aangifte;
using W = TLA_Werknemer;
using N = TLA_Nominatief;
using C = TLA_Collectief;

// Whether the places of a description file's fields are 1..n, each once.
template <size_t n>
constexpr bool IsPermutation(const std::array<int, n>& places) {
  std::array<bool, n> seen{};
  for (const int place : places) {
    // The range test comes before indexing `seen`, and a repeated place fails on its second use:
    // {2,1,3} passes, {1,1,3} fails at the second 1.
    if (place < 1 || place > static_cast<int>(n) || seen[place - 1]) return false;
    seen[place - 1] = true;
  }
  return true;
}

// Each entry expands to its stored place alone, so this array lists the places in the file's own
// order.
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) stored,
constexpr std::array kNominatiefPlaces = {
#include "return_data/records/nominatief.def"
};
#undef ROVENA_NOMINATIEF
static_assert(IsPermutation(kNominatiefPlaces), "nominatief.def: the stored places are not 1..n");

// The description files are in function-table order; the tables take the
// declared order.
template <class Record, size_t n>
std::array<Property<Record>, n> InDeclaredOrder(const std::array<int, n>& places,
                                                 const std::array<Property<Record>, n>& rows) {
  std::array<Property<Record>, n> sorted{};
  // Row i goes to slot places[i] - 1. With places {2,1}, rows[0] lands in sorted[1] and rows[1] in
  // sorted[0]. The static_assert above guarantees every slot is written exactly once.
  for (size_t i = 0; i < n; ++i) sorted[places[i] - 1] = rows[i];
  return sorted;
}

const std::array<Property<N>, kNominatiefPlaces.size()>& NominatiefTable() {
#define ROVENA_NOMINATIEF(member, dispid, field, kind, stored, compared, message) {#field, &N::field},
  // This static local is built on the first call only. Its rows come from the same file as
  // kNominatiefPlaces, so row i and place i describe the same entry.
  static const auto table = InDeclaredOrder<N>(kNominatiefPlaces, {{
#include "return_data/records/nominatief.def"
  }});
#undef ROVENA_NOMINATIEF
  return table;
}

#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, compared, message) stored,
constexpr std::array kCollectiefPlaces = {
#include "return_data/records/collectief.def"
};
#undef ROVENA_COLLECTIEF
static_assert(IsPermutation(kCollectiefPlaces), "collectief.def: the stored places are not 1..n");

const std::array<Property<C>, kCollectiefPlaces.size()>& CollectiefTable() {
#define ROVENA_COLLECTIEF(member, dispid, field, kind, stored, compared, message) {#field, &C::field},
  static const auto table = InDeclaredOrder<C>(kCollectiefPlaces, {{
#include "return_data/records/collectief.def"
  }});
#undef ROVENA_COLLECTIEF
  return table;
}

// The text index of a field of werknemer.def or aangifte.def: the n of
// Indexed(n), else 0.
#define ROVENA_TEXT_INDEX_RW 0
#define ROVENA_TEXT_INDEX_RO 0
#define ROVENA_TEXT_INDEX_Logged 0
#define ROVENA_TEXT_INDEX_CustomGet 0
// The access argument is pasted onto ROVENA_TEXT_INDEX_. Indexed(3) becomes
// ROVENA_TEXT_INDEX_Indexed(3), which gives 3, while RW, RO, Logged and CustomGet give 0.
#define ROVENA_TEXT_INDEX_Indexed(n) n
#define ROVENA_TEXT_INDEX_IndexedCustomPut(n) n

#define ROVENA_FIELD(member, dispid, field, kind, stored, access) stored,
constexpr std::array kWerknemerPlaces = {
#include "return_data/records/werknemer.def"
};
constexpr std::array kAangiftePlaces = {
#define ROVENA_FIELD(member, dispid, field, kind, stored, access) stored,
#include "return_data/records/aangifte.def"
};
static_assert(IsPermutation(kWerknemerPlaces), "werknemer.def: the stored places are not 1..n");
static_assert(IsPermutation(kAangiftePlaces), "aangifte.def: the stored places are not 1..n");

const std::array<Property<W>, kWerknemerPlaces.size()>& WerknemerTable() {
#define ROVENA_FIELD(member, dispid, field, kind, stored, access) \
  {#field, &W::field, ROVENA_TEXT_INDEX_##access},
  static const auto table = InDeclaredOrder<W>(kWerknemerPlaces, {{
#include "return_data/records/werknemer.def"
  }});
  return table;
}

const std::array<Property<A>, kAangiftePlaces.size()>& AangifteTable() {
#define ROVENA_FIELD(member, dispid, field, kind, stored, access) \
  {#field, &A::field, ROVENA_TEXT_INDEX_##access},
  static const auto table = InDeclaredOrder<A>(kAangiftePlaces, {{
#include "return_data/records/aangifte.def"
  }});
  return table;
}

struct CaseInsensitiveHash {
  size_t operator()(std::string_view text) const {
    size_t hash = 14695981039346656037u;  // FNV-1a
    // Each byte is lowered before mixing, so "Naam" and "NAAM" hash alike, as CaseInsensitiveEqual
    // requires.
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211u;
    return hash;
  }
};

struct CaseInsensitiveEqual {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoringAsciiCase(a, b); }
};

// Names to positions, built once per record type; the keys view the table's
// own names, which live for the whole program.
template <class Record>
const auto& NameIndex() {
  // The map is built on the first lookup for each record type. If two names differ only in case,
  // emplace keeps the first and the later one cannot be found by name.
  static const auto index = [] {
    std::unordered_map<std::string_view, size_t, CaseInsensitiveHash, CaseInsensitiveEqual> map;
    const auto table = PropertiesOf<Record>();
    for (size_t i = 0; i < table.size(); ++i) map.emplace(table[i].name, i);
    return map;
  }();
  return index;
}

}  // namespace

std::span<const Property<TLA_Aangifte>> AangifteProperties() { return AangifteTable(); }
std::span<const Property<TLA_Werknemer>> WerknemerProperties() { return WerknemerTable(); }
std::span<const Property<TLA_Nominatief>> NominatiefProperties() { return NominatiefTable(); }
std::span<const Property<TLA_Collectief>> CollectiefProperties() { return CollectiefTable(); }

template <class Record>
const Property<Record>* FindProperty(std::string_view name) {
  const auto& index = NameIndex<Record>();
  const auto found = index.find(name);
  // The stored value is a position in PropertiesOf<Record>(), the same span the map was built
  // from.
  return found == index.end() ? nullptr : &PropertiesOf<Record>()[found->second];
}

template <class Record>
void SetValue(Record& record, const Property<Record>& property, PropertyValue value) {
  // PropertyValue and Property::Field list their types in the same order, so equal indices mean
  // equal types. The message also casts the index to PropertyType, which relies on that enum
  // following the same order.
  if (value.index() != property.field.index()) {
    throw std::invalid_argument("property " + std::string(property.name) + " takes a value of type " +
                                TypeName(property.type()) + ", not " +
                                TypeName(static_cast<PropertyType>(value.index())));
  }
  // This branch is chosen at compile time. A record without SetIndexedText always stores through
  // the member pointer, whatever its index holds.
  if constexpr (requires { record.SetIndexedText(1, std::u16string_view()); }) {
    if (property.index != 0) {
      record.SetIndexedText(property.index, std::get<Text>(value));
      return;
    }
  }
  std::visit(
      [&](auto member) {
        using Field = std::remove_reference_t<decltype(record.*member)>;
        // The index check above makes std::get<Field> match the member's type; the value is moved
        // in.
        record.*member = std::move(std::get<Field>(value));
      },
      property.field);
}

template <class Record>
void SetValue(Record& record, std::string_view name, PropertyValue value) {
  const Property<Record>* property = FindProperty<Record>(name);
  if (property == nullptr) throw std::invalid_argument("unknown property " + std::string(name));
  SetValue(record, *property, std::move(value));
}

const char* TypeName(PropertyType type) {
  switch (type) {
    case PropertyType::Integer: return "Integer";
    case PropertyType::Cardinal: return "Cardinal";
    case PropertyType::Boolean: return "Boolean";
    case PropertyType::Char: return "Char";
    case PropertyType::Currency: return "Currency";
    case PropertyType::Date: return "Date";
    case PropertyType::Text: return "Text";
  }
  // Reached only for a value outside the enumerators listed.
  return "?";
}

// The templates are defined in this file, so each record type needs these explicit instantiations
// for callers elsewhere to link.
#define TAVINOR_PROPERTY_TABLE_FOR(Record)                                               \
  template const Property<Record>* FindProperty<Record>(std::string_view);               \
  template void SetValue<Record>(Record&, const Property<Record>&, PropertyValue);       \
  template void SetValue<Record>(Record&, std::string_view, PropertyValue);

TAVINOR_PROPERTY_TABLE_FOR(TLA_Aangifte)
TAVINOR_PROPERTY_TABLE_FOR(TLA_Werknemer)
TAVINOR_PROPERTY_TABLE_FOR(TLA_Nominatief)
TAVINOR_PROPERTY_TABLE_FOR(TLA_Collectief)

}  // namespace tavinor::return_data
