/*
 * Converts text between UTF-8 and UTF-16, and provides the BSTR functions with C linkage on top of
 * malloc. A BSTR points just past a 32-bit byte count. A zero OLECHAR follows its characters, and
 * the count leaves it out. Prefix steps back to that count for SysStringByteLen and SysFreeString.
 * AllocBstr reports failure with std::bad_alloc, while the automation_* entry points catch every
 * exception and return null.
 */
#include "platform/automation/text.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/values/text.h"

namespace tavinor::automation {
namespace {

// The 32-bit byte count sits just before the characters.
uint32_t* Prefix(BSTR text) {
  // Valid only for a pointer made by SysAllocStringLen, whose malloc block starts at the count.
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

}  // namespace

std::u16string ToUtf16(std::string_view utf8) {
  // The usual text is ASCII: its leading run is widened in one loop.
  size_t ascii = 0;
  while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
  std::u16string out(ascii, u'\0');
  for (size_t k = 0; k < ascii; ++k) out[k] = static_cast<char16_t>(utf8[k]);
  // Pure ASCII, such as "abc", returns here without any decoding.
  if (ascii == utf8.size()) return out;
  out.reserve(utf8.size());
  // Each byte that does not start a well-formed sequence gives U+FFFD.
  for (size_t i = ascii; i < utf8.size();) {
    char32_t code = 0;
    const size_t length = DecodeUtf8(utf8, i, code);
    AppendUtf16(out, length == 0 ? kReplacementCharacter : code);
    // A zero length marks a bad byte; skipping one byte keeps the loop moving, so "a\xFFb" gives
    // a, U+FFFD, b.
    i += length == 0 ? 1 : length;
  }
  return out;
}

std::string ToUtf8(std::u16string_view text) {
  size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  std::string out(ascii, '\0');
  for (size_t k = 0; k < ascii; ++k) out[k] = static_cast<char>(text[k]);
  if (ascii == text.size()) return out;
  out.reserve(text.size() + 8);
  for (size_t i = ascii; i < text.size();) {
    char32_t code = 0;
    // The loop advances by whatever DecodeUtf16 consumes, so that count has to be at least one.
    i += DecodeUtf16(text, i, code);
    AppendUtf8(out, code);
  }
  return out;
}

std::string ToUtf8(BSTR text) { return ToUtf8(View(text)); }

BSTR AllocBstr(std::u16string_view utf16) {
  // Checked before the cast below, which would otherwise cut a size above 32 bits down to a small
  // length.
  if (utf16.size() > 0x7FFFFFF0u / sizeof(OLECHAR)) throw std::bad_alloc();
  BSTR b = SysAllocStringLen(utf16.data(), static_cast<uint32_t>(utf16.size()));
  if (!b) throw std::bad_alloc();
  return b;
}

BSTR AllocBstr(std::string_view utf8) { return AllocBstr(std::u16string_view(ToUtf16(utf8))); }

}  // namespace tavinor::automation

using tavinor::automation::ToUtf8;

extern "C" {

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
  if (length > 0x7FFFFFF0u / sizeof(OLECHAR)) return nullptr;
  const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
  // Count, characters and terminator share one block: length 3 takes 4 + 6 + 2 = 12 bytes. The
  // length limit keeps the byte count within 32 bits.
  char* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  const uint32_t byte_length = static_cast<uint32_t>(bytes);
  std::memcpy(block, &byte_length, sizeof byte_length);
  BSTR chars = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
  if (text) {
    std::memcpy(chars, text, bytes);
  } else {
    std::memset(chars, 0, bytes);
  }
  // The terminator lies outside the stored count, so the characters also read as a zero-terminated
  // string.
  chars[length] = 0;
  return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
  if (text) std::free(tavinor::automation::Prefix(text));
}

uint32_t SysStringByteLen(BSTR text) { return text ? *tavinor::automation::Prefix(text) : 0; }

uint32_t SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

// A null pointer gives an empty BSTR, not a null one.
BSTR automation_bstr_from_utf8(const char* text) {
  try {
    return tavinor::automation::AllocBstr(std::string_view(text ? text : ""));
  } catch (...) {
    return nullptr;
  }
}

char* automation_bstr_to_utf8(BSTR text) {
  try {
    const std::string utf8 = ToUtf8(text);
    char* out = static_cast<char*>(std::malloc(utf8.size() + 1));
    if (out) std::memcpy(out, utf8.c_str(), utf8.size() + 1);
    return out;
  } catch (...) {
    return nullptr;
  }
}

void automation_free(void* memory) { std::free(memory); }

}  // extern "C"
