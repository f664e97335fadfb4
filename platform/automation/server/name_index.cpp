#include "platform/automation/server/name_index.h"

#include "platform/automation/text.h"

namespace tavinor::automation {
namespace {

inline char16_t Folded(char16_t c) { return FoldedNameCharacter(c); }

// Rotate-and-xor over the folded characters (short dependency chain), then
// one multiplication to spread the bits; the slot is taken from the top.
constexpr uint64_t kSpread = 0x9E3779B97F4A7C15ull;
inline uint64_t HashStep(uint64_t hash, char16_t c) { return ((hash << 5) | (hash >> 59)) ^ c; }

}  // namespace

NameIndex::NameIndex(size_t count) {
  // At most half full, so that every probe ends at an empty slot.
  size_t size = 8;
  shift_ = 61;
  while (size < 2 * count) size *= 2, --shift_;
  slots_.resize(size);
}

bool NameIndex::Add(std::string_view name, DISPID dispid) {
  std::u16string folded = ToUtf16(name);
  for (char16_t& c : folded) c = Folded(c);
  uint64_t hash = 0;
  for (char16_t c : folded) hash = HashStep(hash, c);
  hash ^= folded.size();
  const size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>((hash * kSpread) >> shift_);; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.dispid == DISPID_UNKNOWN) {
      slot = Slot{std::move(folded), dispid};
      return true;
    }
    if (slot.folded == folded) return slot.dispid == dispid;
  }
}

DISPID NameIndex::Find(const OLECHAR* name) const {
  if (!name) return DISPID_UNKNOWN;
  size_t length = 0;
  uint64_t hash = 0;
  for (; name[length] != 0; ++length) hash = HashStep(hash, Folded(name[length]));
  hash ^= length;
  const size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>((hash * kSpread) >> shift_);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.dispid == DISPID_UNKNOWN) return DISPID_UNKNOWN;
    if (slot.folded.size() == length) {
      size_t k = 0;
      while (k < length && slot.folded[k] == Folded(name[k])) ++k;
      if (k == length) return slot.dispid;
    }
  }
}

}  // namespace tavinor::automation
