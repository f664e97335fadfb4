#pragma once
// The dispids of an interface's member names, found without regard to ASCII
// letter case. Names are folded to lower case once and kept in an
// open-addressing table at most half full: a look-up is one pass over the
// name and usually one probe, about half the time of a std::unordered_map
// with a case-insensitive hash (bench/automation/name_lookup_bench).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/interfaces.h"

namespace tavinor::automation {

// A character of a name as names are compared: ASCII letters in lower case.
inline constexpr char16_t FoldedNameCharacter(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

class NameIndex {
 public:
  // Room for `count` names.
  explicit NameIndex(size_t count = 0);

  // Adds the name; false when it is there already with another dispid.
  bool Add(std::string_view name, DISPID dispid);
  // DISPID_UNKNOWN when no name matches (or `name` is null).
  DISPID Find(const OLECHAR* name) const;

 private:
  struct Slot {
    std::u16string folded;
    DISPID dispid = DISPID_UNKNOWN;
  };
  std::vector<Slot> slots_;  // a power of two in size
  int shift_ = 0;            // 64 - log2(slots_.size())
};

}  // namespace tavinor::automation
