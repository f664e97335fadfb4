/*
 * Reports why a text fails to parse as JSON, using a small lexer and a loop driven by an explicit
 * stack in place of a recursive parser, so nesting depth costs only one bool per open container.
 * Walk::Document asks Scan for one token at a time. Scan reads bytes through Get and Unget, which
 * keep line, column and the bytes read so far up to date for the message. The first failure stops
 * the walk. A lexer failure becomes a Fault token whose reason is in fault_, and Syntax turns the
 * current token and what the grammar expected into the text. Number overflow is reported only
 * where a value is taken.
 */
#include "platform/json/parse_error_text.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "platform/json/reader.h"

namespace tavinor::json {

// The prefix depends only on kind: a syntax error gets the parse_error tag and a number overflow
// gets the out_of_range tag.
std::string ParseErrorText::Tagged() const {
  return (kind == Kind::Syntax ? "[json.exception.parse_error.101] " : "[json.exception.out_of_range.406] ") + message;
}

namespace {

// Syntax uses Uninitialized as its "expected" argument to mean no expected token, so no ";
// expected" clause is added.
enum class Token {
  Uninitialized,
  True,
  False,
  Null,
  String,
  Number,
  BeginArray,
  BeginObject,
  EndArray,
  EndObject,
  NameSeparator,
  ValueSeparator,
  Fault,  // the lexer's fault, in fault_
  EndOfInput,
  LiteralOrValue,  // only named, as what a value may start with
};

const char* NameOf(Token token) {
  switch (token) {
    case Token::Uninitialized: return "<uninitialized>";
    case Token::True: return "true literal";
    case Token::False: return "false literal";
    case Token::Null: return "null literal";
    case Token::String: return "string literal";
    case Token::Number: return "number literal";
    case Token::BeginArray: return "'['";
    case Token::BeginObject: return "'{'";
    case Token::EndArray: return "']'";
    case Token::EndObject: return "'}'";
    case Token::NameSeparator: return "':'";
    case Token::ValueSeparator: return "','";
    case Token::Fault: return "<parse error>";
    case Token::EndOfInput: return "end of input";
    case Token::LiteralOrValue: return "'[', '{', or a literal";
  }
  return "unknown token";
}

// Walks the text once. All lexer and position state lives in members, so each FindParseError call
// builds a fresh Walk.
class Walk {
 public:
  explicit Walk(std::string_view text) : text_(text) {}

  // Each round of the loop first takes the value that starts at token_, unless a container has
  // just closed. It then reads what must follow inside the innermost open container: a separator
  // leading to the next value, or that container's closing bracket.
  std::optional<ParseErrorText> Document() {
    std::vector<bool> in_array;  // per open container: an array, else an object
    token_ = Scan();
    bool closed = false;  // a container just closed: no value to take
    for (;;) {
      if (!closed) {
        switch (token_) {
          case Token::BeginObject:
            // An empty {} is a complete value at once. Otherwise the first key and ':' must come
            // before the object is pushed, and token_ is left on the member's value for the next
            // round.
            if ((token_ = Scan()) == Token::EndObject) break;
            if (token_ != Token::String) return Syntax(Token::String, "object key");
            if ((token_ = Scan()) != Token::NameSeparator) return Syntax(Token::NameSeparator, "object separator");
            in_array.push_back(false);
            token_ = Scan();
            continue;
          case Token::BeginArray:
            // An empty [] is complete. Otherwise token_ already holds the first element, which the
            // next round takes as a value.
            if ((token_ = Scan()) == Token::EndArray) break;
            in_array.push_back(true);
            continue;
          case Token::Number:
            // Every value position passes through this switch, so a number beyond a double is
            // reported wherever it stands, before anything after it is read.
            if (overflow_) {
              return ParseErrorText{ParseErrorText::Kind::NumberOverflow, "number overflow parsing '" + LastRead() + "'"};
            }
            break;
          case Token::True:
          case Token::False:
          case Token::Null:
          case Token::String:
            break;
          case Token::Fault:
            // The fault's own reason says what went wrong, so no expected token is named.
            return Syntax(Token::Uninitialized, "value");
          default:
            return Syntax(Token::LiteralOrValue, "value");
        }
      }
      closed = false;
      // No open container means the top-level value is complete.
      if (in_array.empty()) break;
      if (in_array.back()) {
        if ((token_ = Scan()) == Token::ValueSeparator) {
          token_ = Scan();
          continue;
        }
        if (token_ != Token::EndArray) return Syntax(Token::EndArray, "array");
      } else {
        if ((token_ = Scan()) == Token::ValueSeparator) {
          if ((token_ = Scan()) != Token::String) return Syntax(Token::String, "object key");
          if ((token_ = Scan()) != Token::NameSeparator) return Syntax(Token::NameSeparator, "object separator");
          token_ = Scan();
          continue;
        }
        if (token_ != Token::EndObject) return Syntax(Token::EndObject, "object");
      }
      // With closed set, the next round skips taking a value and goes straight to the parent's
      // separator or closing bracket.
      in_array.pop_back();
      closed = true;
    }
    // A number ungets the byte after it, and this scan reads that byte again. For "01" the '0'
    // ends its number, the '1' scans as a second number, and the text reports "unexpected number
    // literal; expected end of input".
    if ((token_ = Scan()) != Token::EndOfInput) return Syntax(Token::EndOfInput, "value");
    return std::nullopt;
  }

