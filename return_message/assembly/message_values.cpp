/*
 * Turns record values into element text and picks the record that stands for a period. The period
 * lookups scan the whole list, so a later record of a period wins over an earlier one.
 */
#include "return_message/assembly/message_values.h"

#include <limits>

#include "return_data/records/text_encoding.h"
#include "return_message/nodes/value_formats.h"

namespace tavinor::return_message {

const TLA_Collectief* CollectiefVanPeriode(const TLA_Aangifte& aangifte, int32_t periode) {
  const TLA_Collectief* found = nullptr;
  for (const TLA_Collectief& c : aangifte.Collectieven) {
    // There is no early exit. With records of periods 3, 5 and 3, the third record is the one
    // returned for period 3.
    if (c.PeriodeID == periode) found = &c;
  }
  return found;
}

const TLA_Nominatief* NominatiefVanPeriode(const TLA_Werknemer& werknemer, int32_t periode) {
  const TLA_Nominatief* found = nullptr;
  for (const TLA_Nominatief& n : werknemer.Nominatieven) {
    if (n.PeriodeID == periode) found = &n;
  }
  return found;
}

std::string BedragTekst(Currency amount) { return FormatAmount(amount); }

std::string JaNee(bool value) { return FormatIndicator(value); }

std::string AlleenLetters(std::u16string_view voorl) {
  std::string letters;
  for (char16_t c : voorl) {
    // Lower case is shifted to upper before the range test, so only ASCII letters survive, and
    // accented letters, digits and dots are dropped.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c >= u'A' && c <= u'Z') letters += static_cast<char>(c);
  }
  return letters;
}

uint32_t SofiNrGetal(std::u16string_view sofinr) {
  if (sofinr.empty()) return 0;
  uint64_t value = 0;
  for (char16_t c : sofinr) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
    // The check runs after each digit, so "4294967296" gives 0 instead of wrapping. Leading zeros
    // only add nothing: "012" gives 12.
    if (value > std::numeric_limits<uint32_t>::max()) return 0;
  }
  return static_cast<uint32_t>(value);
}

std::string Utf8(std::u16string_view text) { return return_data::ToUtf8(text); }

}  // namespace tavinor::return_message
