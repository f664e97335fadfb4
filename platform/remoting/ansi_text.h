#pragma once
// Windows-1252 ("ANSI") text, the 8-bit code page of stored texts, archive
// comments and the helpdesk service's AnsiString values.

#include <string>
#include <string_view>

namespace tavinor::remoting {

// UTF-8 to Windows-1252. Characters without a Windows-1252 form become '?';
// invalid UTF-8 bytes are taken as Windows-1252 bytes as they stand.
std::string Utf8ToWindows1252(std::string_view utf8);

// Windows-1252 to UTF-8 is Windows1252ToUtf8 of platform/values/text.h.

// Text of unknown 8-bit encoding: taken as UTF-8 when valid, else as Windows-1252.
std::string LenientToUtf8(std::string_view bytes);

// A text the server sent, fit to show the user: decoded as LenientToUtf8,
// line breaks and tabs as spaces, every other control character (terminal
// escapes among them) dropped, and cut after `max_characters` with "…".
std::string ServerTextForDisplay(std::string_view bytes, size_t max_characters = 300);

}  // namespace tavinor::remoting
