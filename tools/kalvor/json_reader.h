#pragma once
// A JSON document read into one array of values, as the case runner needs
// it: objects keep their members in file order, numbers keep whether they
// were written as whole numbers. Texts point into the reader's buffers, so
// they last until the next Parse.
//
// simdjson's DOM reader reads a document, and the document is built from
// its tree in one pass. A number that reader cannot hold (beyond 64 bits, or
// beyond a double) sends the text to tavinor::json::Reader's on-demand
// reader, which hands over the literals. The meaning is the one cases have
// always had: a repeated key keeps its first place and its last value, a
// whole number beyond 64 bits becomes a double, a byte order mark in front
// is skipped. A text that is not JSON fails with the description the client
// has always given (platform/json/parse_error_text.h): "parse error at line
// 1, column 5: ...".

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/reader.h"

namespace tavinor::kalvor {

// Input that is not JSON: "invalid JSON: parse error at line ...".
class JsonSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number beyond a double: "[json.exception.out_of_range.406] number
// overflow parsing '1e400'", the text the client has always given.
class JsonNumberOverflow : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct JsonValue {
  enum class Kind : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t integer = 0;     // Integer (written with a minus sign)
  uint64_t unsigned_integer = 0;  // Unsigned
  double real = 0;         // Float
  std::string_view text;   // String
  std::string_view key;    // the member's name, in an object
  uint32_t first = 0;      // Array, Object: the children, in JsonDocument order
  uint32_t count = 0;

  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_string() const { return kind == Kind::String; }
  bool is_boolean() const { return kind == Kind::Boolean; }
  bool is_number() const { return kind == Kind::Integer || kind == Kind::Unsigned || kind == Kind::Float; }
  double number() const;  // any number as a double
};

class JsonDocument {
 public:
  JsonDocument();
  ~JsonDocument();
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  // Reads text as one JSON value; throws JsonSyntaxError, or
  // JsonNumberOverflow for a number beyond a double.
  void Parse(std::string_view text);

  const JsonValue& root() const { return root_; }
  std::span<const JsonValue> Children(const JsonValue& container) const {
    return {values_.data() + container.first, container.count};
  }
  // The value written compact, numbers with a point (JsonWriter's Pointed
  // form), for the echoed id and for messages.
  std::string Dump(const JsonValue& value) const;

 private:
  class Builder;
  struct Dom;

  [[noreturn]] void Refuse(std::string_view text) const;

  std::unique_ptr<Dom> dom_;
  tavinor::json::Reader reader_;
  JsonValue root_;
  std::vector<JsonValue> values_;
  std::vector<JsonValue> pending_;  // the children of the containers being read
  struct OpenContainer {
    JsonValue container;
    std::size_t first_child;  // in pending_
  };
  std::vector<OpenContainer> open_;
};

}  // namespace tavinor::kalvor
