#include "tools/kalvor/interface_members.h"

#include <array>
#include <cstring>

#include "platform/values/text.h"

namespace tavinor::kalvor {
namespace {

// The properties of an interface, from its description in function-table
// order; methods and members with arguments are called by name where they
// are needed.
#define KALVOR_WRITABLE_RW true
#define KALVOR_WRITABLE_RO false
#define KALVOR_CLIENT_PROPERTY(Name, dispid, Type, Access, Binding, Target) \
  {#Name, ValueType::Type, KALVOR_WRITABLE_##Access},

constexpr Property kKalvor[] = {
#define KALVOR_PROPERTY KALVOR_CLIENT_PROPERTY
#include "calc/automation/interfaces/kalvor.def"
};

constexpr Property kVastComponent[] = {
#define KALVOR_PROPERTY KALVOR_CLIENT_PROPERTY
#include "calc/automation/interfaces/vast_component.def"
};

constexpr Property kRelatiefComponent[] = {
#define KALVOR_PROPERTY KALVOR_CLIENT_PROPERTY
#include "calc/automation/interfaces/relatief_component.def"
};

// A hash that ignores case, of the length and the first and last eight
// bytes (names differ there; a shorter name gives its first and last four):
// the bit that tells 'a' from 'A' is set in every byte. Other bytes may then
// collide; that only costs a probe.
std::size_t FoldedHash(std::string_view name) {
  constexpr uint64_t kCaseBits = 0x2020202020202020ull;
  uint64_t head = 0;
  uint64_t tail = 0;
  if (name.size() >= 8) {
    std::memcpy(&head, name.data(), 8);
    std::memcpy(&tail, name.data() + name.size() - 8, 8);
  } else if (name.size() >= 4) {
    uint32_t first = 0;
    uint32_t last = 0;
    std::memcpy(&first, name.data(), 4);
    std::memcpy(&last, name.data() + name.size() - 4, 4);
    head = first | uint64_t{last} << 32;
  } else {
    for (std::size_t i = 0; i < name.size(); ++i) head |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  }
  uint64_t hash = (name.size() ^ (head | kCaseBits)) * 0x9E3779B97F4A7C15ull;
  hash = (hash ^ (tail | kCaseBits)) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace

InterfaceProperties::InterfaceProperties(std::string_view name, std::span<const Property> list)
    : interface_name(name), properties(list) {
  std::size_t size = 16;
  while (size < 2 * list.size()) size *= 2;
  slots_.assign(size, -1);
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::size_t slot = FoldedHash(list[i].name) & (size - 1);
    while (slots_[slot] >= 0) slot = (slot + 1) & (size - 1);
    slots_[slot] = static_cast<int16_t>(i);
  }
}

int InterfaceProperties::Find(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = FoldedHash(name) & mask; slots_[slot] >= 0; slot = (slot + 1) & mask) {
    const std::string_view candidate = properties[static_cast<std::size_t>(slots_[slot])].name;
    if (candidate == name || tavinor::EqualsIgnoringAsciiCase(candidate, name)) return slots_[slot];
  }
  return -1;
}

const InterfaceProperties& KalvorProperties() {
  static const InterfaceProperties p{"IKalvor", kKalvor};
  return p;
}

const InterfaceProperties& VastComponentProperties() {
  static const InterfaceProperties p{"IVastComponent", kVastComponent};
  return p;
}

const InterfaceProperties& RelatiefComponentProperties() {
  static const InterfaceProperties p{"IRelatiefComponent", kRelatiefComponent};
  return p;
}

const char* TypeName(ValueType type) {
  switch (type) {
    case ValueType::Int:
      return "a whole number";
    case ValueType::Double:
      return "a number";
    case ValueType::Bool:
      return "true or false";
    case ValueType::Date:
      return "a date \"YYYY-MM-DD\"";
    case ValueType::Text:
      return "a text";
  }
  return "a value";
}

}  // namespace tavinor::kalvor
