#pragma once
// The fixed values every message carries about the software that made it.

#include <string>
#include <string_view>

namespace tavinor::return_message {

// The software package name written as GebrSwPakket.
inline constexpr const char* kGebrSwPakket = "QuarelTavinor2011";

// The relation number of the software's maker at the tax authority, used
// when no other is set.
inline constexpr const char* kDefaultRelNr = "QRL00001";

// The relation number written as RelNr: the environment variable ROVENA_RELNR
// when it is set and not empty, else kDefaultRelNr. Read on every call, so a
// host may change it between messages. Throws MessageBuildError when the set
// value is not three capitals "A" to "Z" followed by five digits: a wrong
// relation number must not go out silently.
std::string RelNr();

// Whether the text has the form of a relation number (three capitals, five
// digits). False for the empty text.
bool IsRelNr(std::string_view text);

}  // namespace tavinor::return_message
