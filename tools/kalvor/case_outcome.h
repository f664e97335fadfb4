#pragma once
// The outcome of one case as read from the object, apart from its JSON
// text: every value is converted and checked as it is read, so that writing
// the text cannot fail.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/writer.h"
#include "tools/kalvor/interface_members.h"

namespace tavinor::kalvor {

using tavinor::json::JsonWriter;
using tavinor::json::KnownKeys;

// The results a case writes: every IKalvor property and every property of
// each component (the default), or only the IKalvor properties a payroll
// program names, in the order it names them, without the components.
class ResultFields {
 public:
  // Every result.
  ResultFields();
  // The properties named in a list separated by commas ("LbNormaal,
  // Nettoloon"), in any case; written as the interface spells them. Throws
  // std::invalid_argument for an unknown name, a name given twice or a list
  // without names, saying which.
  explicit ResultFields(std::string_view names);

  // IKalvor's properties to read, as indexes into KalvorProperties(), and
  // the same properties, in the order they are written.
  std::span<const int> indexes() const { return indexes_; }
  std::span<const Property> properties() const { return properties_; }
  const KnownKeys& keys() const { return keys_; }
  // Whether the components' properties are written too.
  bool components() const { return components_; }

 private:
  std::vector<int> indexes_;
  std::vector<Property> properties_;
  KnownKeys keys_;
  bool components_ = true;
};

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
  // The chosen IKalvor properties (ResultFields), then, when the choice has
  // them, those of each fixed component and of each relative one, in the
  // order of the property lists.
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
// "id" only when the case had one; "fixed" and "relative" only when the
// fields (those the outcome was read with) have the components.
void WriteOutcome(const CaseOutcome& outcome, const ResultFields& fields, JsonWriter& out);

}  // namespace tavinor::kalvor
