#include "calc/engine/zorb_lb.h"

#include <cmath>
#include <exception>
#include <map>
#include <stdexcept>
#include <utility>

#include "calc/engine/messages.h"
#include "calc/routines/dates.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/minimum_wage.h"
#include "calc/routines/rounding.h"
#include "calc/routines/special_tariff.h"
#include "calc/years/year_rules.h"
#include "platform/crashreport/crash_report.h"
#include "platform/ui/message_service.h"

namespace tavinor::calc {
namespace {

constexpr int kEersteJaar = 2003;
constexpr int kLaatsteJaar = 2012;
// Rounds of the stabilising loop of a pass.
constexpr int kMaxRondes = 50;
// Sweeps over the relative components within one round. A premium that
// reads itself at p % closes in on its value by a factor p a sweep: at 99 %
// on a monthly wage it settles to the cent within some 1,400 sweeps.
constexpr int kMaxSweeps = 5000;

void ToonFout(std::string_view text, ui::Icon icon = ui::Icon::Error) {
  ui::Show(std::string(kEngineCaption), std::string(text), icon, ui::Buttons::Ok);
}

}  // namespace

TZorbLb::TZorbLb() : lVCColl(this), lRCColl(this, true) {}

TZorbLb::~TZorbLb() = default;

// --- Components ------------------------------------------------------------------

void TZorbLb::SetFactoren(TLoonComponent& component, double svw, double lb, double netto, double wg) {
  component.LoonSvwFactor = svw;
  component.LoonLbFactor = lb;
  component.NettoloonFactor = netto;
  component.WgLastenFactor = wg;
}

TVastComponent& TZorbLb::AddVasteComponent() { return lVCColl.Add(); }

TRelatiefComponent& TZorbLb::AddRelatieveComponent() { return lRCColl.Add(); }

TRelatiefComponent& TZorbLb::AddRelatieveComponentMetFactoren(double SvwFactor, double LbFactor,
                                                              double NettoFactor, double WgLastenfactor) {
  TRelatiefComponent& component = lRCColl.Add();
  SetFactoren(component, SvwFactor, LbFactor, NettoFactor, WgLastenfactor);
  return component;
}

bool TZorbLb::ExistComponent(int Id, int Groep) const {
  return lVCColl.Find(Id, Groep) != nullptr || lRCColl.Find(Id, Groep) != nullptr;
}

// --- Look-ups --------------------------------------------------------------------

double TZorbLb::BepaalWaardeVanId(int Id, int Groep, int voorwat) const {
  if (const TVastComponent* vast = lVCColl.Find(Id, Groep)) {
    return voorwat == -1 ? vast->BrutoWaarde() : vast->slnwWaarde(voorwat);
  }
  if (const TRelatiefComponent* rel = lRCColl.Find(Id, Groep)) {
    return voorwat == -1 ? rel->Premie() : rel->slnwWaarde(voorwat);
  }
  return 0;
}

double TZorbLb::BepaalGrondslagVanId(int Id, int Groep, bool inclCumulatief) const {
  const TRelatiefComponent* rel = lRCColl.Find(Id, Groep);
  if (rel == nullptr) return 0;
  return rel->Grondslag() + (inclCumulatief ? rel->CumulGrondslag : 0);
}

double TZorbLb::Brutoloon() const {
  double sum = 0;
  for (const TVastComponent& v : lVCColl) {
    if (v.LoonSvwFactor == 1 && v.LoonLbFactor == 1 && v.WgLastenFactor == 1 &&
        (v.NettoloonFactor == 1 || v.NettoloonFactor == 0)) {
      sum += v.BrutoWaarde();
    }
  }
  return sum;
}

Currency TZorbLb::EhSpaarloon() const {
  Currency sum;
  for (const TVastComponent& v : lVCColl) {
    if (v.ByzComponent == special_code::kSavingsWage || v.ByzComponent == special_code::kProfitSharing) {
      sum += v.Eindheffing();
    }
  }
  return sum;
}

double TZorbLb::TotaalSpaarloon() const {
  double sum = 0;
  for (const TVastComponent& v : lVCColl) {
    if (v.ByzComponent == special_code::kSavingsWage) sum += v.Waarde;
    if (v.ByzComponent == special_code::kProfitSharing) sum += RoundToCentsHalfAwayFromZero(v.Waarde / 2);
  }
  return sum;
}

double TZorbLb::TotaalSlnw(int slnw) const {
  double sum = lVCColl.TotaalSlnwWaarde(slnw) + lRCColl.TotaalSlnwWaarde(slnw, false);
  if (slnw == kSlnwNettoloon) sum -= lLbNormaal + lLbByz;
  if (slnw == kSlnwWglasten) {
    sum += lEindheffingen;
    sum -= lAfdracht.AfLaagWaarde + lAfdracht.AfWerkWaarde + lAfdracht.AfSchoolWaarde + lAfKinderWaarde +
           AfOverig + lAfdrachtZeevaartWaarde;
  }
  return sum;
}

Currency TZorbLb::Afdrachtverminderingen() const {
  // The joint maximum (AfSamenloop) is a limit, not a reduction: it is not added.
  Currency sum;
  for (double amount : {lAfdracht.AfLaagWaarde, lAfdrachtZeevaartWaarde, lAfKinderWaarde,
                        lAfdracht.AfSchoolWaarde, lAfdracht.AfWerkWaarde, AfOverig}) {
    sum += Currency::FromDouble(amount);
  }
  return sum;
}

// --- Properties ---------------------------------------------------------------------

void TZorbLb::SetEinddatum(Date value) {
  const int jaar = YearOf(value);
  if (jaar > kLaatsteJaar) {
    ToonFout(EinddatumBuitenBereikTekst(true, kLaatsteJaar));
    lEinddatum = EncodeDate(kLaatsteJaar, 12, 31);
  } else if (jaar < kEersteJaar) {
    ToonFout(EinddatumBuitenBereikTekst(false, kEersteJaar));
    lEinddatum = EncodeDate(kEersteJaar, 1, 1);
  } else {
    lEinddatum = value;
  }
}

// --- Preparation ---------------------------------------------------------------------

void TZorbLb::BepaalLeeftijdEnJaar() {
  lLeeftijd = BepaalLeeftijd(lEinddatum, GeboorteDatum);
  lJaar = YearOf(lEinddatum);
}

void TZorbLb::BepaalTijdfactoren() {
  const auto& jaarobject = JaarRekenobject();
  lTijdfactor = jaarobject.BerekenTijdFactor(Tijdvak, Vakantiebonnen, lJaar, false);
  lTijdfactor261 = jaarobject.BerekenTijdFactor261(Tijdvak, Vakantiebonnen, lJaar, false);
  lTijdFactorExact = jaarobject.BerekenTijdFactor(Tijdvak, Vakantiebonnen, lJaar, true);
  lTijdFactorZonderVakbon = jaarobject.BerekenTijdFactor(Tijdvak, 0, lJaar, false);
}

void TZorbLb::PercentagesBerekenen() {
  try {
    BepaalLeeftijdEnJaar();
    BepaalTijdfactoren();
    lPercentagesBerekend = true;

    const Currency jaarloon = Currency::FromDouble(Jaarloon);
    double pct = 0;
    if (Salarysplit > Currency()) {
      // The foreign share pays premiums only (rule 1), the rest everything (rule 0).
      double p1 = 0;
      double p0 = 0;
      BepaalByzTar(Tariefgroep, Tabelkleur, 1, false, p1, AnoniemJn, GeboorteDatum, lEinddatum, jaarloon);
      BepaalByzTar(Tariefgroep, Tabelkleur, 0, false, p0, AnoniemJn, GeboorteDatum, lEinddatum, jaarloon);
      const double split = Salarysplit.ToDouble();
      pct = p1 * split + p0 * (1 - split);
    } else {
      BepaalByzTar(Tariefgroep, Tabelkleur, Herleiding, false, pct, AnoniemJn, GeboorteDatum, lEinddatum,
                   jaarloon);
    }
    lByzLbPct = pct / 100;
    // Kept as it always was: the stored fraction is divided once more; no
    // step reads it.
    lByzOhtPct = lByzOhtPct / 100;

    if (ArtiestJn) {
      lEhBrutoPct = 0;
      lEhEnkelPct = 0;
    } else {
      double bruto = 0;
      double enkel = 0;
      BerekenEindheffingspercentages(Tariefgroep, Herleiding, bruto, enkel, AnoniemJn, jaarloon, ZfwJn,
                                     GeboorteDatum, lEinddatum);
      lEhBrutoPct = bruto / 100;
      lEhEnkelPct = enkel / 100;
    }

    lMinimumloon = (Min23Loon != 0 ? BepaalMinimumloonPar(lLeeftijd, Tijdvak, lEinddatum, Min23Loon)
                                   : BepaalMinimumloon(lLeeftijd, Tijdvak, lEinddatum))
                       .ToDouble();
    BepaalAfdrachtGrenzen();
  } catch (...) {
    ToonFout(kTekstFoutPercentages);
  }
}

// --- Calculation ------------------------------------------------------------------------

bool TZorbLb::BerekenLb() {
  if (!lPercentagesBerekend) {
    ToonFout(kTekstGeenPercentages, ui::Icon::Warning);
    return true;
  }
  try {
    VoerBerekeningUit();
    return true;
  } catch (const PremieBlijftVeranderen& e) {
    // Not an internal fault: the components as entered have no stable premium.
    ToonFout(e.what());
    return false;
  } catch (...) {
    const ui::Answer answer = ui::Show(std::string(kEngineCaption), std::string(kTekstInterneFoutVraag),
                                       ui::Icon::Error, ui::Buttons::YesNo);
    if (answer == ui::Answer::Yes) crashreport::WriteFor(std::current_exception(), "kalvor");
    return false;
  }
}

void TZorbLb::InitBrutowaarden() {
  for (TVastComponent& v : lVCColl) {
    const bool later = v.BNW != kBnwBruto || v.ByzComponent == special_code::kSplitWith106 ||
                       v.ByzComponent == special_code::kSplitShare || v.BuitenNettoBruto;
    v.SetBrutoWaarde(later ? 0 : v.Waarde);
  }
}

bool TZorbLb::HeeftGewoneBrutoComponent() const {
  for (const TVastComponent& v : lVCColl) {
    if (v.BNW == kBnwBruto && v.LoonSvwFactor == 1 && v.LoonLbFactor == 1 && v.NettoloonFactor == 1 &&
        !v.ReserveringJn && v.Waarde != 0 && v.ByzComponent != special_code::kSplitWith106 &&
        !v.BuitenNettoBruto) {
      return true;
    }
  }
  return false;
}

std::vector<const TRelatiefComponent*> TZorbLb::GelezenComponenten(const TRelatiefComponent& c) const {
  // The relative component a pair points at, when no fixed component has that pair.
  auto doel = [this](int id, int groep) -> const TRelatiefComponent* {
    if (lVCColl.Find(id, groep) != nullptr) return nullptr;
    return lRCColl.Find(id, groep);
  };
  std::vector<const TRelatiefComponent*> out;
  auto voegToe = [&](int id, int groep) {
    if (const TRelatiefComponent* target = doel(id, groep)) out.push_back(target);
  };
  const bool som = c.Id == kSomVanWaardenId && c.Groep == kSomVanWaardenGroep;
  std::vector<const TRelatiefComponent*> open{&c};
  while (!open.empty()) {
    const TRelatiefComponent* x = open.back();
    open.pop_back();
    if (x->MinusId != 0 || x->MinusGroep != 0) voegToe(x->MinusId, x->MinusGroep);
    if (x->MaxLoonLbWaardeJn) voegToe(x->MaxLoonLbId, x->MaxLoonLbGroep);
    for (const TRelatiefComponent& base : x->Grondslagen()) {
      const bool marker = (base.Id == kLoonSvwId && base.Groep == kLoonSvwGroep) ||
                          (base.Id == kZvwLoonId && base.Groep == kZvwLoonGroep);
      if (marker) continue;
      if (base.IsGrondslag || (som && x == &c)) {
        voegToe(base.Id, base.Groep);
        if (base.IsGrondslag) open.push_back(&base);  // its own references
      } else {
        open.push_back(&base);
      }
    }
  }
  return out;
}

void TZorbLb::BepaalHerhaling() {
  std::map<const TRelatiefComponent*, int> positie;
  int i = 0;
  for (const TRelatiefComponent& c : lRCColl) positie.emplace(&c, i++);
  lHerhaalBijWijziging.assign(static_cast<std::size_t>(lRCColl.Count()), 0);
  i = 0;
  for (const TRelatiefComponent& lezer : lRCColl) {
    for (const TRelatiefComponent* gelezen : GelezenComponenten(lezer)) {
      const auto it = positie.find(gelezen);
      if (it != positie.end() && i <= it->second)
        lHerhaalBijWijziging[static_cast<std::size_t>(it->second)] = 1;
    }
    ++i;
  }
}

void TZorbLb::VoerBerekeningUit() {
  lInclBuitenNettoBruto = false;
  BepaalLeeftijdEnJaar();
  BepaalTijdfactoren();
  InitBrutowaarden();
  BeperkSpecialeComponenten();

  // Messages of the passes below are dropped; only the searches' own lines stay.
  std::vector<std::string> snapshot = lMeldingen;
  try {
    BepaalHerhaling();
    if (HeeftGewoneBrutoComponent()) {
      RekenDoor();
    } else {
      // No pass ran: the searches start from an empty pay, not from the
      // results of an earlier run.
      lNettoloon = 0;
      lWglasten = 0;
    }
    ZoekBrutoComponent108();
    ZoekNettoComponenten(snapshot);
    ZoekWerkgeverslastComponenten(snapshot);
  } catch (...) {
    lMeldingen = std::move(snapshot);
    throw;
  }
  lMeldingen = std::move(snapshot);

  lInclBuitenNettoBruto = true;
  try {
    ZetBuitenNettoBruto();
  } catch (...) {
    lInclBuitenNettoBruto = false;
    throw;
  }
  lInclBuitenNettoBruto = false;
  SchrijfDiagnoseRapport();
}

void TZorbLb::BerekenRelatieveComponenten() {
  // Sweep until no premium changes. A base reads the premium the component
  // it names holds, so bases that refer to each other or to the component
  // itself do not recurse: each sweep takes the premiums of the last, and
  // the sweeps settle to the cent for any percentage below 100 %. A change
  // read only by components later in the same sweep is already taken up, so
  // it needs no further sweep (the sweep would find nothing new).
  const bool bekend = lHerhaalBijWijziging.size() == static_cast<std::size_t>(lRCColl.Count());
  const auto geenEvenwicht = [](const TRelatiefComponent& rc) {
    return PremieBlijftVeranderen(PremieBlijftVeranderenTekst(rc.Naam, rc.Id, rc.Groep));
  };
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    const TRelatiefComponent* veranderd = nullptr;
    const TRelatiefComponent* bezig = nullptr;
    std::size_t i = 0;
    try {
      for (TRelatiefComponent& rc : lRCColl) {
        bezig = &rc;
        if (rc.Berekenen() && (!bekend || lHerhaalBijWijziging[i])) {
          if (!std::isfinite(rc.Premie())) throw geenEvenwicht(rc);  // grew past any number
          if (veranderd == nullptr) veranderd = &rc;
        }
        ++i;
      }
    } catch (const std::range_error&) {
      // After the first sweep only premiums read from the last sweep have
      // changed: an amount out of range is one of them running away.
      if (sweep == 0 || bezig == nullptr) throw;
      throw geenEvenwicht(*bezig);
    }
    if (veranderd == nullptr) return;
    if (sweep + 1 == kMaxSweeps) throw geenEvenwicht(*veranderd);
  }
}

