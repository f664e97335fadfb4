#include "platform/json/writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <simdjson.h>

#include "platform/values/text.h"

namespace tavinor::json {

KnownKeys::KnownKeys(std::span<const std::string_view> names) {
  fragments_.assign((names.size() + 1) * kStride, ' ');
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].size() > kLongest) throw std::logic_error("key too long: " + std::string(names[i]));
    const std::string fragment = ",\"" + std::string(names[i]) + "\":";
    fragment.copy(fragments_.data() + i * kStride, fragment.size());
    sizes_.push_back(static_cast<uint8_t>(fragment.size()));
  }
}

void JsonWriter::Grow(std::size_t n) {
  buffer_.resize(std::max({buffer_.size() * 2, size_ + n, std::size_t{256}}));
}

void JsonWriter::Reserve(std::size_t bytes) {
  if (buffer_.size() < bytes) buffer_.resize(bytes);
}

void JsonWriter::Clear() {
  size_ = 0;
  first_.clear();
  after_key_ = false;
}

void JsonWriter::Append(const char* text, std::size_t n) {
  if (n == 0) return;
  std::memcpy(Room(n), text, n);
  size_ += n;
}

std::string JsonWriter::Take() {
  std::string text(buffer_.data(), size_);
  Clear();
  return text;
}

void JsonWriter::TakeInto(std::string& target) {
  target.assign(buffer_.data(), size_);
  Clear();
}

void JsonWriter::BeginObject() {
  Separate();
  Append('{');
  first_.push_back(1);
}

void JsonWriter::NewLine(std::string_view separator, std::size_t level) {
  char* p = Room(separator.size() + 2 * level);
  std::memcpy(p, separator.data(), separator.size());
  std::memset(p + separator.size(), ' ', 2 * level);
  size_ += separator.size() + 2 * level;
}

void JsonWriter::End(char bracket) {
  // Indented, the closing bracket of a container with elements has a line of its own.
  if (layout_ == Layout::Indented && !first_.back()) NewLine("\n", first_.size() - 1);
  Append(bracket);
  first_.pop_back();
}

void JsonWriter::EndObject() { End('}'); }

void JsonWriter::BeginArray() {
  Separate();
  Append('[');
  first_.push_back(1);
}

void JsonWriter::EndArray() { End(']'); }

void JsonWriter::Key(std::string_view key) {
  String(key);
  Append(':');
  if (layout_ != Layout::Compact) Append(' ');
  after_key_ = true;
}

void JsonWriter::PlainKey(std::string_view key) {
  Separate();
  char* p = Room(key.size() + 4);
  *p++ = '"';
  std::memcpy(p, key.data(), key.size());
  p += key.size();
  *p++ = '"';
  *p++ = ':';
  if (layout_ != Layout::Compact) *p++ = ' ';
  size_ = static_cast<std::size_t>(p - buffer_.data());
  after_key_ = true;
}

char* JsonWriter::Raw(std::size_t n) {
  Separate();
  return Room(n);
}

namespace {

bool NeedsEscape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

}  // namespace

char* JsonWriter::FormatString(char* p, std::string_view text, Form form) {
  *p++ = '"';
  // Runs without special characters go in whole; bytes that are not
  // UTF-8 become U+FFFD, so that the output is always valid JSON.
  const auto copy = [&p](const char* from, std::size_t n) {
    if (n == 0) return;
    std::memcpy(p, from, n);
    p += n;
  };
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      char32_t code = 0;
      const std::size_t length = DecodeUtf8(text, i, code);
      if (length > 0) {
        i += length - 1;
        continue;
      }
      copy(text.data() + run, i - run);
      copy("\xEF\xBF\xBD", 3);
      run = i + 1;
      continue;
    }
    if (!NeedsEscape(c)) continue;
    copy(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        copy("\\\"", 2);
        break;
      case '\\':
        copy("\\\\", 2);
        break;
      case '\n':
        copy("\\n", 2);
        break;
      case '\r':
        copy("\\r", 2);
        break;
      case '\t':
        copy("\\t", 2);
        break;
      case '\b':
        copy(form == Form::Pointed ? "\\b" : "\\u0008", form == Form::Pointed ? 2 : 6);
        break;
      case '\f':
        copy(form == Form::Pointed ? "\\f" : "\\u000c", form == Form::Pointed ? 2 : 6);
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escaped[] = {'\\', 'u', '0', '0', kHex[(c >> 4) & 0xf], kHex[c & 0xf]};
        copy(escaped, sizeof escaped);
      }
    }
  }
  copy(text.data() + run, text.size() - run);
  *p++ = '"';
  return p;
}

