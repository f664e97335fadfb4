#pragma once
// The outcome of one case as read from the object, apart from its JSON
// text: every value is converted and checked as it is read, so that writing
// the text cannot fail.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/writer.h"

namespace tavinor::kalvor {

using tavinor::json::JsonWriter;
using tavinor::json::KnownKeys;

// One property's value, already of the property's type.
struct CapturedValue {
  double number = 0;       // Double
  int32_t whole = 0;       // Int; Bool as 0 or 1; Date as yyyymmdd
  uint32_t text_at = 0;    // Text: its place in CaseOutcome::texts
  uint32_t text_size = 0;
};

struct CaseOutcome {
  std::string id;     // the case's "id" as JSON text; empty when it has none
  bool ok = false;
  std::string error;  // when not ok
  // The figures below are read whenever the calculation ran, also when it
  // then counts as failed (a message box of the library); empty otherwise.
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

// The result line: {"id": ..., "ok": true, "results": ..., "messages": ...,
// "fixed": ..., "relative": ..., "boxes": ...}; a failed case has "ok":
// false and "error" after "ok", and the figures only when they were read.
// "id" only when the case had one.
void WriteOutcome(const CaseOutcome& outcome, JsonWriter& out);

}  // namespace tavinor::kalvor