 private:
  static constexpr int kEnd = -1;

  ParseErrorText Syntax(Token expected, const char* context) const {
    std::string text = "parse error at line " + std::to_string(line_ + 1) + ", column " + std::to_string(column_) +
                       ": syntax error while parsing " + context + " - ";
    if (token_ == Token::Fault) {
      text += fault_ + "; last read: '" + LastRead() + "'";
    } else {
      text += std::string("unexpected ") + NameOf(token_);
    }
    if (expected != Token::Uninitialized) text += std::string("; expected ") + NameOf(expected);
    return {ParseErrorText::Kind::Syntax, std::move(text)};
  }

  // What was read of the token, control bytes as <U+001F>.
  std::string LastRead() const {
    std::string text;
    for (const char c : read_) {
      if (static_cast<unsigned char>(c) <= 0x1F) {
        char escaped[9];
        // Nine bytes hold "<U+", four hex digits, ">" and the terminator. Bytes of 0x80 and above
        // are copied unchanged.
        std::snprintf(escaped, sizeof escaped, "<U+%.4X>", static_cast<unsigned>(static_cast<unsigned char>(c)));
        text += escaped;
      } else {
        text += c;
      }
    }
    return text;
  }

  // The next byte; reading at the end counts as a column.
  int Get() {
    // A read at the end still advances total_ and column_, which is why a fault found at the end
    // names the column just past the last byte.
    ++total_;
    ++column_;
    if (unget_) {
      unget_ = false;
    } else {
      current_ = next_ < text_.size() ? static_cast<unsigned char>(text_[next_++]) : kEnd;
    }
    if (current_ != kEnd) read_ += static_cast<char>(current_);
    if (current_ == '\n') {
      ++line_;
      column_ = 0;
    }
    return current_;
  }

  // Takes the last byte back (the column of a line before is not restored).
  void Unget() {
    unget_ = true;
    --total_;
    // Column 0 means the byte taken back was a newline. The line goes back, but the column stays
    // 0.
    if (column_ == 0) {
      if (line_ > 0) --line_;
    } else {
      --column_;
    }
    if (current_ != kEnd) read_.pop_back();
  }

  Token Fail(std::string reason) {
    fault_ = std::move(reason);
    return Token::Fault;
  }

