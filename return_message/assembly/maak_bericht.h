#pragma once
// MaakBericht: turns a filled return into the text of its loonaangifte
// message, stores the return with that text, and hands the text back. This is
// what the automation server's Xml property runs on every read.

#include <cstdint>
#include <string>
#include <string_view>

#include "return_message/assembly/build_state.h"

namespace tavinor::return_message {

// Builds the message of the return in nine steps (logged through WriteLog):
// the header and the period return, the collective corrections, the grand
// total into TotGen, the nominative corrections, the text, then the save
// through aangifte.Store().SaveAangifte as a new unsent return. On success
// sets aangifte.TotaalGeneraal, aangifte.Correcties (one line per balance
// line, "" without) and aangifte.BerichtID (the new stored id), and returns
// the text. On any failure it throws (MessageBuildError, MessageValueError,
// the store's errors, std::logic_error for a return without a store), stores
// nothing, and leaves those three outputs as they were.
Text MaakBericht(TLA_Aangifte& aangifte);

// The header and the period return: the root's attributes, Bericht,
// AdministratieveEenheid, and, when the return has a collective record of its
// own period, TijdvakAangifte with every employee of the return. Without that
// record the period return is left out, and a per-period record of an
// employee for the period then raises MessageBuildError (its amounts would
// otherwise silently go missing).
void VulTijdvak(BuildState& state);

// The message identifier: the first nine characters of LhNr (all of it when
// shorter), "/" and the sequence number.
std::string IdBer(std::u16string_view LhNr, std::u16string_view volgnummer);

// The moment of making the message: the local date and time of the platform
// clock, to the millisecond.
Date DatTdAanm();

// Removes every " xmlns=\"\"" from the text, in any letter case.
void VerwijderLegeNamespaces(std::string& xml);

}  // namespace tavinor::return_message
