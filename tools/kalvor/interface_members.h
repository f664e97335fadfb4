#pragma once
// What the kalvor client knows of Kalvor's interfaces: the properties of
// IKalvor, IVastComponent and IRelatiefComponent with their value types,
// as a client that imported the type library would. Names are matched
// without regard to case.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavinor::kalvor {

enum class ValueType { Int, Double, Bool, Date, Text };

// A readable property; some can also be written.
struct Property {
  std::string_view name;
  ValueType type;
  bool writable;
};

struct InterfaceProperties {
  InterfaceProperties(std::string_view interface_name, std::span<const Property> properties);

  std::string_view interface_name;  // "IKalvor"
  std::span<const Property> properties;

  // The index of the property with this name (any case), or -1.
  int Find(std::string_view name) const;

 private:
  // Indexes of the properties by their names folded to lower case, in an
  // open-addressing table at most half full; -1 marks an empty slot.
  std::vector<int16_t> slots_;
};

const InterfaceProperties& KalvorProperties();
const InterfaceProperties& VastComponentProperties();
const InterfaceProperties& RelatiefComponentProperties();

const char* TypeName(ValueType type);

}  // namespace tavinor::kalvor