  Token Scan() {
    if (total_ == 0 && !SkipByteOrderMark()) return Fail("invalid BOM; must be 0xEF 0xBB 0xBF if given");
    do Get();
    while (current_ == ' ' || current_ == '\t' || current_ == '\n' || current_ == '\r');
    switch (current_) {
      case '[': return Token::BeginArray;
      case ']': return Token::EndArray;
      case '{': return Token::BeginObject;
      case '}': return Token::EndObject;
      case ':': return Token::NameSeparator;
      case ',': return Token::ValueSeparator;
      case 't': return Word("true", Token::True);
      case 'f': return Word("false", Token::False);
      case 'n': return Word("null", Token::Null);
      case '"': return String();
      // A NUL byte is treated as the end of input, so any bytes after it are never read.
      case '\0':
      case kEnd:
        return Token::EndOfInput;
      default:
        if (current_ == '-' || (current_ >= '0' && current_ <= '9')) return Number();
        return Fail("invalid literal");
    }
  }

  bool SkipByteOrderMark() {
    // A first byte other than 0xEF is taken back and scanned as the first token. After 0xEF, the
    // next two bytes must complete the mark.
    if (Get() == 0xEF) return Get() == 0xBB && Get() == 0xBF;
    Unget();
    return true;
  }

  Token Word(std::string_view word, Token token) {
    // The first letter was matched by Scan, so comparison starts at index 1. A mismatch leaves the
    // differing byte in read_ for "last read".
    for (std::size_t i = 1; i < word.size(); ++i) {
      if (Get() != word[i]) return Fail("invalid literal");
    }
    return token;
  }

  // A string or number starts what is read anew.
  void StartToken() { read_.assign(1, static_cast<char>(current_)); }

  // Each byte after the first of a UTF-8 sequence within its range.
  bool Continues(std::initializer_list<int> ranges) {
    // The list holds low/high pairs, one pair per continuation byte. The end of input, -1, is
    // below every range, so a truncated sequence is reported as ill-formed.
    for (auto range = ranges.begin(); range != ranges.end(); range += 2) {
      Get();
      if (current_ < range[0] || current_ > range[1]) return false;
    }
    return true;
  }

  // The code unit of a \u escape's four hex digits, or -1.
  int Hex4() {
    int code = 0;
    for (int i = 0; i < 4; ++i) {
      Get();
      code <<= 4;
      if (current_ >= '0' && current_ <= '9') {
        code += current_ - '0';
      } else if (current_ >= 'A' && current_ <= 'F') {
        code += current_ - 'A' + 10;
      } else if (current_ >= 'a' && current_ <= 'f') {
        code += current_ - 'a' + 10;
      } else {
        // Code units are at most 0xFFFF, so -1 cannot be mistaken for a valid code unit.
        return -1;
      }
    }
    return code;
  }

  Token Escape() {
    switch (Get()) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        return Token::String;
      case 'u': {
        const int code = Hex4();
        if (code == -1) return Fail("invalid string: '\\u' must be followed by 4 hex digits");
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (Get() != '\\' || Get() != 'u') {
            return Fail("invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF");
          }
          const int low = Hex4();
          if (low == -1) return Fail("invalid string: '\\u' must be followed by 4 hex digits");
          if (low < 0xDC00 || low > 0xDFFF) {
            return Fail("invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF");
          }
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
          return Fail("invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF");
        }
        return Token::String;
      }
      default:
        return Fail("invalid string: forbidden character after backslash");
    }
  }

  static std::string ControlCharacter(int c) {
    static const char* const kNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                         "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                         "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    char text[96];
    std::snprintf(text, sizeof text, "invalid string: control character U+%04X (%s) must be escaped to \\u%04X",
                  static_cast<unsigned>(c), kNames[c], static_cast<unsigned>(c));
    std::string reason = text;
    switch (c) {
      case '\b': reason += " or \\b"; break;
      case '\t': reason += " or \\t"; break;
      case '\n': reason += " or \\n"; break;
      case '\f': reason += " or \\f"; break;
      case '\r': reason += " or \\r"; break;
      default: break;
    }
    return reason;
  }

