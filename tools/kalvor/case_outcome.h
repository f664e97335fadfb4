#pragma once
// The outcome of one case as read from the object, apart from its JSON
// text: every value is converted and checked as it is read, so that writing
// the text cannot fail.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/kalvor/json_writer.h"

namespace kalvor_client {

// One property's value, already of the property's type.
struct CapturedValue {
  double number = 0;       // Double
  int32_t whole = 0;       // Int; Bool as 0 or 1; Date as yyyymmdd
  uint32_t text_at = 0;    // Text: its place in CaseOutcome::texts
  uint32_t text_size = 0;
};

struct CaseOutcome {
  bool ok = false;
  std::string error;  // when not ok
  // IKalvor's properties, then those of each fixed component, then those of
  // each relative one, in the order of the property lists.
  std::vector<CapturedValue> values;
  std::size_t fixed = 0;
  std::size_t relative = 0;
  std::vector<CapturedValue> messages;  // the MeldingItem lines, as texts
  std::string texts;                    // the texts of values and messages
  std::vector<std::string> boxes;       // the message boxes the library showed

  // Keeps the storage for the next case.
  void Clear();
  // Appends text to texts and points value at it.
  void SetText(CapturedValue& value, std::string_view text);
  std::string_view Text(const CapturedValue& value) const {
    return std::string_view(texts).substr(value.text_at, value.text_size);
  }
};

// The result line: {"ok": true, "results": ..., "messages": ..., "fixed":
// ..., "relative": ..., "boxes": ...} or {"ok": false, "error": ..., "boxes": ...}.
void WriteOutcome(const CaseOutcome& outcome, JsonWriter& out);

}  // namespace kalvor_client
