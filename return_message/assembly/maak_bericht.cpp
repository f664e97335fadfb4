/*
 * Builds the return message for one TLA_Aangifte, stores it, and records the outcome on the
 * return. BouwBericht works on one BuildState: it fills the period, then the collective
 * corrections, writes TotGen, and then adds the nominal corrections. The order matters because
 * balance lines move totaal_generaal until TotGen is written. The finished XML has its empty
 * default-namespace declarations removed, is converted to Text and saved; only then are the total,
 * the corrections and the new message id set on the return.
 */
#include "return_message/assembly/maak_bericht.h"

#include "platform/clock/clock.h"
#include "return_data/records/diagnostic_log.h"
#include "return_data/records/text_encoding.h"
#include "return_data/store/store.h"
#include "return_message/assembly/element_fill.h"
#include "return_message/assembly/message_settings.h"
#include "return_message/assembly/period_corrections.h"
#include "platform/values/text.h"

namespace tavinor::return_message {
namespace {

using return_data::WriteLog;

// The first `count` characters; a surrogate pair counts as one.
std::u16string_view FirstCharacters(std::u16string_view text, size_t count) {
  size_t end = 0;
  for (size_t n = 0; n < count && end < text.size(); ++n) {
    // A high surrogate with a unit after it advances two units, so a pair counts once toward
    // count; a high surrogate at the very end advances one.
    end += IsHighSurrogate(text[end]) && end + 1 < text.size() ? 2 : 1;
  }
  return text.substr(0, end);
}

}  // namespace

std::string IdBer(std::u16string_view LhNr, std::u16string_view volgnummer) {
  // For a payroll number of twelve characters and volgnummer "7", the id is the first nine
  // characters, a slash, and "7".
  return Utf8(FirstCharacters(LhNr, 9)) + "/" + Utf8(volgnummer);
}

Date DatTdAanm() {
  const clock::LocalTime t = clock::NowLocal();
  return EncodeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

void VerwijderLegeNamespaces(std::string& xml) {
  static constexpr std::string_view kLeeg = " xmlns=\"\"";
  const auto matches_at = [&xml](size_t at) {
    if (at + kLeeg.size() > xml.size()) return false;
    for (size_t k = 0; k < kLeeg.size(); ++k) {
      if (AsciiLower(xml[at + k]) != kLeeg[k]) return false;
    }
    return true;
  };
  // Finds the first occurrence before moving anything: a message as this
  // system writes it has none, and then the text is only read. The search
  // looks for the rare tail `=""` rather than for every blank of the
  // indentation; the part before it is checked in place.
  static constexpr std::string_view kStaart = "=\"\"";
  constexpr size_t kVoorStaart = kLeeg.size() - kStaart.size();
  size_t in = std::string::npos;
  // Starting the search at 6 keeps tail - kVoorStaart from going below zero, because the six
  // characters " xmlns" must come before a match of ="".
  for (size_t tail = xml.find(kStaart, kVoorStaart); tail != std::string::npos;
       tail = xml.find(kStaart, tail + 1)) {
    if (matches_at(tail - kVoorStaart)) {
      in = tail - kVoorStaart;
      break;
    }
  }
  if (in == std::string::npos) return;
  // Copies forward in place. out never passes in, so each character is read before it can be
  // overwritten. Example: <a xmlns="">x</a> becomes <a>x</a>.
  size_t out = in;
  while (in < xml.size()) {
    if (xml[in] == ' ' && matches_at(in)) {
      in += kLeeg.size();
    } else {
      xml[out++] = xml[in++];
    }
  }
  xml.resize(out);
}

void VulTijdvak(BuildState& state) {
  const TLA_Aangifte& aangifte = state.aangifte;
  state.root.SetAttribute("xmlns", kLoonaangifteNamespace);
  state.root.SetVersion("1.0");

  const IXMLBerichtType bericht = state.root.Bericht();
  bericht.SetIdBer(IdBer(aangifte.LhNr, aangifte.Store().NextVolgnummer(aangifte.LhNr)));
  bericht.SetDatTdAanm(DatTdAanm());
  if (!aangifte.Contactpersoon.empty()) bericht.SetContPers(Utf8(aangifte.Contactpersoon));
  if (!aangifte.Telefoonnummer.empty()) bericht.SetTelNr(Utf8(aangifte.Telefoonnummer));
  bericht.SetRelNr(RelNr());
  bericht.SetGebrSwPakket(kGebrSwPakket);

  const IXMLAdministratieveEenheid eenheid = state.root.AdministratieveEenheid();
  eenheid.SetLhNr(Utf8(aangifte.LhNr));
  eenheid.SetNmIP(Utf8(aangifte.NmIP));

  const TLA_Collectief* collectief = CollectiefVanPeriode(aangifte, aangifte.PeriodeID);
  // Without a collective record of the period, the message has no TijdvakAangifte at all. That is
  // allowed only when no employee has a per-period record of that period either; otherwise the
  // build stops.
  if (collectief == nullptr) {
    for (const TLA_Werknemer& werknemer : aangifte.Werknemers) {
      if (NominatiefVanPeriode(werknemer, aangifte.PeriodeID) != nullptr) {
        throw MessageBuildError("De aangifte heeft geen collectieve gegevens van periode " +
                                std::to_string(aangifte.PeriodeID) +
                                ", maar wel loongegevens van die periode (werknemer met "
                                "sofinummer " +
                                Utf8(werknemer.SofiNr) + ").");
      }
    }
    return;
  }

  const IXMLTijdvakAangifteType tijdvak = eenheid.TijdvakAangifte();
  tijdvak.SetDatAanvTv(collectief->DatAanvTv);
  tijdvak.SetDatEindTv(collectief->DatEindTv);
  const IXMLVolledigeAangifte volledig = tijdvak.VolledigeAangifte();
  state.tijdvak_collectief = volledig.CollectieveAangifte();
  VulCollectieveAangifte(state.tijdvak_collectief, *collectief, state, std::nullopt);
  state.totaal_generaal = collectief->TotTeBet;

  const IXMLInkomstenverhoudingInitieelTypeList verhoudingen = volledig.InkomstenverhoudingInitieel();
  // Every employee gets an income relationship, with or without a per-period record. The period
  // starts on the collective record's DatAanvTv.
  for (const TLA_Werknemer& werknemer : aangifte.Werknemers) {
    VulWerknemer(verhoudingen.Add(), werknemer, NominatiefVanPeriode(werknemer, aangifte.PeriodeID),
                 collectief->DatAanvTv);
  }
}

namespace {

// What a build leaves once its document is gone.
struct Gebouwd {
  std::string xml;
  int32_t totaal_generaal = 0;
  Text correcties;
};

// Steps 2 to 7: the document exists only here, so its memory is free again
// before the text is converted and stored.
Gebouwd BouwBericht(const TLA_Aangifte& aangifte) {
  BuildState state(aangifte);

  WriteLog("* Vul tijdvak");
  VulTijdvak(state);

  WriteLog("* Vul tijdvakcorrecties (collectief)");
  state.correcties.clear();
  VulTijdvakcorrectiesCollectief(state);

  // TotGen goes only into the period's own collective, after the collective corrections have moved
  // the total. totaal_geschreven then marks that later balance lines no longer count.
  if (!state.tijdvak_collectief.IsEmpty()) state.tijdvak_collectief.SetTotGen(state.totaal_generaal);
  state.totaal_geschreven = true;

  WriteLog("* Vul tijdvakcorrecties (nominaal)");
  VulTijdvakcorrectiesNominaal(state);

  Gebouwd gebouwd{state.document.Xml(), state.totaal_generaal, std::move(state.correcties)};
  VerwijderLegeNamespaces(gebouwd.xml);
  return gebouwd;
}

}  // namespace

Text MaakBericht(TLA_Aangifte& aangifte) {
  WriteLog("-- Start aanmaken bericht --");
  Gebouwd gebouwd = BouwBericht(aangifte);
  WriteLog("-- Eind aanmaken bericht (totaal generaal: " +
           std::to_string(gebouwd.totaal_generaal) + ") --");

  Text text = return_data::FromUtf8(gebouwd.xml);
  // Swapping with an empty string releases the UTF-8 copy before the store is written.
  std::string().swap(gebouwd.xml);
  // The return's fields change only after SaveAangifte returns, so a failed save leaves them as
  // they were.
  const int32_t id = aangifte.Store().SaveAangifte(aangifte, text);
  aangifte.TotaalGeneraal = gebouwd.totaal_generaal;
  aangifte.Correcties = std::move(gebouwd.correcties);
  aangifte.BerichtID = id;
  return text;
}

}  // namespace tavinor::return_message
