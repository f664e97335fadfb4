#include "tools/rovena/json.h"

#include <limits>

#include "platform/values/text.h"

namespace tavinor::rovena {
namespace {

constexpr int kMaxDepth = 64;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  JsonValue Document() {
    JsonValue value = Value(0);
    SkipSpace();
    if (position_ < text_.size()) Fail("unexpected text after the document");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < position_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw JsonError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
  }

  bool AtEnd() const { return position_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[position_]; }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++position_;
  }

  void Expect(char c) {
    if (Peek() != c || AtEnd()) Fail(std::string("expected '") + c + "'");
    ++position_;
  }

  JsonValue Value(int depth) {
    if (depth > kMaxDepth) Fail("nested too deeply");
    SkipSpace();
    if (AtEnd()) Fail("unexpected end of the input");
    switch (Peek()) {
      case '{': return Object(depth);
      case '[': return Array(depth);
      case '"': {
        JsonValue v;
        v.kind = JsonValue::Kind::String;
        v.text = String();
        return v;
      }
      case 't': return Word("true", JsonValue::Kind::Boolean, true);
      case 'f': return Word("false", JsonValue::Kind::Boolean, false);
      case 'n': return Word("null", JsonValue::Kind::Null, false);
      default: return Number();
    }
  }

  JsonValue Word(std::string_view word, JsonValue::Kind kind, bool boolean) {
    if (text_.substr(position_, word.size()) != word) Fail("unknown word");
    position_ += word.size();
    JsonValue v;
    v.kind = kind;
    v.boolean = boolean;
    return v;
  }

  JsonValue Number() {
    const size_t start = position_;
    const auto digits = [&] {
      const size_t from = position_;
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++position_;
      return position_ - from;
    };
    if (Peek() == '-') ++position_;
    const size_t first = position_;
    if (digits() == 0) Fail("expected a value");
    if (position_ - first > 1 && text_[first] == '0') {
      position_ = first;
      Fail("a number may not start with 0");
    }
    if (Peek() == '.') {
      ++position_;
      if (digits() == 0) Fail("expected a digit after the decimal point");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++position_;
      if (Peek() == '+' || Peek() == '-') ++position_;
      if (digits() == 0) Fail("expected a digit in the exponent");
    }
    JsonValue v;
    v.kind = JsonValue::Kind::Number;
    v.text = std::string(text_.substr(start, position_ - start));
    return v;
  }

  unsigned Hex4() {
    if (text_.size() - position_ < 4) Fail("incomplete \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[position_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
      else Fail("bad \\u escape");
    }
    return value;
  }

  std::string String() {
    Expect('"');
    std::string out;
    while (true) {
      if (AtEnd()) Fail("unterminated string");
      const char c = text_[position_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) {
        --position_;
        Fail("control character in a string");
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (AtEnd()) Fail("unterminated string");
      const char e = text_[position_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned code = Hex4();
          if (code >= 0xD800 && code < 0xDC00 && text_.substr(position_, 2) == "\\u") {
            const size_t back = position_;
            position_ += 2;
            const unsigned low = Hex4();
            if (low >= 0xDC00 && low < 0xE000) {
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
              position_ = back;
            }
          }
          if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;  // an unpaired surrogate
          AppendUtf8(out, code);
          break;
        }
        default: Fail("unknown escape");
      }
    }
  }

  JsonValue Array(int depth) {
    Expect('[');
    JsonValue v;
    v.kind = JsonValue::Kind::Array;
    SkipSpace();
    if (Peek() == ']') {
      ++position_;
      return v;
    }
    while (true) {
      v.items.push_back(Value(depth + 1));
      SkipSpace();
      if (Peek() == ']' && !AtEnd()) {
        ++position_;
        return v;
      }
      Expect(',');
    }
  }

  JsonValue Object(int depth) {
    Expect('{');
    JsonValue v;
    v.kind = JsonValue::Kind::Object;
    SkipSpace();
    if (Peek() == '}') {
      ++position_;
      return v;
    }
    while (true) {
      SkipSpace();
      const size_t key_position = position_;
      std::string key = String();
      for (const auto& member : v.members) {
        if (member.first == key) {
          position_ = key_position;
          Fail("member \"" + key + "\" given twice");
        }
      }
      SkipSpace();
      Expect(':');
      JsonValue value = Value(depth + 1);
      v.members.emplace_back(std::move(key), std::move(value));
      SkipSpace();
      if (Peek() == '}' && !AtEnd()) {
        ++position_;
        return v;
      }
      Expect(',');
    }
  }

  std::string_view text_;
  size_t position_ = 0;
};

}  // namespace

JsonValue ParseJson(std::string_view text) { return Parser(text).Document(); }

std::string JsonQuote(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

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

int64_t DecimalToTenThousandths(std::string_view literal) {
  std::string_view rest = literal;
  const bool negative = !rest.empty() && rest.front() == '-';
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
      if (e < 10000) e = e * 10 + (rest[i] - '0');
    }
    if (i == first) throw std::invalid_argument("is not a number");
    exponent += exponent_negative ? -e : e;
  }
  if (digits.empty() || i != rest.size()) throw std::invalid_argument("is not a number");
  exponent += 4;  // ten-thousandths
  while (exponent < 0) {
    if (digits.back() != '0') throw std::invalid_argument("has more than four decimals");
    digits.pop_back();
    ++exponent;
    if (digits.empty()) digits = "0";
  }
  constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t value = 0;
  const auto too_large = [] { return std::invalid_argument("is too large for an amount"); };
  for (const char c : digits) {
    const auto d = static_cast<uint64_t>(c - '0');
    if (value > (kLimit - d) / 10) throw too_large();
    value = value * 10 + d;
  }
  for (; exponent > 0; --exponent) {
    if (value != 0 && value > kLimit / 10) throw too_large();
    value *= 10;
  }
  return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

}  // namespace tavinor::rovena
