#pragma once
// The text forms the system meets, each said once: the Windows-1252 code page
// of stored texts, UTF-8 and UTF-16, and ASCII letters without regard to case.
// Inline, as the converters of the message and the record texts run them per
// character.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavinor {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Code points of the Windows-1252 bytes 0x80..0x9F; the rest equals Latin-1.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control of the same number, as Windows does.
inline constexpr std::array<char16_t, 32> kWindows1252HighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline constexpr char16_t Windows1252ToCodePoint(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kWindows1252HighBlock[byte - 0x80] : static_cast<char16_t>(byte);
}

// True for the five bytes Windows-1252 leaves undefined.
inline constexpr bool IsUndefinedInWindows1252(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// The Windows-1252 byte of a code point, or -1 when the code page lacks it.
inline constexpr int CodePointToWindows1252(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (size_t i = 0; i < kWindows1252HighBlock.size(); ++i) {
    if (kWindows1252HighBlock[i] == code) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Appends the UTF-8 form of code (at most U+10FFFF; callers pass valid code points).
inline void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes the UTF-8 sequence at text[pos] into code and returns its length
// (1 to 4); 0 when the bytes there are not well-formed UTF-8 (a stray or
// missing continuation byte, a sequence cut short, an overlong form, a
// surrogate, a value past U+10FFFF).
inline size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[pos + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  code = value;
  return length;
}

// True when the bytes are well-formed UTF-8.
inline bool IsValidUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    char32_t code = 0;
    const size_t length = DecodeUtf8(text, pos, code);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

// Appends the UTF-16 form of code (a surrogate pair past U+FFFF).
inline void AppendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  }
}

// What a conversion makes of the five bytes Windows-1252 leaves undefined:
// the C1 control of the same number (as Latin-1 reads them), or U+FFFD.
enum class UndefinedBytes { AsControls, AsReplacement };

// Windows-1252 text as UTF-8.
inline std::string Windows1252ToUtf8(std::string_view text, UndefinedBytes undefined = UndefinedBytes::AsControls) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool replace = undefined == UndefinedBytes::AsReplacement && IsUndefinedInWindows1252(byte);
    AppendUtf8(out, replace ? kReplacementCharacter : Windows1252ToCodePoint(byte));
  }
  return out;
}

inline constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point of the UTF-16 unit at text[pos] (with the next one, for a
// surrogate pair) and how many units it took; an unpaired surrogate gives
// U+FFFD.
inline size_t DecodeUtf16(std::u16string_view text, size_t pos, char32_t& code) {
  const char16_t unit = text[pos];
  if (IsHighSurrogate(unit) && pos + 1 < text.size() && IsLowSurrogate(text[pos + 1])) {
    code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(text[pos + 1]) - 0xDC00);
    return 2;
  }
  code = IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacementCharacter : static_cast<char32_t>(unit);
  return 1;
}

// ASCII letters without regard to case; every other byte stands for itself,
// whatever the locale.
inline constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLowered(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

inline constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace tavinor
