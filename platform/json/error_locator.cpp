/*
 * Walks a text as JSON by recursive descent, one method for each kind of value, with position_ as
 * the only state that moves. The first problem throws a Fault holding the byte offset and a
 * reason, which unwinds the whole walk. LocateError catches it and turns the offset into a line
 * and column. Nothing is built: only member names are kept, so that repeats can be found.
 */
#include "platform/json/error_locator.h"

#include <vector>

#include "platform/values/text.h"

namespace tavinor::json {
namespace {

// Raised at the first fault; caught in LocateError.
struct Fault {
  std::size_t position;
  std::string reason;
};

class Walker {
 public:
  Walker(std::string_view text, const LocatorRules& rules) : text_(text), rules_(rules) {}

  void Document() {
    // The document itself is at depth 0; each array element or member value is one level deeper.
    Value(0);
    SkipSpace();
    if (position_ < text_.size()) Fail("unexpected text after the document");
  }

 private:
  [[noreturn]] void Fail(std::string reason) const { throw Fault{position_, std::move(reason)}; }

  bool AtEnd() const { return position_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[position_]; }

  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++position_;
  }

  void Expect(char c) {
    if (Peek() != c || AtEnd()) Fail(std::string("expected '") + c + "'");
    ++position_;
  }

  void Value(std::size_t depth) {
    // With max_depth 2, [[[]]] passes but [[[1]]] fails at the 1, which is at depth 3; an empty
    // container has nothing below it to add depth.
    if (depth > rules_.max_depth) Fail("nested too deeply");
    SkipSpace();
    if (AtEnd()) Fail("unexpected end of the input");
    switch (Peek()) {
      case '{': return Object(depth);
      case '[': return Array(depth);
      case '"': String(); return;
      case 't': return Word("true");
      case 'f': return Word("false");
      case 'n': return Word("null");
      // Any other character, such as a stray ',' or a letter, lands in Number and fails there as
      // "expected a value".
      default: return Number();
    }
  }

  void Word(std::string_view word) {
    // Only the word itself is checked: "trueX" passes here and fails later, on the X.
    if (text_.substr(position_, word.size()) != word) Fail("unknown word");
    position_ += word.size();
  }

  void Number() {
    const auto digits = [&] {
      const std::size_t from = position_;
      while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++position_;
      return position_ - from;
    };
    if (Peek() == '-') ++position_;
    const std::size_t first = position_;
    if (digits() == 0) Fail("expected a value");
    // A leading 0 is allowed only on its own, so "0.5" passes and "012" fails, with the position
    // put back on the 0.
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
  }

  unsigned Hex4() {
    // Keeps the four reads below from running past the end.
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

  // The string's value, UTF-8: member names are compared by it.
  std::string String() {
    Expect('"');
    std::string out;
    while (true) {
      if (AtEnd()) Fail("unterminated string");
      const char c = text_[position_];
      if (c == '"') {
        ++position_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      // Bytes from 0x80 up must form UTF-8, which DecodeUtf8 reports with a nonzero length, and
      // are copied as they are.
      if (static_cast<unsigned char>(c) >= 0x80) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text_, position_, code);
        if (length == 0) Fail("a byte that is not UTF-8");
        out.append(text_.substr(position_, length));
        position_ += length;
        continue;
      }
      ++position_;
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
          const std::size_t escape = position_ - 2;
          unsigned code = Hex4();
          if (code >= 0xD800 && code < 0xDC00 && text_.substr(position_, 2) == "\\u") {
            const std::size_t back = position_;
            position_ += 2;
            const unsigned low = Hex4();
            if (low >= 0xDC00 && low < 0xE000) {
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
              position_ = back;
            }
          }
          if (code >= 0xD800 && code < 0xE000) {
            // A lone half, high or low, is reported at the backslash of its first escape.
            position_ = escape;
            Fail("a \\u escape of half a surrogate pair");
          }
          AppendUtf8(out, code);
          break;
        }
        default: Fail("unknown escape");
      }
    }
  }

  void Array(std::size_t depth) {
    Expect('[');
    SkipSpace();
    // An empty array returns before Value, so "[]" passes at any depth, while "[1,]" fails in
    // Value on the ']' as not a value.
    if (Peek() == ']') {
      ++position_;
      return;
    }
    while (true) {
      Value(depth + 1);
      SkipSpace();
      if (Peek() == ']' && !AtEnd()) {
        ++position_;
        return;
      }
      Expect(',');
    }
  }

  void Object(std::size_t depth) {
    Expect('{');
    SkipSpace();
    if (Peek() == '}') {
      ++position_;
      return;
    }
    std::vector<std::string> names;
    while (true) {
      SkipSpace();
      const std::size_t key_position = position_;
      std::string key = String();
      if (rules_.refuse_repeated_members) {
        for (const std::string& name : names) {
          if (name == key) {
            position_ = key_position;
            Fail("member \"" + key + "\" given twice");
          }
        }
        // Names are kept only when repeats are refused, and each key is checked against all
        // earlier ones in turn.
        names.push_back(std::move(key));
      }
      SkipSpace();
      Expect(':');
      Value(depth + 1);
      SkipSpace();
      if (Peek() == '}' && !AtEnd()) {
        ++position_;
        return;
      }
      Expect(',');
    }
  }

  // A view and a reference, so the text and rules must outlive the walker, which LocateError uses
  // within one statement.
  std::string_view text_;
  const LocatorRules& rules_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<std::string> LocateError(std::string_view text, const LocatorRules& rules) {
  try {
    Walker(text, rules).Document();
    return std::nullopt;
  } catch (const Fault& fault) {
    std::size_t line = 1, column = 1;
    // Columns count bytes from 1, and a '\r' counts as a column; the offset is held to the length
    // of the text.
    for (std::size_t i = 0; i < fault.position && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + fault.reason;
  }
}

}  // namespace tavinor::json
