#pragma once
// Conversions between the text forms Rovena meets: UTF-16 in the records (as
// the automation strings carry them), UTF-8 for the log and the XML, and
// Windows-1252 for everything stored on disk.

#include <string>
#include <string_view>

namespace tavinor::return_data {

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Malformed sequences become U+FFFD, one per bad byte.
std::u16string FromUtf8(std::string_view text);

// Characters that Windows-1252 lacks become "?" (a surrogate pair gives one "?").
std::string ToWindows1252(std::u16string_view text);
std::u16string FromWindows1252(std::string_view bytes);
std::string Utf8ToWindows1252(std::string_view text);

}  // namespace tavinor::return_data
