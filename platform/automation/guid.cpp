// Run-time GUID parsing and printing; compile-time literals are in
// interfaces.h.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/automation/interfaces.h"

namespace tavinor::automation {
namespace {

// Digits map by subtracting '0' and letters are lowered first, so 'B' and 'b' both give 11.
// Anything else leaves value untouched and returns false.
bool HexValue(char c, uint32_t& value) {
  if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  value = static_cast<uint32_t>(c <= '9' ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10));
  return true;
}

// Reads count digits starting at from, most significant first, so "0A" gives 10. The caller
// guarantees the range lies inside text.
bool HexRun(std::string_view text, size_t from, size_t count, uint32_t& value) {
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t digit = 0;
    if (!HexValue(text[from + i], digit)) return false;
    value = value * 16 + digit;
  }
  return true;
}

}  // namespace

bool ParseGuid(std::string_view text, GUID& guid) {
  // Only a 38-character string has its braces checked and stripped. Any other length must already
  // be the bare 36-character form.
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return false;
    text = text.substr(1, 36);
  }
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    return false;
  }
  GUID parsed{};
  uint32_t value = 0;
  if (!HexRun(text, 0, 8, parsed.Data1)) return false;
  if (!HexRun(text, 9, 4, value)) return false;
  parsed.Data2 = static_cast<uint16_t>(value);
  if (!HexRun(text, 14, 4, value)) return false;
  parsed.Data3 = static_cast<uint16_t>(value);
  for (size_t i = 0; i < 8; ++i) {
    // The first two bytes of Data4 sit at 19 and 21, before the dash at 23. The remaining six
    // start at 24, so i = 2 reads 24 and i = 7 reads 34.
    const size_t at = i < 2 ? 19 + 2 * i : 24 + 2 * (i - 2);
    if (!HexRun(text, at, 2, value)) return false;
    parsed.Data4[i] = static_cast<uint8_t>(value);
  }
  guid = parsed;
  return true;
}

std::string FormatGuid(const GUID& g) {
  char buffer[40];
  // The output is 38 characters plus the terminator, which fits the 40-byte buffer.
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buffer;
}

}  // namespace tavinor::automation

extern "C" {

HRESULT automation_guid_parse(const char* text, GUID* guid) {
  if (!text || !guid) return E_POINTER;
  // Malformed text gives CO_E_CLASSSTRING, the status CreateObject uses for a bad class string.
  return tavinor::automation::ParseGuid(text, *guid) ? S_OK : CO_E_CLASSSTRING;
}

void automation_guid_format(const GUID* guid, char* buffer) {
  const std::string text = tavinor::automation::FormatGuid(*guid);
  // Copies 39 bytes including the terminator, so buffer must hold at least that many, and guid
  // must not be null.
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

}  // extern "C"
