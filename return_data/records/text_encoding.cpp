#include "return_data/records/text_encoding.h"

#include <cstddef>
#include <array>
#include <cstdint>
#include <type_traits>

#include "platform/values/utf8.h"

namespace tavinor::rovena {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Unicode of the bytes 0x80..0x9F; the five bytes the code page leaves
// undefined map to the C1 control of the same number, as Windows does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Calls emit(code point) for every character of UTF-16 text; an unpaired
// surrogate gives U+FFFD.
template <class Emit>
void ForEachCodePoint(std::u16string_view text, Emit emit) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      emit(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      emit(kReplacement);
    } else {
      emit(static_cast<char32_t>(c));
    }
  }
}

// Calls emit(code point) for every character of UTF-8 text; each byte that
// does not start a well-formed sequence gives U+FFFD.
template <class Emit>
void ForEachCodePoint(std::string_view text, Emit emit) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1, c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, c = lead & 0x07, minimum = 0x10000;
    }
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    if (valid && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (valid) {
      emit(c);
      i += length;
    } else {
      emit(kReplacement);
      ++i;
    }
  }
}

char ToWindows1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t k = 0; k < kHighControls.size(); ++k) {
    if (kHighControls[k] == c) return static_cast<char>(0x80 + k);
  }
  return '?';
}

// The message texts are nearly all ASCII, which every form here writes as
// itself: the converters copy the leading ASCII run in one tight pass into a
// buffer sized once, and decode only the rest.
template <typename Out, typename In, typename Append>
Out Convert(std::basic_string_view<In> text, Append append) {
  Out out;
  out.resize(text.size());
  using OutChar = typename Out::value_type;
  OutChar* const to = out.data();
  using Unit = std::make_unsigned_t<In>;
  // Blocks of fixed length without an early exit, so the compiler can test
  // and copy a block in a few vector instructions.
  constexpr size_t kBlock = 16;
  size_t ascii = 0;
  while (ascii + kBlock <= text.size()) {
    Unit bits = 0;
    for (size_t k = 0; k < kBlock; ++k) bits |= static_cast<Unit>(text[ascii + k]);
    if (bits >= 0x80) break;
    for (size_t k = 0; k < kBlock; ++k) to[ascii + k] = static_cast<OutChar>(text[ascii + k]);
    ascii += kBlock;
  }
  for (; ascii < text.size(); ++ascii) {
    const auto c = static_cast<Unit>(text[ascii]);
    if (c >= 0x80) break;
    to[ascii] = static_cast<OutChar>(c);
  }
  out.resize(ascii);
  if (ascii < text.size()) ForEachCodePoint(text.substr(ascii), [&](char32_t c) { append(out, c); });
  return out;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) { return Convert<std::string>(text, AppendUtf8); }

std::u16string FromUtf8(std::string_view text) { return Convert<std::u16string>(text, AppendUtf16); }

std::string ToWindows1252(std::u16string_view text) {
  return Convert<std::string>(text, [](std::string& out, char32_t c) { out += ToWindows1252Byte(c); });
}

std::string Utf8ToWindows1252(std::string_view text) {
  return Convert<std::string>(text, [](std::string& out, char32_t c) { out += ToWindows1252Byte(c); });
}

std::u16string FromWindows1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    out += byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
  }
  return out;
}

}  // namespace tavinor::rovena
