/*
 * Computes a relative component's premium as its percentage of a premium wage cut out of a base.
 * Bereken is the entry point. It needs a calculation object and an active component, and gets the
 * base from the SVW or Zvw wage, from another item or from its own base list. It works out the
 * year-to-date premium wage up to this period and before it, then takes the difference. Premium
 * wages are kept per call site and the rounded premium in a separate memory, so sweeps with
 * unchanged figures skip the work. The premium is then spread over the destinations and the LB
 * value capped.
 */
#include "calc/components/relatief_component.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "calc/engine/zorb_lb.h"
#include "calc/routines/rounding.h"
#include "calc/routines/yearly_tables.h"

namespace tavinor::calc {

TRelatiefComponent::TRelatiefComponent() = default;

// --- Bases -------------------------------------------------------------------

TRelatiefComponent& TRelatiefComponent::AddGrondslag() {
  // The entry is linked to the same calculation object so that it can calculate itself. At 100 %
  // its premium follows its base.
  TRelatiefComponent& base = lGrondslagen.Add();
  base.Koppel(ZorbLb());
  base.IsGrondslag = true;
  base.SetPercentage(100);
  return base;
}

TRelatiefComponent& TRelatiefComponent::AddgrondslagMetparams(int id, int groep, double percentage) {
  TRelatiefComponent& base = AddGrondslag();
  base.Id = id;
  base.Groep = groep;
  base.SetPercentage(percentage);
  return base;
}

TRelatiefComponent& TRelatiefComponent::AddLoonSvwGrondslag() {
  return AddgrondslagMetparams(kLoonSvwId, kLoonSvwGroep, 100);
}

TRelatiefComponent& TRelatiefComponent::AddLoonZvwGrondslag() {
  return AddgrondslagMetparams(kZvwLoonId, kZvwLoonGroep, 100);
}

// Unlike AddGrondslag, this does not link the entry to a calculation object. Until one is set,
// Bereken on it returns false and changes nothing.
TRelatiefComponent& TRelatiefComponent::Sam_Add(TRelatiefComponenten& Col, int Id, int Groep, double Pct) {
  TRelatiefComponent& base = Col.Add();
  base.IsGrondslag = true;
  base.Id = Id;
  base.Groep = Groep;
  base.SetPercentage(Pct);
  return base;
}

TRelatiefComponent& TRelatiefComponent::Sam_AddSvw(TRelatiefComponenten& Col) {
  return Sam_Add(Col, kLoonSvwId, kLoonSvwGroep, 100);
}

bool TRelatiefComponent::HeeftZvwGrondslag() const {
  // Only the first entry counts: a Zvw base later in the list leaves this false.
  if (lGrondslagen.Count() == 0) return false;
  const TRelatiefComponent& first = lGrondslagen.Item(0);
  return first.Id == kZvwLoonId && first.Groep == kZvwLoonGroep;
}

double TRelatiefComponent::GrondslagExclNominaal() const {
  double result = lGrondslag;
  // This reads the base of the last calculation, so it is only current after Bereken.
  for (const TRelatiefComponent& base : lGrondslagen) result -= base.Nominaal;
  return result;
}

void TRelatiefComponent::InstellenAftoppingLoonLbWaarde(double MaxWaarde, bool Afronden, int MaxId,
                                                        int MaxGroep) {
  MaxLoonLbWaarde = MaxWaarde;
  MaxLoonLbAfronden = Afronden;
  MaxLoonLbId = MaxId;
  MaxLoonLbGroep = MaxGroep;
  // A MaxWaarde of 0 switches the cap off. -1 keeps it on and takes the yearly default in Bereken.
  MaxLoonLbWaardeJn = MaxWaarde != 0;
}

void TRelatiefComponent::Koppel(TZorbLb* zorbLb) {
  SetZorbLb(zorbLb);
  // The call recurses, so nested base lists follow the same object.
  for (TRelatiefComponent& base : lGrondslagen) base.Koppel(zorbLb);
}

// --- Results -------------------------------------------------------------------

Currency TRelatiefComponent::Eindheffing() const { return EindheffingOver(lPremie); }

double TRelatiefComponent::slnwWaarde(int slnw) const {
  if (!CheckActive()) return 0;
  switch (slnw) {
    case kSlnwLoonSvw:
      return lLoonSvwWaarde;
    case kSlnwLoonLb:
      return lLoonLbWaarde;
    case kSlnwNettoloon:
      return lNettoloonWaarde;
    case kSlnwWglasten:
      return lWgLastenWaarde;
    case kSlnwLoonLbZvw:
      return HeeftZvwGrondslag() ? 0 : lLoonLbWaarde;
    default:
      return 0;
  }
}

// --- Calculation -----------------------------------------------------------------

bool TRelatiefComponent::IsActief() const {
  const TZorbLb* z = ZorbLb();
  // This dereferences the calculation object without a check. Bereken and BerekenenMetAfwGrondslag
  // test it for null first.
  if (NietVoor65Plus && z->Leeftijd() >= 65) return false;
  if (BuitenNettoBruto && !z->InclBuitenNettoBruto()) return false;
  if (z->KleineBanenRegelingToegepast() && KleineBanenRegeling) return false;
  return CheckActive();
}

// Every setting that BerekenPremieloon reads is copied in, so a change to any of them invalidates
// a kept premium wage. When the component is detached, the calculation figures stay 0.
TRelatiefComponent::PremieloonInvoer TRelatiefComponent::Invoer(double Grondslag, double Franchise_,
                                                               double Min_Loon_, double Max_Loon_, double Saf,
                                                               double Tijdfactor, bool Dagbedragen,
                                                               bool Uurbedragen, bool MagNietDoorNul,
                                                               bool AfrondenFranEnMax_) const {
  PremieloonInvoer in;
  in.grondslag = Grondslag;
  in.franchise = Franchise_;
  in.minLoon = Min_Loon_;
  in.maxLoon = Max_Loon_;
  in.saf = Saf;
  in.tijdfactor = Tijdfactor;
  in.dagbedragen = Dagbedragen;
  in.uurbedragen = Uurbedragen;
  in.magNietDoorNul = MagNietDoorNul;
  in.afrondenFranEnMax = AfrondenFranEnMax_;
  in.dagBedragenJn = DagBedragenJn;
  in.franchiseVakbonCorrectie = FranchiseVakbonCorrectie;
  in.maxLoonVakbonCorrectie = MaxLoonVakbonCorrectie;
  if (const TZorbLb* z = ZorbLb()) {
    in.metBerekening = true;
    in.vakantiebonnen = z->Vakantiebonnen;
    in.berekeningTijdfactor = z->Tijdfactor();
    in.tijdFactorZonderVakbon = z->TijdFactorZonderVakbon();
  }
  return in;
}

TRelatiefComponent::PremieloonUitkomst TRelatiefComponent::BerekenPremieloon(const PremieloonInvoer& in) {
  PremieloonUitkomst out;
  out.grondslag = in.grondslag;
  out.franchise = 0;
  double result;
  // With no period measure, a maximum wage makes the result 0; without one, the whole base passes.
  if (in.tijdfactor == 0) {
    result = in.maxLoon != 0 ? 0 : in.grondslag;
  } else {
    double fr = in.franchise;
    double mx = in.maxLoon;
    // Holiday vouchers shorten the year; day amounts are then spread over fewer days.
    if (in.metBerekening && in.dagBedragenJn && (in.vakantiebonnen == 1 || in.vakantiebonnen == 2) &&
        in.tijdFactorZonderVakbon != 0) {
      // For example, a ratio of 0.9 turns a franchise of 18 into 20 when the franchise correction
      // is on.
      const double ratio = in.berekeningTijdfactor / in.tijdFactorZonderVakbon;
      if (ratio != 0) {
        if (in.franchiseVakbonCorrectie) fr /= ratio;
        if (in.maxLoonVakbonCorrectie) mx /= ratio;
      }
    }
    if (in.afrondenFranEnMax) {
      if (in.dagbedragen) {
        throw std::logic_error("Het is niet toegestaan om afrondenFranEnMax aan te zetten bij dagbedragen.");
      }
      // Rounding down after multiplying makes the amount over the whole measure whole cents. For
      // example, mx 33.338 over 3 gives 100.01 in total.
      mx = RondAfNaarBeneden(2, mx * in.tijdfactor) / in.tijdfactor;
      fr = RondAfNaarBeneden(2, fr * in.tijdfactor) / in.tijdfactor;
    }
    // u is the base per unit of measure, raised to the minimum wage and cut to the maximum.
    double u = in.grondslag / in.tijdfactor;
    if (in.minLoon != 0) u = std::max(u, in.minLoon);
    if (mx != 0) u = std::min(u, mx);
    // The salary-dependent franchise shrinks with u / saf, never exceeds the franchise and is
    // truncated to whole units. For example, fr 1000, u 500 and saf 2000 give 250.
    if (in.saf != 0) fr = std::trunc(std::min(fr, std::max(0.0, fr * u / in.saf)));
    double w = in.tijdfactor * u;
    if (fr != 0) {
      // An hourly franchise is already a total, so it is subtracted once from the cent-rounded
      // wage. Otherwise it is taken per unit and floored at 0. For example, base 3000, measure 2
      // and fr 500 give 2 × 1000 = 2000.
      w = in.uurbedragen ? RondAf(2, u * in.tijdfactor) - fr : in.tijdfactor * std::max(0.0, u - fr);
    }
    result = RondAfNaarBeneden(2, w);
    out.franchise = fr;
  }
  if (in.magNietDoorNul && result < 0) result = 0;
  out.premieloon = result;
  return out;
}

double TRelatiefComponent::BerekenEenPremieloon(double Grondslag, double Franchise_, double Min_Loon_,
                                                double Max_Loon_, double Saf, double /*Percentage*/,
                                                double Tijdfactor, bool Dagbedragen, bool Uurbedragen,
                                                bool MagNietDoorNul, bool AfrondenFranEnMax_,
                                                double& ResGrondslag, double& ResFranchise) const {
  const PremieloonUitkomst out = BerekenPremieloon(Invoer(Grondslag, Franchise_, Min_Loon_, Max_Loon_, Saf,
                                                          Tijdfactor, Dagbedragen, Uurbedragen, MagNietDoorNul,
                                                          AfrondenFranEnMax_));
  ResGrondslag = out.grondslag;
  ResFranchise = out.franchise;
  return out.premieloon;
}

double TRelatiefComponent::Premieloon(int plaats, double Grondslag, double Franchise_, double Min_Loon_,
                                      double Max_Loon_, double Saf, double Tijdfactor, bool Dagbedragen,
                                      bool Uurbedragen, bool MagNietDoorNul, double& ResGrondslag,
                                      double& ResFranchise) {
  const PremieloonInvoer invoer = Invoer(Grondslag, Franchise_, Min_Loon_, Max_Loon_, Saf, Tijdfactor,
                                         Dagbedragen, Uurbedragen, MagNietDoorNul, AfrondenFranEnMax);
  // plaats is 0 … 3, one slot per call site in BerekenPremie. A slot is recomputed only when its
  // full input differs.
  PremieloonGeheugen& geheugen = lGeheugen[static_cast<std::size_t>(plaats)];
  if (!geheugen.uitkomst || geheugen.invoer != invoer) {
    geheugen.uitkomst.reset();
    geheugen.uitkomst = BerekenPremieloon(invoer);
    geheugen.invoer = invoer;
  }
  ResGrondslag = geheugen.uitkomst->grondslag;
  ResFranchise = geheugen.uitkomst->franchise;
  return geheugen.uitkomst->premieloon;
}

double TRelatiefComponent::BepaalGrondslag() {
  TZorbLb* z = ZorbLb();
  // The wage markers are tested before IsGrondslag, so a marker entry reads the wage directly.
  if (Id == kZvwLoonId && Groep == kZvwLoonGroep) return z->ZvwLoon();
  if (Id == kLoonSvwId && Groep == kLoonSvwGroep) return z->LoonSvw();
  if (IsGrondslag) return z->BepaalWaardeVanId(Id, Groep, -1);
  double sum = 0;
  // With the sum pair, the targets' raw values are added. Otherwise each base entry is calculated
  // first, with its own percentage and franchises, and its premium is added.
  const bool somVanWaarden = Id == kSomVanWaardenId && Groep == kSomVanWaardenGroep;
  for (TRelatiefComponent& base : lGrondslagen) {
    if (somVanWaarden) {
      sum += z->BepaalWaardeVanId(base.Id, base.Groep, -1);
    } else {
      base.BerekenenAlsGrondslag();
      sum += base.Premie();
    }
  }
  return sum;
}

TRelatiefComponent::Uitkomst TRelatiefComponent::BerekenPremie(const double* afwijkendeGrondslag) {
  Uitkomst out{lGrondslag, lPremieLoon, lPremie, ToegepasteFranchise, ToegepasteGrondslag};
  // A nominal amount bypasses the measure, the memories and MinusId.
  if (Nominaal != 0) {
    out.premie = Nominaal;
    return out;
  }
  const TZorbLb* z = ZorbLb();

  // Measure: working days or SVW days; the period as a share of the year.
  const bool werkdagen = Groep == kGroepWerkdagen1 || Groep == kGroepWerkdagen2;
  const double d = werkdagen ? z->DagenWerk : z->DagenSvw;
  const double c = werkdagen ? CumulWerk : CumulPeriode;
  const double perJaar = JaarVan261Dagen ? z->Tijdfactor261() : z->Tijdfactor();
  // q is one period as a share of the year, or 1 when there is no time factor. For example, a
  // factor of 12 gives 1/12.
  const double q = z->Tijdfactor() == 0 || perJaar == 0 ? 1 : 1 / perJaar;

  const double grondslag = afwijkendeGrondslag != nullptr ? *afwijkendeGrondslag : BepaalGrondslag();
  out.grondslag = grondslag;

  // s scales franchise, minimum, maximum and saf for part-time work. For example, 20 of 40 hours
  // halves them.
  const double s = DeeltijdCorrectie && z->MaxUrenpwk != 0 ? z->UrenPwk / z->MaxUrenpwk : 1;

  double f1;
  double f0;
  if (UurFranchise) {
    const double uren = AfwUren != 0 ? AfwUren : z->UrenGewerktIvmFranchises;
    // f1 covers the hours up to and including now and is capped by the maximum wage. f0 covers
    // earlier hours only.
    f1 = RondAf(2, (uren + CumulUren) * Franchise);
    if (Max_Loon != 0) f1 = std::min(f1, Max_Loon);
    f0 = RondAf(2, Franchise * CumulUren);
  } else {
    f1 = Franchise * s;
    f0 = f1;
  }

  const double t = d + c;
  const bool magNietDoorNul = !IsGrondslag;
  double resGrondslag = 0;
  double resFranchise = 0;
  double premieloon;
  // A base entry with no days at all takes a single calculation with measure 1 and day amounts.
  if (t != 0 || !IsGrondslag) {
    double nu;
    double voor;
    // nu and voor are the measure up to and including this period and the measure before it.
    if (DagBedragenJn) {
      nu = t;
      voor = c;
    } else if (z->Tijdvak == 0) {
      nu = Groep == kGroepPeriodetelling ? q + CumulPeriode : q * d + c;
      voor = CumulPeriode;
    } else if (z->DagenSvw != 0) {
      nu = q + c;
      voor = c;
    } else {
      nu = c;
      voor = c;
    }
    // Cumulative method: the premium wage to date minus the part already due earlier. For example,
    // with nu 2, voor 1, fr 500 and bases 5000 and 2000, this gives 2 × 2000 − 1 × 1500 = 2500.
    const double huidig =
        Premieloon(0, grondslag + CumulGrondslag, f1, Min_Loon * s, Max_Loon * s, SalAfhFran * s, nu,
                   DagBedragenJn, UurFranchise, magNietDoorNul, resGrondslag, resFranchise);
    out.toegepasteFranchise = resFranchise;
    out.toegepasteGrondslag = resGrondslag;
    double resGrondslagVoor = 0;
    double resFranchiseVoor = 0;
    const double eerder =
        Premieloon(1, CumulGrondslag, f0, Min_Loon * s, Max_Loon * s, SalAfhFran * s, voor, DagBedragenJn,
                   UurFranchise, magNietDoorNul, resGrondslagVoor, resFranchiseVoor);
    out.toegepasteGrondslag -= resGrondslagVoor;
    premieloon = huidig - eerder;
  } else {
    premieloon = Premieloon(2, grondslag + CumulGrondslag, f0, Min_Loon * s, Max_Loon * s, SalAfhFran * s, 1,
                            true, UurFranchise, magNietDoorNul, resGrondslag, resFranchise);
    out.toegepasteFranchise = resFranchise;
    out.toegepasteGrondslag = resGrondslag;
  }

  // Year-to-date premium already paid.
  if (CumulPremie != 0 && lPerc != 0) {
    // The premium already paid is turned back into premium wage.
    premieloon -= CumulPremie / lPerc;
    if (DagBedragenJn) {
      double g = 0;
      double f = 0;
      double nominaal = 0;
      for (const TRelatiefComponent& base : lGrondslagen) nominaal += base.Nominaal;
      // For day amounts, this period's own days are worked out without cumulation. That figure
      // replaces the cumulative one when both give the same premium in cents.
      const double zonderCumulatie = Premieloon(3, grondslag - nominaal, f1, Min_Loon * s, Max_Loon * s,
                                                SalAfhFran * s, d, true, UurFranchise, magNietDoorNul, g, f);
      if (RondAf(2, zonderCumulatie * lPerc) == RondAf(2, premieloon * lPerc)) premieloon = zonderCumulatie;
    }
  }
  out.premieloon = premieloon;
  // Half-up to cents, kept for the next sweep with the same premium wage.
  if (!lPremieGeheugen.gevuld || lPremieGeheugen.premieloon != premieloon || lPremieGeheugen.perc != lPerc) {
    lPremieGeheugen = {true, premieloon, lPerc, RondAf(2, premieloon * lPerc)};
  }
  out.premie = lPremieGeheugen.premie;
  // The value of another item is subtracted after the rounded premium is kept, so it is read
  // afresh on each call.
  if (MinusId != 0 || MinusGroep != 0) out.premie -= z->BepaalWaardeVanId(MinusId, MinusGroep, -1);
  return out;
}

bool TRelatiefComponent::Bereken() {
  const double voor = lPremie;
  const TZorbLb* z = ZorbLb();
  if (z == nullptr) return false;  // detached: keeps its last values
  if (!IsActief()) {
    // Only the premium and the destination values are cleared; the base and the applied figures
    // keep their last values.
    lPremie = 0;
    lLoonSvwWaarde = lLoonLbWaarde = lNettoloonWaarde = lWgLastenWaarde = 0;
    return false;
  }
  // InvoerenXmlData runs once per object, before the first calculation that is reached while
  // attached and active.
  if (!FXmlDataVerwerkt) {
    InvoerenXmlData();
    FXmlDataVerwerkt = true;
  }
  const Uitkomst u = BerekenPremie(nullptr);
  lGrondslag = u.grondslag;
  lPremieLoon = u.premieloon;
  lPremie = u.premie;
  ToegepasteFranchise = u.toegepasteFranchise;
  ToegepasteGrondslag = u.toegepasteGrondslag;

  lLoonSvwWaarde = lPremie * LoonSvwFactor;
  lLoonLbWaarde = lPremie * LoonLbFactor;
  lNettoloonWaarde = lPremie * NettoloonFactor;
  // Employer cost includes the final levy on the premium; both parts are summed in Currency.
  lWgLastenWaarde = (Eindheffing() + Currency::FromDouble(lPremie * WgLastenFactor)).ToDouble();

  // Cap of the LB value: a yearly amount brought to the period.
  if (MaxLoonLbWaardeJn && z->Tijdfactor() != 0) {
    const double jaarMax = MaxLoonLbWaarde == -1 ? tables::kLbWageCapDefault.At(z->Jaar()) : MaxLoonLbWaarde;
    double periodeMax = jaarMax / z->Tijdfactor();
    // For example, 5000 / 12 = 416.67 becomes 416.
    if (MaxLoonLbAfronden) periodeMax = std::trunc(periodeMax);
    // The value already held by another item is taken off the cap. min only ever lowers the LB
    // value.
    lLoonLbWaarde =
        std::min(lLoonLbWaarde, periodeMax - z->BepaalWaardeVanId(MaxLoonLbId, MaxLoonLbGroep, -1));
  }
  // The comparison is exact, so any change in the premium reports true.
  return lPremie != voor;
}

bool TRelatiefComponent::Berekenen() { return Bereken(); }

// Both names run the same Bereken.
bool TRelatiefComponent::BerekenenAlsGrondslag() { return Bereken(); }

double TRelatiefComponent::BerekenenMetAfwGrondslag(double GrSl) {
  if (ZorbLb() == nullptr || !IsActief()) return 0;
  // Only the premium-wage and premium memories change; the stored results stay as they were.
  return BerekenPremie(&GrSl).premie;
}

}  // namespace tavinor::calc
