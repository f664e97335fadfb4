#pragma once
// Single-byte Windows code pages: the Unicode code point of each byte.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavinor::pdfhelp {

enum class CodePage { Windows1252, Windows1250 };

// The code point of byte b; 0 for the positions the code page leaves undefined.
uint16_t ToUnicode(CodePage page, uint8_t b);

}  // namespace tavinor::pdfhelp
