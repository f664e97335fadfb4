/*
 * Parses JSON text into a JsonValue tree and turns decimal literals into exact counts of
 * ten-thousandths. A json::Reader walks the text and calls a TreeBuilder for each value. The
 * builder keeps a stack of open containers and the member name waiting to be used. Repeated
 * members and over-deep nesting are legal JSON to the reader, so the builder only raises `refused`
 * for them and the tree is then thrown away. On any fault, ParseJson asks LocateError for a
 * line-and-column message. KindName gives the kind phrases that messages use.
 */
#include "tools/rovena/json.h"

#include <limits>

#include "platform/json/error_locator.h"
#include "platform/json/reader.h"

namespace tavinor::rovena {
namespace {

// The reader is built with one level more than this, and the builder does its own depth check
// against this value.
constexpr std::size_t kMaxDepth = 64;

// Builds the tree from the reader's values.
class TreeBuilder : public json::Handler {
 public:
  JsonValue root;
  // A member given twice, or a value nested deeper than kMaxDepth: JSON,
  // but not a return.
  bool refused = false;

  void BeginObject() override { Begin(JsonValue::Kind::Object); }
  void BeginArray() override { Begin(JsonValue::Kind::Array); }
  // Closes the innermost container and hands it to Place, which puts it in the container below it
  // or makes it the root.
  void End() override {
    JsonValue value = std::move(open_.back());
    open_.pop_back();
    Place(std::move(value));
  }
  // Held until the next value or container is placed, which files it under this name.
  void Key(std::string_view name) override { key_ = name; }
  void String(std::string_view text) override {
    JsonValue v;
    v.kind = JsonValue::Kind::String;
    v.text = text;
    Place(std::move(v));
  }
  // Amounts keep the literal as written, to become Currency exactly.
  void NumberValue(const json::Number& number) override {
    JsonValue v;
    v.kind = JsonValue::Kind::Number;
    v.text = number.literal;
    Place(std::move(v));
  }
  void Boolean(bool value) override {
    JsonValue v;
    v.kind = JsonValue::Kind::Boolean;
    v.boolean = value;
    Place(std::move(v));
  }
  void Null() override { Place(JsonValue()); }

 private:
  // Refuses once more than kMaxDepth containers are already open. The container is still pushed so
  // that its End stays balanced.
  void Begin(JsonValue::Kind kind) {
    if (open_.size() > kMaxDepth) refused = true;
    // The member's name is kept with the object until it closes.
    keys_.emplace_back(key_);
    JsonValue v;
    v.kind = kind;
    open_.push_back(std::move(v));
  }

  void Place(JsonValue value) {
    // With {"a":{"b":1}}: at "b" there are 2 open containers and 2 saved keys, so the sizes match.
    // At the inner End there is 1 open container and 2 saved keys, so key_ goes back to "a" and
    // the closed object is filed as "a".
    if (open_.size() < keys_.size()) {  // a container just closed: its own name comes back
      key_ = keys_.back();
      keys_.pop_back();
    } else if (open_.size() > kMaxDepth) {
      refused = true;
    }
    if (open_.empty()) {
      root = std::move(value);
      return;
    }
    JsonValue& parent = open_.back();
    if (parent.kind == JsonValue::Kind::Array) {
      parent.items.push_back(std::move(value));
      return;
    }
    // A repeated name is a linear scan over the members already placed. The member is still
    // appended, and only the flag records the repeat.
    for (const auto& member : parent.members) {
      if (member.first == key_) refused = true;
    }
    parent.members.emplace_back(std::string(key_), std::move(value));
  }

  std::vector<JsonValue> open_;
  std::vector<std::string> keys_;  // per open container, the name it has in its parent
  std::string key_;
};

}  // namespace

JsonValue ParseJson(std::string_view text) {
  // Constructed on the first call and reused by every later one.
  static json::Reader reader(kMaxDepth + 1);
  TreeBuilder builder;
  if (reader.Read(text, builder) && !builder.refused) return std::move(builder.root);
  // The locator names the place and the fault, as they have always read.
  throw JsonError(json::LocateError(text, {.max_depth = kMaxDepth, .refuse_repeated_members = true})
                      .value_or("line 1, column 1: not a JSON document"));
}

// A value outside the enumerators falls through the switch to "?".
const char* KindName(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Kind::Null: return "null";
    case JsonValue::Kind::Boolean: return "a truth value";
    case JsonValue::Kind::Number: return "a number";
    case JsonValue::Kind::String: return "a text";
    case JsonValue::Kind::Array: return "a list";
    case JsonValue::Kind::Object: return "an object";
  }
  return "?";
}

// Collects all digits and a power of ten, shifts that power by four, then drops trailing zeros or
// appends them. "2000.10" gives digits 200010 and exponent -2+4=2, so the result is 20001000.
// "1.50000" gives exponent -1, drops one '0' and returns 15000. "1.23456" throws because its last
// digit is not 0.
int64_t DecimalToTenThousandths(std::string_view literal) {
  std::string_view rest = literal;
  const bool negative = !rest.empty() && rest.front() == '-';
  // A leading '+' is accepted as well as '-'.
  if (negative || (!rest.empty() && rest.front() == '+')) rest.remove_prefix(1);
  // Digits and the power of ten they are scaled by.
  std::string digits;
  int exponent = 0;
  size_t i = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) digits += rest[i];
  if (i < rest.size() && rest[i] == '.') {
    for (++i; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
      digits += rest[i];
      --exponent;
    }
  }
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) exponent_negative = rest[i++] == '-';
    int e = 0;
    const size_t first = i;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
      // Stops growing past 10000 so an absurd exponent cannot overflow an int. It still leads to
      // "too large", or to zero when the digits are all zeros.
      if (e < 10000) e = e * 10 + (rest[i] - '0');
    }
    if (i == first) throw std::invalid_argument("is not a number");
    exponent += exponent_negative ? -e : e;
  }
  // Rejects input with no digits, such as "", "-" or ".", and rejects any trailing character.
  if (digits.empty() || i != rest.size()) throw std::invalid_argument("is not a number");
  exponent += 4;  // ten-thousandths
  while (exponent < 0) {
    if (digits.back() != '0') throw std::invalid_argument("has more than four decimals");
    digits.pop_back();
    ++exponent;
    // Keeps one digit so that back() stays valid. "0.00000" ends as "0", which gives 0.
    if (digits.empty()) digits = "0";
  }
  constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t value = 0;
  const auto too_large = [] { return std::invalid_argument("is too large for an amount"); };
  for (const char c : digits) {
    const auto d = static_cast<uint64_t>(c - '0');
    // value*10+d stays at or below kLimit exactly when value <= (kLimit-d)/10, so the check runs
    // before the multiply.
    if (value > (kLimit - d) / 10) throw too_large();
    value = value * 10 + d;
  }
  for (; exponent > 0; --exponent) {
    // Zero never grows, so appending zeros to it can go on without a check.
    if (value != 0 && value > kLimit / 10) throw too_large();
    value *= 10;
  }
  // The limit is int64 max, so a negative result reaches only -max, never the minimum int64.
  return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

}  // namespace tavinor::rovena
