#pragma once
// The body of a PDF literal string: escapes and line-break handling.

#include <bitset>
#include <string>
#include <string_view>

namespace tavinor::pdfhelp {

// Escapes text for a PDF literal string (without the parentheses). A carriage
// return becomes lineBreak and a line feed nothing, unless lineBreak is empty:
// then both are written as \r and \n. Every byte seen is set in `seen`.
// Empty text gives an empty string.
std::string MakePdfString(std::string_view text, std::string_view lineBreak, std::bitset<256>& seen);

}  // namespace tavinor::pdfhelp
