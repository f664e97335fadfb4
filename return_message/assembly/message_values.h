#pragma once
// The small rules the message assembly applies to record values: which record
// stands for a period, and how amounts, indicators, initials and citizen
// service numbers become element text.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "return_data/records/records.h"

namespace tavinor::return_message {

using return_data::TLA_Aangifte;
using return_data::TLA_Collectief;
using return_data::TLA_Nominatief;
using return_data::TLA_Werknemer;
using return_data::Text;

// A return that cannot be made into a message; the text says why in the
// user's language. A build that raises it stores nothing.
class MessageBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The collective record of a period: the last of Collectieven with that
// PeriodeID; nullptr when none has it.
const TLA_Collectief* CollectiefVanPeriode(const TLA_Aangifte& aangifte, int32_t periode);

// The employee's record of a period: the last of Nominatieven with that
// PeriodeID; nullptr when none has it.
const TLA_Nominatief* NominatiefVanPeriode(const TLA_Werknemer& werknemer, int32_t periode);

// An amount as "0.00" text (cents rounded half away from zero, "." whatever
// the locale).
std::string BedragTekst(Currency amount);

// "J" for true, "N" for false.
std::string JaNee(bool value);

// The initials in capitals with every character outside "A" to "Z" removed:
// "j.h.m." gives "JHM", "." gives "".
std::string AlleenLetters(std::u16string_view voorl);

// The citizen service number read as a whole number: decimal digits only,
// at most what 32 bits hold; 0 when it is not such a number (the empty text
// included).
uint32_t SofiNrGetal(std::u16string_view sofinr);

// A record text as UTF-8 element text.
std::string Utf8(std::u16string_view text);

}  // namespace tavinor::return_message
