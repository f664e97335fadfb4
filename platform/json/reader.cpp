#include "platform/json/reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <utility>
#include <vector>

#include <simdjson.h>

namespace tavinor::json {
namespace ondemand = simdjson::ondemand;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, the whole text; whole
// when it has neither fraction nor exponent.
bool IsNumberLiteral(std::string_view s, bool& whole) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i - from;
  };
  if (i < s.size() && s[i] == '-') ++i;
  const std::size_t first = i;
  const std::size_t integer_digits = digits();
  if (integer_digits == 0 || (integer_digits > 1 && s[first] == '0')) return false;
  whole = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    whole = false;
    if (digits() == 0) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    whole = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// The token of a scalar runs up to the next structural character, spaces included.
std::string_view Trimmed(std::string_view token) {
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r')) {
    token.remove_suffix(1);
  }
  return token;
}

// A document's token comes with an error code, a value's without.
bool Token(std::string_view token, std::string_view& out) {
  out = token;
  return true;
}
bool Token(simdjson::simdjson_result<std::string_view> token, std::string_view& out) {
  return std::move(token).get(out) == simdjson::SUCCESS;
}

// One scalar, at the root (a document) or inside a container (a value).
template <typename Source>
bool ReadScalar(Source& source, ondemand::json_type type, Handler& handler) {
  switch (type) {
    case ondemand::json_type::string: {
      std::string_view text;
      if (source.get_string().get(text)) return false;
      handler.String(text);
      return true;
    }
    case ondemand::json_type::boolean: {
      bool value = false;
      if (source.get_bool().get(value)) return false;
      handler.Boolean(value);
      return true;
    }
    case ondemand::json_type::null: {
      bool null = false;
      if (source.is_null().get(null) || !null) return false;
      handler.Null();
      return true;
    }
    case ondemand::json_type::number: {
      Number n;
      std::string_view token;
      if (!Token(source.raw_json_token(), token)) return false;
      n.literal = Trimmed(token);
      if (!IsNumberLiteral(n.literal, n.whole)) return false;
      n = NumberOf(n.literal, n.whole);
      handler.NumberValue(n);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

struct Reader::State {
  ondemand::parser parser;
  std::size_t max_depth = 0;
  std::string buffer;  // the text, and the padding simdjson reads past its end

  // An open object or array; its iterator moves on only when the previous
  // element has been read whole.
  struct Frame {
    bool object = false;
    bool started = false;
    ondemand::object_iterator member;
    ondemand::object_iterator members_end;
    ondemand::array_iterator item;
    ondemand::array_iterator items_end;
  };
  std::vector<Frame> open;

  // Opens a container value; false where it is not one or is malformed.
  template <typename Source>
  bool OpenContainer(Source& source, ondemand::json_type type, Handler& handler) {
    Frame frame;
    if (type == ondemand::json_type::object) {
      ondemand::object object;
      if (source.get_object().get(object)) return false;
      frame.object = true;
      if (object.begin().get(frame.member) || object.end().get(frame.members_end)) return false;
      handler.BeginObject();
    } else {
      ondemand::array array;
      if (source.get_array().get(array)) return false;
      if (array.begin().get(frame.item) || array.end().get(frame.items_end)) return false;
      handler.BeginArray();
    }
    if (open.size() == max_depth) return false;
    open.push_back(frame);
    return true;
  }

  template <typename Source>
  bool Value(Source& source, Handler& handler) {
    ondemand::json_type type;
    if (source.type().get(type)) return false;
    if (type == ondemand::json_type::object || type == ondemand::json_type::array) return OpenContainer(source, type, handler);
    return ReadScalar(source, type, handler);
  }

  // Reads the elements of the open containers, innermost first.
  bool Elements(Handler& handler) {
    while (!open.empty()) {
      Frame& top = open.back();
      if (top.object) {
        if (top.started) ++top.member;
        top.started = true;
        if (!(top.member != top.members_end)) {
          open.pop_back();
          handler.End();
          continue;
        }
        ondemand::field field;
        if ((*top.member).get(field)) return false;
        std::string_view key;
        if (field.unescaped_key().get(key)) return false;
        handler.Key(key);
        if (!Value(field.value(), handler)) return false;
      } else {
        if (top.started) ++top.item;
        top.started = true;
        if (!(top.item != top.items_end)) {
          open.pop_back();
          handler.End();
          continue;
        }
        ondemand::value value;
        if ((*top.item).get(value)) return false;
        if (!Value(value, handler)) return false;
      }
    }
    return true;
  }
};

Reader::Reader(std::size_t max_depth) : state_(std::make_unique<State>()) { state_->max_depth = max_depth; }

Reader::~Reader() = default;

bool Reader::Read(std::string_view text, Handler& handler) {
  State& s = *state_;
  s.open.clear();
  const std::size_t room = text.size() + simdjson::SIMDJSON_PADDING;
  if (s.buffer.size() < room) s.buffer.resize(std::max(room, 2 * s.buffer.size()));
  std::memcpy(s.buffer.data(), text.data(), text.size());
  std::memset(s.buffer.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
  // simdjson's own limit of nesting; ours is checked while reading.
  const std::size_t depth = std::min(s.max_depth, text.size()) + 1;
  if (s.parser.max_depth() < depth || s.parser.capacity() < text.size()) {
    if (s.parser.allocate(std::max(text.size(), s.parser.capacity()), std::max(depth, s.parser.max_depth()))) {
      return false;
    }
  }
  ondemand::document document;
  if (s.parser.iterate(s.buffer.data(), text.size(), s.buffer.size()).get(document)) return false;
  if (!s.Value(document, handler) || !s.Elements(handler)) return false;
  // Nothing may follow the value. A number is read from its token without
  // moving the document on, so at the root its token must reach the end.
  ondemand::json_type type;
  if (document.type().get(type) == simdjson::SUCCESS && type == ondemand::json_type::number) {
    std::string_view token;
    return document.raw_json_token().get(token) == simdjson::SUCCESS && token.data() + token.size() == s.buffer.data() + text.size();
  }
  const char* rest = nullptr;
  return document.current_location().get(rest) != simdjson::SUCCESS;
}

// simdjson 3.0's own number reader gives 0 for some literals of more than
// 19 digits, and takes no integer beyond 64 bits.
Number NumberOf(std::string_view literal, bool whole) {
  Number n;
  n.literal = literal;
  n.whole = whole;
  const char* begin = literal.data();
  const char* end = begin + literal.size();
  if (whole) {
    if (*begin == '-') {
      if (std::from_chars(begin, end, n.signed_integer).ec == std::errc()) {
        n.kind = Number::Kind::Signed;
        return n;
      }
    } else if (std::from_chars(begin, end, n.unsigned_integer).ec == std::errc()) {
      if (n.unsigned_integer <= static_cast<uint64_t>(INT64_MAX)) {
        n.kind = Number::Kind::Signed;
        n.signed_integer = static_cast<int64_t>(n.unsigned_integer);
      } else {
        n.kind = Number::Kind::Unsigned;
      }
      return n;
    }
  }
  if (std::from_chars(begin, end, n.real).ec != std::errc()) {
    // Out of range: strtod tells a value too small (0) from one too large;
    // the C locale's, as a program's own locale may want a decimal comma.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    n.real = strtod_l(std::string(literal).c_str(), nullptr, c_locale);
  }
  n.kind = std::isfinite(n.real) ? Number::Kind::Float : Number::Kind::OutOfRange;
  return n;
}

}  // namespace tavinor::json
