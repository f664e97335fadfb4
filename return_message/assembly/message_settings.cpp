/*
 * Checks the form of a relation number and picks the one each message carries: the value of the
 * environment variable when set, tested by IsRelNr, else the built-in default.
 */
#include "return_message/assembly/message_settings.h"

#include <cstdlib>

#include "return_message/assembly/message_values.h"

namespace tavinor::return_message {

bool IsRelNr(std::string_view text) {
  if (text.size() != 8) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Positions 0 to 2 must be capitals and positions 3 to 7 digits, so "ABC12345" passes while
    // "abc12345" and "ABC1234X" fail.
    const bool ok = i < 3 ? (c >= 'A' && c <= 'Z') : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

std::string RelNr() {
  const char* set = std::getenv("ROVENA_RELNR");
  if (set == nullptr || *set == '\0') return kDefaultRelNr;
  if (!IsRelNr(set)) {
    throw MessageBuildError(std::string("Het relatienummer in ROVENA_RELNR (\"") + set +
                            "\") is ongeldig: verwacht drie hoofdletters en vijf cijfers.");
  }
  return set;
}

}  // namespace tavinor::return_message
