#pragma once
// The returns the rovena client reads, as a tree. Numbers keep the literal
// as written, so amounts convert to Currency without passing through a
// binary float.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavinor::rovena {

struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;  // a Number's literal as written; a String's value, UTF-8
  std::vector<JsonValue> items;                            // Array
  std::vector<std::pair<std::string, JsonValue>> members;  // Object, in document order
};

// Malformed input: the message names the line and column.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses one JSON document (RFC 8259; nesting at most 64 deep; an object
// may not name a member twice). Throws JsonError, whose message names the
// line and column of the fault.
JsonValue ParseJson(std::string_view text);

// "object", "array", ... for messages.
const char* KindName(JsonValue::Kind kind);

// A number literal as an exact count of ten-thousandths. Throws
// std::invalid_argument when it has more than four decimals or does not fit.
int64_t DecimalToTenThousandths(std::string_view literal);

}  // namespace tavinor::rovena
