#pragma once
// The index a lookup builds over its query's result: the first row of each
// key (sofi number and period), in result order, which is highest sequence
// number first. A period of many thousands of employees is looked up one
// employee at a time after one query.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <exception>
#include <string_view>
#include <type_traits>
#include <vector>

#include "return_data/records/record_text.h"

namespace tavinor::return_data {

// Copies of bytes in blocks that never move, each twice the size of the one
// before: many thousands of keys are kept in a few allocations, and nothing
// is copied again as they grow.
class ByteBlocks {
 public:
  void Clear() {
    blocks_.clear();
    used_ = capacity_ = 0;
  }

  // The copy stays valid until Clear.
  std::string_view Keep(std::string_view bytes) {
    if (blocks_.empty() || capacity_ - used_ < bytes.size()) {
      capacity_ = std::max(capacity_ == 0 ? kFirstBlockSize : capacity_ * 2, bytes.size());
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
      used_ = 0;
    }
    char* const copy = blocks_.back().get() + used_;
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    used_ += bytes.size();
    return std::string_view(copy, bytes.size());
  }

 private:
  static constexpr size_t kFirstBlockSize = size_t{1} << 16;

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;
  size_t capacity_ = 0;  // of the last block
};

// A record of plain values (a period's or the employer's) is read from its
// stored text as its row comes from SQLite, while the text is still in the
// page just read: the record is a third of the text's size, and a lookup
// copies it instead of reading a second copy of the text, so looking up
// every employee of a large period touches a third of the memory. A text
// that cannot be read is kept as it is, and reading it again at its lookup
// fails the same way. An employee, which owns its per-period records, keeps
// its text and is read at its lookup.
//
// Rows sit in chunks that never move and the keys in ByteBlocks, apart from
// the records, so probing reads only the slots and the keys; the slots of
// the open-addressing table carry the key's hash, so probing and growing
// look at a row only when hashes agree.
template <class Record>
class FirstRowIndex {
 public:
  static constexpr bool kReadAhead = std::is_trivially_copyable_v<Record>;

  struct Row {
    std::string_view key;
    int64_t period = 0;
    int64_t volgnummer = 0;
    std::optional<Record> record;  // read ahead
    std::string_view text;         // when not read ahead, or it cannot be read
  };

  void Clear() {
    chunks_.clear();
    size_ = 0;
    slots_.assign(kInitialSlots, Slot{});
    keys_.Clear();
    texts_.Clear();
  }

  // Adds the row unless its key is already there.
  void Add(std::string_view key, int64_t period, std::string_view text, int64_t volgnummer) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    const uint32_t hash = Hash(key, period);
    Slot& slot = slots_[Probe(hash, key, period)];
    if (slot.row != 0) return;
    const std::string_view kept_key = keys_.Keep(key);
    if (chunks_.empty() || chunks_.back().size() == kChunkRows) {
      chunks_.emplace_back().reserve(kChunkRows);
    }
    // Nothing below throws but running out of memory, which takes the row
    // back out.
    Row& row = chunks_.back().emplace_back();
    row.key = kept_key;
    row.period = period;
    row.volgnummer = volgnummer;
    if constexpr (kReadAhead) {
      try {
        ReadRecordText(text, row.record.emplace());
      } catch (const std::bad_alloc&) {
        chunks_.back().pop_back();
        throw;
      } catch (const std::exception&) {
        row.record.reset();
      }
    }
    if (!row.record) {
      try {
        row.text = texts_.Keep(text);
      } catch (...) {
        chunks_.back().pop_back();
        throw;
      }
    }
    slot = Slot{hash, static_cast<uint32_t>(++size_)};
  }

  // nullptr when no row has that key.
  const Row* Find(std::string_view key, int64_t period) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[Probe(Hash(key, period), key, period)];
    return slot.row == 0 ? nullptr : &RowAt(slot.row);
  }

  // A new record of the row; throws what reading its text throws.
  static std::unique_ptr<Record> RecordOf(const Row& row) {
    if constexpr (kReadAhead) {
      if (row.record) return std::make_unique<Record>(*row.record);
    }
    return TextToRecord<Record>(row.text);
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t row = 0;  // 1 + position of the row; 0 for empty
  };

  static constexpr size_t kInitialSlots = 64;
  static constexpr size_t kChunkRows = 1024;

  static uint32_t Hash(std::string_view key, int64_t period) {
    uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    hash ^= static_cast<uint64_t>(period) * 0x9E3779B97F4A7C15u;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
  }

  const Row& RowAt(uint32_t number) const {
    const size_t position = number - 1;
    return chunks_[position / kChunkRows][position % kChunkRows];
  }

  // The place of the slot holding the key, or of the empty slot where it
  // belongs.
  size_t Probe(uint32_t hash, std::string_view key, int64_t period) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.row == 0) return i;
      if (slot.hash != hash) continue;
      const Row& row = RowAt(slot.row);
      if (row.period == period && row.key == key) return i;
    }
  }

  // Keys in the table differ, so each goes to the first empty slot.
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max(kInitialSlots, old.size() * 2), Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.row == 0) continue;
      size_t i = slot.hash & mask;
      while (slots_[i].row != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<std::vector<Row>> chunks_;
  size_t size_ = 0;
  std::vector<Slot> slots_;
  ByteBlocks keys_;
  ByteBlocks texts_;
};

}  // namespace tavinor::return_data
