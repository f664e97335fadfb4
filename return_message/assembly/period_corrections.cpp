/*
 * Builds the TijdvakCorrectie elements of earlier periods. A collective pass and a per-employee
 * pass each compare a record with the version loaded from the store. On a difference, each pass
 * finds or makes the correction of that period through MaakOfZoekTijdvakCorrectie. Corrections are
 * matched on their formatted first and last day, so both passes share one correction per period. A
 * new correction gets its collective return from VulCollectieveAangifte, together with the stored
 * total to pay. VoegSaldoCorrectieToe adds balance lines and moves BuildState's grand total and
 * corrections text, and it refuses to run once totaal_geschreven is set.
 */
#include "return_message/assembly/period_corrections.h"

#include <limits>
#include <stdexcept>

#include "return_data/records/date_text.h"
#include "return_data/records/diagnostic_log.h"
#include "return_data/records/text_encoding.h"
#include "return_data/store/store.h"
#include "return_message/assembly/element_fill.h"
#include "return_message/nodes/value_formats.h"

namespace tavinor::return_message {
namespace {

using return_data::WriteLog;

// Inside DatAanvTv, DatEindTv and the collective return: the place of an
// income relationship before all others.
constexpr int32_t kEersteInkomstenverhouding = 3;

// Applied to the 64-bit sums so that an out-of-range balance or total is caught before the
// narrowing casts.
bool InInt32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() &&
         value <= std::numeric_limits<int32_t>::max();
}

// Joins the record's first and last day with " t/m ". This is the form used in the error texts and
// in each line of the corrections text.
std::string Periode(const TLA_Collectief& record) {
  return return_data::FormatDayMonthYear(record.DatAanvTv, "-") + " t/m " +
         return_data::FormatDayMonthYear(record.DatEindTv, "-");
}

}  // namespace

IXMLTijdvakCorrectieType ZoekTijdvakCorrectie(const BuildState& state,
                                              const TLA_Collectief& huidig) {
  // Dates are compared as text in the message date format, which is the same form
  // MaakOfZoekTijdvakCorrectie writes. A correction made earlier in this build is therefore found
  // again.
  const std::string aanv = FormatDate(huidig.DatAanvTv);
  const std::string eind = FormatDate(huidig.DatEindTv);
  IXMLTijdvakCorrectieType found;
  // A default-built node stays empty when nothing matches. The loop runs through all corrections,
  // so the last match wins.
  for (const IXMLTijdvakCorrectieType correctie :
       state.root.AdministratieveEenheid().TijdvakCorrectie()) {
    if (correctie.ChildText("DatAanvTv") == aanv && correctie.ChildText("DatEindTv") == eind) {
      found = correctie;
    }
  }
  return found;
}

IXMLTijdvakCorrectieType MaakOfZoekTijdvakCorrectie(BuildState& state, const TLA_Collectief& huidig,
                                                    const TLA_Collectief* opgeslagen) {
  // A found correction is returned before `opgeslagen` is looked at, so a null stored record does
  // no harm here.
  if (const IXMLTijdvakCorrectieType found = ZoekTijdvakCorrectie(state, huidig); !found.IsEmpty()) {
    return found;
  }
  const std::string aanv = FormatDate(huidig.DatAanvTv);
  const std::string eind = FormatDate(huidig.DatEindTv);
  // Add appends at the end of AdministratieveEenheid's children, after what the earlier steps of
  // the build wrote there.
  const IXMLTijdvakCorrectieType correctie =
      state.root.AdministratieveEenheid().TijdvakCorrectie().Add();
  correctie.SetChildText("DatAanvTv", aanv);
  correctie.SetChildText("DatEindTv", eind);
  WriteLog("[B] Tijdvakcorrectie aangemaakt (" + aanv + " t/m " + eind + ")");
  // The element and its dates are written before this check. A throw abandons the whole build,
  // which then stores nothing.
  if (opgeslagen == nullptr) {
    throw MessageBuildError("MaakOfZoekTijdvakCorrectie: Collectieven van periode " +
                            std::to_string(huidig.PeriodeID) + " niet gevonden.");
  }
  // The stored TotTeBet is the total that went out before for this period, and the balance is
  // taken against it.
  VulCollectieveAangifte(correctie.CollectieveAangifte(), huidig, state, opgeslagen->TotTeBet);
  return correctie;
}

