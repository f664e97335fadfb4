#include "return_data/records/text_encoding.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/values/text.h"

namespace tavinor::return_data {
namespace {

// Calls emit(code point) for every character of UTF-16 text; an unpaired
// surrogate gives U+FFFD.
template <class Emit>
void ForEachCodePoint(std::u16string_view text, Emit emit) {
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    i += DecodeUtf16(text, i, c);
    emit(c);
  }
}

// Calls emit(code point) for every character of UTF-8 text; each byte that
// does not start a well-formed sequence gives U+FFFD.
template <class Emit>
void ForEachCodePoint(std::string_view text, Emit emit) {
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t length = DecodeUtf8(text, i, c);
    emit(length == 0 ? kReplacementCharacter : c);
    i += length == 0 ? 1 : length;
  }
}

char ToWindows1252Byte(char32_t c) {
  const int byte = CodePointToWindows1252(c);
  return byte < 0 ? '?' : static_cast<char>(byte);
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
    out += Windows1252ToCodePoint(byte);
  }
  return out;
}

}  // namespace tavinor::return_data
