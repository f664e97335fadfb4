/*
 * Builds the body of a PDF literal string one byte at a time, escaping as it goes. Every input
 * byte's value is marked in seen before it is translated.
 */
#include "pdfhelp/text/pdf_string.h"

namespace tavinor::pdfhelp {

std::string MakePdfString(std::string_view text, std::string_view lineBreak, std::bitset<256>& seen) {
  std::string out;
  // Twice the input length covers the longest escape, which is two bytes. Only a lineBreak longer
  // than two bytes can grow the string past this.
  out.reserve(text.size() * 2);
  for (const char c : text) {
    seen.set(static_cast<unsigned char>(c));
    switch (c) {
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        // With a lineBreak, LF is dropped and only CR emits it. For example, "a\r\nb" with
        // lineBreak "\n" gives "a\nb".
        if (lineBreak.empty()) out += "\\n";
        break;
      case '\r':
        if (lineBreak.empty()) {
          out += "\\r";
        } else {
          out += lineBreak;
        }
        break;
      case '(':
      case ')':
      case '\\':
        out += '\\';
        out += c;
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace tavinor::pdfhelp