void VoegSaldoCorrectieToe(BuildState& state, const TLA_Collectief& record, int32_t nieuw_totaal,
                           int32_t oud_totaal) {
  // Equal totals add no line and leave the grand total and the text unchanged.
  if (nieuw_totaal == oud_totaal) return;
  // The difference is widened to 64 bits. With nieuw_totaal 2000000000 and oud_totaal -2000000000,
  // the balance 4000000000 does not fit 32 bits and is rejected below.
  const int64_t saldo = int64_t{nieuw_totaal} - oud_totaal;
  if (state.tijdvak_collectief.IsEmpty()) {
    // Without the period's own collective return the balance has no place,
    // and a grand total without it would be wrong.
    throw MessageBuildError("De correctie over " + Periode(record) +
                            " verandert het te betalen bedrag met " + std::to_string(saldo) +
                            " euro, maar de aangifte heeft geen collectieve gegevens van periode " +
                            std::to_string(state.aangifte.PeriodeID) +
                            " om dat saldo in op te nemen.");
  }
  // Once TotGen is written, a later balance would change totaal_generaal without reaching the
  // message. This is a call-order error, hence a logic_error and not a user message.
  if (state.totaal_geschreven) {
    throw std::logic_error("saldocorrectie na het schrijven van het totaal generaal");
  }
  // For example, a grand total of 1500 and a balance of -200 give 1300.
  const int64_t totaal = int64_t{state.totaal_generaal} + saldo;
  if (!InInt32(saldo) || !InInt32(totaal)) {
    throw MessageBuildError("Het saldo van de correctie over " + Periode(record) +
                            " of het totaal generaal is te groot voor het bericht.");
  }

  const IXMLSaldoCorrectiesVoorgaandTijdvak regel =
      state.tijdvak_collectief.SaldoCorrectiesVoorgaandTijdvak().Add();
  regel.SetDatAanvTv(record.DatAanvTv);
  regel.SetDatEindTv(record.DatEindTv);
  regel.SetSaldo(static_cast<int32_t>(saldo));
  state.totaal_generaal = static_cast<int32_t>(totaal);
  state.correcties += return_data::FromUtf8(Periode(record) + " \u20ac " + std::to_string(saldo) + "\r\n");
}

void VulTijdvakcorrectiesCollectief(BuildState& state) {
  const TLA_Aangifte& aangifte = state.aangifte;
  for (const TLA_Collectief& record : aangifte.Collectieven) {
    // Only periods before the return's own are handled here. The return's own period goes into the
    // period return.
    if (record.PeriodeID >= aangifte.PeriodeID) continue;
    // Skips earlier records of the same period, so only the one CollectiefVanPeriode picks is
    // compared and corrected.
    if (CollectiefVanPeriode(aangifte, record.PeriodeID) != &record) continue;

    const std::unique_ptr<TLA_Collectief> opgeslagen =
        aangifte.Store().LoadCollectief(aangifte.PeriodeID, record.PeriodeID, aangifte.LhNr);
    // CompareWith also takes a null pointer. The record counts as unchanged only when a stored
    // version exists and compares equal.
    const bool gelijk = record.CompareWith(opgeslagen.get());
    if (opgeslagen != nullptr && gelijk) continue;
    if (opgeslagen == nullptr) WriteLog("Correctie collectief vanwege oude periode = nil");
    if (!gelijk) WriteLog("Correctie collectief vanwege ongelijke periode");
    // Without a stored version this throws, unless a record with the same first and last day
    // already made the correction. The returned node is not needed, because it is already in the
    // document.
    MaakOfZoekTijdvakCorrectie(state, record, opgeslagen.get());
  }
}

void VulTijdvakcorrectiesNominaal(BuildState& state) {
  const TLA_Aangifte& aangifte = state.aangifte;
  for (const TLA_Werknemer& werknemer : aangifte.Werknemers) {
    for (const TLA_Nominatief& record : werknemer.Nominatieven) {
      if (record.PeriodeID >= aangifte.PeriodeID) continue;
      // As in the collective pass, only the last record of each period is compared.
      if (NominatiefVanPeriode(werknemer, record.PeriodeID) != &record) continue;

      const std::unique_ptr<TLA_Nominatief> opgeslagen = aangifte.Store().LoadNominatief(
          aangifte.PeriodeID, record.PeriodeID, werknemer.SofiNr, aangifte.LhNr);
      const bool gelijk = record.CompareWith(opgeslagen.get());  // logs, also without one
      if (opgeslagen != nullptr && gelijk) continue;
      // This line is logged both for a changed record and for one with no stored version.
      WriteLog("Correctie nominatieven vanwege ongelijke periode");

      const TLA_Collectief* huidig = CollectiefVanPeriode(aangifte, record.PeriodeID);
      if (huidig == nullptr) {
        // The correction needs the period's dates and collective return.
        throw MessageBuildError("De loongegevens van periode " + std::to_string(record.PeriodeID) +
                                " van werknemer met sofinummer " + Utf8(werknemer.SofiNr) +
                                " zijn nieuw of gewijzigd, maar de aangifte heeft geen "
                                "collectieve gegevens van die periode.");
      }
      // The stored collective record matters only to a correction yet to be
      // made; restoring it for every changed employee would cost a lookup each.
      IXMLTijdvakCorrectieType correctie = ZoekTijdvakCorrectie(state, *huidig);
      // When the collective pass already made this period's correction, it is reused, and the
      // stored collective record is never loaded.
      if (correctie.IsEmpty()) {
        const std::unique_ptr<TLA_Collectief> opgeslagen_collectief =
            aangifte.Store().LoadCollectief(aangifte.PeriodeID, record.PeriodeID, aangifte.LhNr);
        correctie = MaakOfZoekTijdvakCorrectie(state, *huidig, opgeslagen_collectief.get());
      }

      const IXMLInkomstenverhoudingInitieelTypeList lijst = correctie.InkomstenverhoudingInitieel();
      // A stored version means a changed relationship, which is appended. None means a new one,
      // which is inserted at kEersteInkomstenverhouding. New relationships therefore come before
      // the changed ones.
      const IXMLInkomstenverhoudingInitieelType iv =
          opgeslagen != nullptr ? lijst.Add() : lijst.Insert(kEersteInkomstenverhouding);
      // The first day comes from the current collective record of the period, which is the one the
      // correction was matched on.
      VulWerknemer(iv, werknemer, &record, huidig->DatAanvTv);
    }
  }
}

}  // namespace tavinor::return_message