  // Starts read_ at the opening quote, so "last read" of a string fault shows the string from that
  // quote up to the failing byte.
  Token String() {
    StartToken();
    for (;;) {
      const int c = Get();
      if (c == kEnd) return Fail("invalid string: missing closing quote");
      if (c == '"') return Token::String;
      if (c == '\\') {
        if (Escape() == Token::Fault) return Token::Fault;
        continue;
      }
      if (c < 0x20) return Fail(ControlCharacter(c));
      bool well_formed = true;
      if (c < 0x80) {
        continue;
      } else if (c >= 0xC2 && c <= 0xDF) {
        well_formed = Continues({0x80, 0xBF});
      } else if (c == 0xE0) {
        well_formed = Continues({0xA0, 0xBF, 0x80, 0xBF});
      } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        well_formed = Continues({0x80, 0xBF, 0x80, 0xBF});
      } else if (c == 0xED) {
        well_formed = Continues({0x80, 0x9F, 0x80, 0xBF});
      } else if (c == 0xF0) {
        well_formed = Continues({0x90, 0xBF, 0x80, 0xBF, 0x80, 0xBF});
      } else if (c >= 0xF1 && c <= 0xF3) {
        well_formed = Continues({0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF});
      } else if (c == 0xF4) {
        well_formed = Continues({0x80, 0x8F, 0x80, 0xBF, 0x80, 0xBF});
      } else {
        well_formed = false;
      }
      if (!well_formed) return Fail("invalid string: ill-formed UTF-8 byte");
    }
  }

  bool Digit() const { return current_ >= '0' && current_ <= '9'; }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, then one byte more,
  // taken back.
  Token Number() {
    StartToken();
    // literal collects only the accepted characters, including the leading '-', for NumberOf.
    // read_ also holds the byte that ended the number until Unget removes it.
    std::string literal(1, static_cast<char>(current_));
    const auto take = [&] { literal += static_cast<char>(current_); };
    bool whole = true;
    if (current_ == '-') {
      Get();
      if (!Digit()) return Fail("invalid number; expected digit after '-'");
      take();
    }
    // A leading 0 may not be followed by more integer digits. One byte is read past it, and a
    // digit there ends the number.
    if (literal.back() != '0') {
      while (Get(), Digit()) take();
    } else {
      Get();
    }
    if (current_ == '.') {
      take();
      whole = false;
      Get();
      if (!Digit()) return Fail("invalid number; expected digit after '.'");
      take();
      while (Get(), Digit()) take();
    }
    if (current_ == 'e' || current_ == 'E') {
      take();
      whole = false;
      Get();
      if (current_ == '+' || current_ == '-') {
        take();
        Get();
        if (!Digit()) return Fail("invalid number; expected digit after exponent sign");
      } else if (!Digit()) {
        return Fail("invalid number; expected '+', '-', or digit after exponent");
      }
      take();
      while (Get(), Digit()) take();
    }
    // The byte after the number belongs to the next token. Taking it back also removes it from
    // read_, so an overflow message quotes exactly the literal, such as '1e400'.
    Unget();
    // Only the latest number's overflow is kept. Document checks it right after that number is
    // scanned.
    overflow_ = NumberOf(literal, whole).kind == Number::Kind::OutOfRange;
    return Token::Number;
  }

  std::string_view text_;
  std::size_t next_ = 0;      // the next byte of text_ to read
  int current_ = kEnd;        // the byte read last
  bool unget_ = false;        // the next Get reads current_ again
  std::size_t total_ = 0;     // bytes read
  std::size_t line_ = 0;      // newlines read
  std::size_t column_ = 0;    // bytes read on this line
  std::string read_;          // read since the last string or number began
  // The reason given to the last Fail. Syntax prints it only when token_ is Fault.
  std::string fault_;
  // The token last scanned. Syntax names it as unexpected.
  Token token_ = Token::Uninitialized;
  bool overflow_ = false;     // the last number stands for no finite double
};

}  // namespace

std::optional<ParseErrorText> FindParseError(std::string_view text) { return Walk(text).Document(); }

}  // namespace tavinor::json
