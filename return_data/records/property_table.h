#pragma once
// One table per record type lists its properties in their declared order with
// name, type and text index. The table drives the generic setters, the stored
// text form and the comparisons; the declared order is part of the stored
// format.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "return_data/records/records.h"

namespace tavinor::return_data {

using PropertyValue = std::variant<int32_t, uint32_t, bool, char16_t, Currency, Date, Text>;

template <class Record>
struct Property {
  using Field = std::variant<int32_t Record::*, uint32_t Record::*, bool Record::*,
                             char16_t Record::*, Currency Record::*, Date Record::*,
                             Text Record::*>;

  std::string_view name;
  Field field;
  int index = 0;  // text index for the indexed text setter; 0 for a plain property

  PropertyType type() const { return static_cast<PropertyType>(field.index()); }
};

// The tables, in declared order.
std::span<const Property<TLA_Aangifte>> AangifteProperties();
std::span<const Property<TLA_Werknemer>> WerknemerProperties();
std::span<const Property<TLA_Nominatief>> NominatiefProperties();
std::span<const Property<TLA_Collectief>> CollectiefProperties();

template <class Record>
std::span<const Property<Record>> PropertiesOf();
template <> inline std::span<const Property<TLA_Aangifte>> PropertiesOf() { return AangifteProperties(); }
template <> inline std::span<const Property<TLA_Werknemer>> PropertiesOf() { return WerknemerProperties(); }
template <> inline std::span<const Property<TLA_Nominatief>> PropertiesOf() { return NominatiefProperties(); }
template <> inline std::span<const Property<TLA_Collectief>> PropertiesOf() { return CollectiefProperties(); }

// The property of that name, ignoring letter case; nullptr when there is none.
template <class Record>
const Property<Record>* FindProperty(std::string_view name);

// The property's current value.
template <class Record>
PropertyValue GetValue(const Record& record, const Property<Record>& property) {
  return std::visit([&](auto member) { return PropertyValue(record.*member); }, property.field);
}

// Stores a value through the property's own setter: an indexed text goes
// through SetIndexedText (cleaned, maybe logged), the rest is stored as given.
// Throws std::invalid_argument when the value is of another type.
template <class Record>
void SetValue(Record& record, const Property<Record>& property, PropertyValue value);

// Convenience for callers that know a property by name. Throws
// std::invalid_argument for an unknown name or a value of another type.
template <class Record>
void SetValue(Record& record, std::string_view name, PropertyValue value);

const char* TypeName(PropertyType type);

}  // namespace tavinor::return_data