void JsonWriter::String(std::string_view text) {
  EndRaw(FormatString(Raw(RoomForString(text.size())), text, form_));
}

std::string JsonQuote(std::string_view utf8, JsonWriter::Form form) {
  std::string quoted(JsonWriter::RoomForString(utf8.size()), '\0');
  quoted.resize(static_cast<std::size_t>(JsonWriter::FormatString(quoted.data(), utf8, form) - quoted.data()));
  return quoted;
}

namespace {

// std::to_chars's shortest form; whole numbers below 1e5 and amounts in
// whole cents, the usual values here, without its general algorithm. A
// decimal of at most 15 significant digits that reads back as the value is
// the only one that short (doubles keep 15 digits), so it is the shortest.
char* Shortest(char* p, char* end, double value) {
  const double magnitude = std::fabs(value);
  if (value == std::trunc(value)) {
    // Below 1e5 the plain form is never longer than the exponent form.
    if (magnitude < 1e5 && !(value == 0 && std::signbit(value))) {
      return std::to_chars(p, end, static_cast<long long>(value)).ptr;
    }
  } else if (magnitude < 1e13) {
    const double cents = std::nearbyint(value * 100);
    if (cents / 100 == value) {
      long long whole = static_cast<long long>(cents);
      if (whole < 0) *p++ = '-', whole = -whole;
      p = std::to_chars(p, end, whole / 100).ptr;
      const int fraction = static_cast<int>(whole % 100);  // not 0: the value is not whole
      *p++ = '.';
      *p++ = static_cast<char>('0' + fraction / 10);
      if (fraction % 10 != 0) *p++ = static_cast<char>('0' + fraction % 10);
      return p;
    }
  }
  return std::to_chars(p, end, value).ptr;
}

}  // namespace

char* JsonWriter::FormatNumber(char* p, double value) {
  if (!std::isfinite(value)) {
    std::memcpy(p, "null", 4);
    return p + 4;
  }
  if (value == 0 && !std::signbit(value)) {  // the most frequent value
    *p = '0';
    return p + 1;
  }
  return Shortest(p, p + kLongestNumber, value);
}

// simdjson's own writer writes its doubles in this form: Grisu2's digits
// (round-trip exact, a few in a thousand not the shortest) laid out as
// printf's %g does. Its function is simdjson's internal one; the JSON tests
// hold it to the form.
char* JsonWriter::FormatPointedNumber(char* p, double value) {
  if (!std::isfinite(value)) {
    std::memcpy(p, "null", 4);
    return p + 4;
  }
  return simdjson::internal::to_chars(p, p + kLongestNumber, value);
}

char* JsonWriter::FormatInteger(char* p, long long value) { return std::to_chars(p, p + kLongestNumber, value).ptr; }

char* JsonWriter::FormatBoolean(char* p, bool value) {
  std::memcpy(p, value ? "true " : "false", 5);
  return p + (value ? 4 : 5);
}

void JsonWriter::Number(double value) {
  char* p = Raw(kLongestNumber);
  EndRaw(form_ == Form::Pointed ? FormatPointedNumber(p, value) : FormatNumber(p, value));
}

void JsonWriter::Integer(long long value) { EndRaw(FormatInteger(Raw(kLongestNumber), value)); }

void JsonWriter::UnsignedInteger(unsigned long long value) {
  char* p = Raw(kLongestNumber);
  EndRaw(std::to_chars(p, p + kLongestNumber, value).ptr);
}

void JsonWriter::Boolean(bool value) { EndRaw(FormatBoolean(Raw(5), value)); }

void JsonWriter::Null() {
  Separate();
  Append("null", 4);
}

}  // namespace tavinor::json
