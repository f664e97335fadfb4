#pragma once
// Corrections of earlier periods. The host passes the collective records and
// per-period employee records of earlier periods in their current state;
// each is compared with the version that went out with the last sent return
// of the preceding period, and every difference becomes a TijdvakCorrectie of
// that period in the same message. When a period's total to pay changed, a
// balance line in the period's own collective return moves the grand total.

#include <cstdint>

#include "return_message/assembly/build_state.h"

namespace tavinor::return_message {

// The last TijdvakCorrectie whose first and last day are those of `huidig`;
// an empty node when there is none.
IXMLTijdvakCorrectieType ZoekTijdvakCorrectie(const BuildState& state,
                                              const TLA_Collectief& huidig);

// The TijdvakCorrectie of the period of `huidig` (matched on its first and
// last day), made at the end of AdministratieveEenheid when there is none: a
// new one logs "[B] Tijdvakcorrectie aangemaakt (...)" and gets the collective
// return of `huidig` with the balance against `opgeslagen`. A found one is
// returned as it is. Throws MessageBuildError "MaakOfZoekTijdvakCorrectie:
// Collectieven van periode %d niet gevonden." when a new one is needed and
// `opgeslagen` (the stored version) is null.
IXMLTijdvakCorrectieType MaakOfZoekTijdvakCorrectie(BuildState& state, const TLA_Collectief& huidig,
                                                    const TLA_Collectief* opgeslagen);

// The balance rule: when the period of `record` now has nieuw_totaal to pay
// where oud_totaal was sent, adds a SaldoCorrectiesVoorgaandTijdvak with the
// difference to the period's collective return, adds it to the grand total
// and appends "DD-MM-YYYY t/m DD-MM-YYYY € n" CR LF to the corrections text.
// Nothing when the totals are equal. Throws MessageBuildError when the
// return has no collective return of its own period to hold the line, or
// when the balance or the grand total leaves the 32-bit range.
void VoegSaldoCorrectieToe(BuildState& state, const TLA_Collectief& record, int32_t nieuw_totaal,
                           int32_t oud_totaal);

// Corrections for every earlier collective record that differs from its
// stored version, or has none (which ends the build with the error above).
// Of several records of one period only the last counts.
void VulTijdvakcorrectiesCollectief(BuildState& state);

// Corrections for every employee's earlier per-period record that differs
// from its stored version or has none: its income relationship in the
// correction of that period, a changed one at the end, a new one before all
// others. Of several records of one period only the last counts. Throws
// MessageBuildError when that period has no collective record in the return.
void VulTijdvakcorrectiesNominaal(BuildState& state);

}  // namespace tavinor::return_message