void TZorbLb::RekenDoor() {
  lTotaleOht = CumulOht;
  lLoonSvw = 0;
  lZvwLoon = 0;
  // Every pass decides the small-jobs scheme anew, on premiums worked out as
  // without it; a decision of the last pass would otherwise hold the
  // scheme's premiums at 0 while this pass finds it does not apply.
  lKleineBanenRegelingToegepast = false;
  for (int ronde = 0; ronde < kMaxRondes; ++ronde) {
    const double vorige = lLoonSvw;
    BerekenRelatieveComponenten();
    BerekenLoonSvw();
    if (lLoonSvw == vorige) break;
  }
  PasKleineBanenRegelingToe();
  BerekenZvwLoon();
  BerekenLoonbelasting();
  Currency eindheffingen;
  for (const TVastComponent& v : lVCColl) eindheffingen += v.Eindheffing();
  lEindheffingen = eindheffingen.ToDouble();
  BerekenSplitsComponent();
  BerekenAfdrachtverminderingen();
  lNettoloon = TotaalSlnw(kSlnwNettoloon);
  lWglasten = TotaalSlnw(kSlnwWglasten);
}

void TZorbLb::ClearData() {
  Regel35Waarde = 0;
  lLoonLbNormaal = 0;
  lLoonLbByz = 0;
  lEindheffingen = 0;
  lLbNormaal = 0;
  lLbByz = 0;
  lNettoloon = 0;
  lWglasten = 0;
  lReserveringen = 0;
  lLoonSvw = 0;
  lArbeidskorting = 0;
  lTotaleOht = 0;
  llvkorting = 0;
  lMeldingen.clear();
}

}  // namespace tavinor::calc
