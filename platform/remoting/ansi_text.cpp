#include "platform/remoting/ansi_text.h"

#include "platform/values/text.h"

namespace tavinor::remoting {

std::string Utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(utf8, pos, cp);
    if (len == 0) {
      out += utf8[pos++];
      continue;
    }
    const int byte = CodePointToWindows1252(cp);
    out += byte < 0 ? '?' : static_cast<char>(byte);
    pos += len;
  }
  return out;
}

std::string LenientToUtf8(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

}  // namespace tavinor::remoting

namespace tavinor::remoting {

std::string ServerTextForDisplay(std::string_view bytes, size_t max_characters) {
  const std::string text = LenientToUtf8(bytes);
  std::string out;
  size_t characters = 0;
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    const size_t len = DecodeUtf8(text, pos, cp);  // valid: LenientToUtf8 made it so
    pos += len;
    // Line breaks and tabs read as spaces; other C0 and C1 controls and DEL
    // (terminal escapes among them) are dropped.
    if (cp == '\r' || cp == '\n' || cp == '\t') cp = ' ';
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) continue;
    if (characters == max_characters) {
      out += "\xE2\x80\xA6";  // "…"
      break;
    }
    AppendUtf8(out, cp);
    ++characters;
  }
  return out;
}

}  // namespace tavinor::remoting
