#include "platform/automation/text.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/values/utf8.h"

namespace tavinor::automation {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from UTF-8 at text[i]; advances i. Malformed sequences,
// overlong forms, surrogates and values past U+10FFFF give U+FFFD and skip
// one byte.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (i + static_cast<size_t>(length) > text.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + static_cast<size_t>(k));
    if ((next & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<size_t>(length);
  return code;
}

// The 32-bit byte count sits just before the characters.
uint32_t* Prefix(BSTR text) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

}  // namespace

std::u16string ToUtf16(std::string_view utf8) {
  // The usual text is ASCII: its leading run is widened in one loop.
  size_t ascii = 0;
  while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
  std::u16string out(ascii, u'\0');
  for (size_t k = 0; k < ascii; ++k) out[k] = static_cast<char16_t>(utf8[k]);
  if (ascii == utf8.size()) return out;
  out.reserve(utf8.size());
  for (size_t i = ascii; i < utf8.size();) {
    const char32_t code = DecodeUtf8(utf8, i);
    if (code >= 0x10000) {
      const char32_t v = code - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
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
  for (size_t i = ascii; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                          (static_cast<char32_t>(text[i + 1]) - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::string ToUtf8(BSTR text) { return ToUtf8(View(text)); }

BSTR AllocBstr(std::u16string_view utf16) {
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
