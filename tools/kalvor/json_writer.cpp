#include "tools/kalvor/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace kalvor_client {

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

void JsonWriter::EndObject() {
  Append('}');
  first_.pop_back();
}

void JsonWriter::BeginArray() {
  Separate();
  Append('[');
  first_.push_back(1);
}

void JsonWriter::EndArray() {
  Append(']');
  first_.pop_back();
}

void JsonWriter::Key(std::string_view key) {
  String(key);
  Append(':');
  after_key_ = true;
}

void JsonWriter::PlainKey(std::string_view key) {
  Separate();
  char* p = Room(key.size() + 3);
  *p++ = '"';
  std::memcpy(p, key.data(), key.size());
  p += key.size();
  *p++ = '"';
  *p++ = ':';
  size_ = static_cast<std::size_t>(p - buffer_.data());
  after_key_ = true;
}

void JsonWriter::Key(const KnownKeys& keys, std::size_t index) {
  const char* fragment = keys.fragments_.data() + index * KnownKeys::kStride;
  std::size_t size = keys.sizes_[index];
  if (!first_.empty() && first_.back()) {
    first_.back() = 0;
    ++fragment;  // no comma before the first member
    --size;
  }
  // The whole stride is copied: one fixed-size copy is cheaper than an exact one.
  std::memcpy(Room(KnownKeys::kStride), fragment, KnownKeys::kStride);
  size_ += size;
  after_key_ = true;
}

namespace {

bool NeedsEscape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

// The length of the well-formed UTF-8 sequence at text[i] (2 to 4), or 0.
std::size_t Utf8Sequence(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // not beyond U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

void JsonWriter::String(std::string_view text) {
  Separate();
  Append('"');
  // Runs without special characters go in whole; bytes that are not
  // UTF-8 become U+FFFD, so that the output is always valid JSON.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const std::size_t length = Utf8Sequence(text, i);
      if (length > 0) {
        i += length - 1;
        continue;
      }
      Append(text.data() + run, i - run);
      Append("\xEF\xBF\xBD", 3);
      run = i + 1;
      continue;
    }
    if (!NeedsEscape(c)) continue;
    Append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        Append("\\\"", 2);
        break;
      case '\\':
        Append("\\\\", 2);
        break;
      case '\n':
        Append("\\n", 2);
        break;
      case '\r':
        Append("\\r", 2);
        break;
      case '\t':
        Append("\\t", 2);
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escaped[] = {'\\', 'u', '0', '0', kHex[(c >> 4) & 0xf], kHex[c & 0xf]};
        Append(escaped, sizeof escaped);
      }
    }
  }
  Append(text.data() + run, text.size() - run);
  Append('"');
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

void JsonWriter::Number(double value) {
  if (!std::isfinite(value)) return Null();
  Separate();
  if (value == 0 && !std::signbit(value)) return Append('0');  // the most frequent value
  constexpr std::size_t kLongest = 32;
  char* p = Room(kLongest);
  size_ = static_cast<std::size_t>(Shortest(p, p + kLongest, value) - buffer_.data());
}

void JsonWriter::Integer(long long value) {
  Separate();
  constexpr std::size_t kLongest = 24;
  char* p = Room(kLongest);
  size_ = static_cast<std::size_t>(std::to_chars(p, p + kLongest, value).ptr - buffer_.data());
}

void JsonWriter::Boolean(bool value) {
  Separate();
  if (value) {
    Append("true", 4);
  } else {
    Append("false", 5);
  }
}

void JsonWriter::Null() {
  Separate();
  Append("null", 4);
}

}  // namespace kalvor_client
