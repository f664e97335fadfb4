// The wage tax step of a pass: the small-jobs scheme, the health insurance
// wage, and the wage tax on normal pay (table) and special pay (special
// tariff) with the advantage rule, the maximum, the fixed percentage, the
// salary split, the student scheme and the life-course leave credit.

#include <algorithm>

#include "calc/engine/messages.h"
#include "calc/engine/zorb_lb.h"
#include "calc/routines/rounding.h"
#include "calc/routines/wage_tax_table.h"
#include "calc/routines/yearly_tables.h"
#include "calc/years/year_rules.h"

namespace tavinor::calc {
namespace {

constexpr int kHerleidingStudent = 12;

bool IsBijzonder(const TVastComponent& v) { return v.ByzCode != 0 && v.LoonLbFactor != 0; }
bool IsBijzonder(const TRelatiefComponent& r) { return r.ByzTarief && r.LoonLbFactor != 0; }

}  // namespace

void TZorbLb::PasKleineBanenRegelingToe() {
  lKleineBanenRegelingToegepast = false;
  if (!(lJaar > 2009 && lJaar < 2012 && lLeeftijd < 23)) return;
  // Without a period (a table outside 0 … 5) there is no period maximum.
  if (lTijdfactor == 0) return;
  const int leeftijd = std::clamp(lLeeftijd, tables::kSmallJobsFirstAge, tables::kSmallJobsLastAge);
  const double maand = tables::kSmallJobsMonthlyMaximum.At(
      lJaar)[static_cast<std::size_t>(leeftijd - tables::kSmallJobsFirstAge)];
  double maximum = maand * 12 / lTijdfactor;
  if (Tijdvak == 0 && DagenSvw > 1) maximum *= DagenSvw;
  maximum = RoundToCentsHalfAwayFromZero(maximum);
  if (lLoonSvwNormaal >= 0 && maximum >= lLoonSvwNormaal) {
    lKleineBanenRegelingToegepast = true;
    AddMelding(Melding(MeldingId::KleineBanen, {FormatBedragMetScheiding(maximum)}));
    for (TRelatiefComponent& rc : lRCColl) {
      if (rc.KleineBanenRegeling) rc.Berekenen();
    }
  }
}

// Premiums on the Zvw wage are worked out on the period's own time factors
// when there are SVW days, else on the day table; the period is restored after.
template <class Step>
auto TZorbLb::OnZvwPeriod(Step step) {
  if (DagenSvw != 0) return step();
  const int tijdvak = Tijdvak;
  const double factoren[] = {lTijdfactor, lTijdfactor261, lTijdFactorExact, lTijdFactorZonderVakbon};
  Tijdvak = 0;
  BepaalTijdfactoren();
  struct Herstel {
    TZorbLb& z;
    int tijdvak;
    const double* factoren;
    ~Herstel() {
      z.Tijdvak = tijdvak;
      z.lTijdfactor = factoren[0];
      z.lTijdfactor261 = factoren[1];
      z.lTijdFactorExact = factoren[2];
      z.lTijdFactorZonderVakbon = factoren[3];
    }
  } herstel{*this, tijdvak, factoren};
  return step();
}

void TZorbLb::BerekenZvwLoon() {
  double zvw = TotaalSlnw(kSlnwLoonLb);
  for (const TVastComponent& v : lVCColl) {
    if (v.ByzComponent == special_code::kZvwAtEnteredValue) zvw += v.Waarde;
  }
  for (const TRelatiefComponent& rc : lRCColl) {
    if (rc.HeeftZvwGrondslag() && rc.LoonLbFactor != 0) zvw -= rc.Premie();
  }
  lZvwLoon = zvw;
  for (TRelatiefComponent& rc : lRCColl) {
    if (rc.HeeftZvwGrondslag()) OnZvwPeriod([&] { rc.Berekenen(); });
  }
}

// The object's own arguments of the table calculation.
TableTaxArgs TZorbLb::TableArgs() const {
  return {.tijdvak = Tijdvak,
          .vakantiebonnen = Vakantiebonnen,
          .tariefgroep = Tariefgroep,
          .wajong = WaJongKorting,
          .anoniem = AnoniemJn,
          .herleiding = Herleiding,
          .tabelkleur = Tabelkleur,
          .einddatum = lEinddatum,
          .geboortedatum = GeboorteDatum,
          .dagenSvw = DagenSvw};
}

// The yearly maximum of wage tax: the year's tax so far, all special tax and
// the normal tax together stay within it.
struct TZorbLb::TaxMaximum {
  double maximum;       // tables::kNoMaximum: none
  double runningTotal;  // what is already used of it
  bool reached = false;

  // Caps an amount of tax to what is left of the maximum and counts it.
  double Take(double tax) {
    if (maximum < tables::kNoMaximum && tax + runningTotal > maximum) {
      tax = std::max(0.0, maximum - runningTotal);
      reached = true;
    }
    runningTotal += tax;
    return tax;
  }
};

double TZorbLb::SpecialPay() const {
  double pay = 0;
  for (const TVastComponent& v : lVCColl) {
    if (IsBijzonder(v)) pay += v.BrutoWaarde();
  }
  for (const TRelatiefComponent& r : lRCColl) {
    if (IsBijzonder(r)) pay += r.Premie();
  }
  return pay;
}

// Day-amount premiums and Zvw premiums counted on the normal pay as they
// would be on the normal pay alone; the difference goes with the special
// pay. A component counts once, in the first row it matches.
double TZorbLb::PremiumCorrection(double specialPay) {
  double correction = 0;
  for (TRelatiefComponent& r : lRCColl) {
    if (r.LoonLbFactor == 1 && r.NettoloonFactor == 0 && r.LoonSvwFactor == 0 && r.DagBedragenJn &&
        !r.HeeftZvwGrondslag()) {
      correction += r.Premie() - r.BerekenenMetAfwGrondslag(std::max(0.0, lLoonSvw - specialPay));
    } else if (r.LoonLbFactor == -1 && r.NettoloonFactor == -1 && r.LoonSvwFactor == 0 && r.DagBedragenJn) {
      correction += r.BerekenenMetAfwGrondslag(std::max(0.0, lLoonSvw - specialPay)) - r.Premie();
    } else if (r.HeeftZvwGrondslag() && r.LoonLbFactor != 0) {
      // Recomputed on the same period as the premium itself.
      const double normaal = std::max(0.0, lZvwLoon - specialPay);
      correction += r.Premie() - OnZvwPeriod([&] { return r.BerekenenMetAfwGrondslag(normaal); });
    }
  }
  return correction;
}

// Moves a special component to the table when that costs less tax than the
// special tariff; what moves is added to moved.
void TZorbLb::VoordeelCheck(TLoonComponent& component, double normalWage, double& moved) {
  // Only without a fixed percentage, with normal pay, and where no maximum applies.
  if (LbPhPerc != 0 || !(normalWage > 0)) return;
  if (JaarRekenobject().MaximumLoonbelasting(GeboorteDatum, lEinddatum, Tariefgroep, Tabelkleur, Herleiding,
                                             WaJongKorting, normalWage) < tables::kNoMaximum) {
    return;
  }
  Currency ak;
  const double tabel =
      BerekenLb2001(TableArgs(), Currency::FromDouble(normalWage + component.LoonLb()), ak).ToDouble();
  const double saving = tabel - lLbNormaal - component.Lb();
  if (saving <= -0.01 && Herleiding != kHerleidingStudent) {
    moved += component.LoonLb();
    component.SetLb(0);
    component.SetToegepastByzonderTarief(0);
  } else {
    component.SetToegepastByzonderTarief(lByzLbPct * 100);
  }
}

// The LB wage and special tax of each special component: its share of the
// special pay after the correction, at its tariff, within the maximum.
// Returns the wage the advantage rule moved to the table.
double TZorbLb::TaxSpecialPay(const PaySplit& split, TaxMaximum& maximum) {
  double moved = 0;
  // The component's share of the special LB wage.
  auto share = [&](double gross) {
    return split.specialPay != 0 ? gross - gross * split.correction / split.specialPay : gross;
  };
  for (TVastComponent& v : lVCColl) {
    if (!IsBijzonder(v)) {
      v.SetLoonOht(0);
      v.SetLoonLb(0);
      v.SetLb(0);
      continue;
    }
    v.SetLoonOht(share(v.BrutoWaarde()));
    v.SetLoonLb(v.LoonOht());
    if (v.ByzCode == kByzCodeTarief) {
      v.SetLb(RondAfNaarBeneden(2, v.LoonLb() * lByzLbPct));
      v.SetToegepastByzonderTarief(lByzLbPct * 100);
    } else if (v.ByzCode == kByzCodeEigenTarief) {
      v.SetLb(RondAfNaarBeneden(2, v.LoonLb() * v.AfwByzTarFractie()));
      v.SetToegepastByzonderTarief(v.AfwByzTarFractie() * 100);
    } else {
      v.SetLb(RondAfNaarBeneden(2, v.LoonLb() * lByzLbPct));
      VoordeelCheck(v, split.normalWage, moved);
    }
    v.SetLb(maximum.Take(v.Lb()));
  }
  for (TRelatiefComponent& r : lRCColl) {
    if (!IsBijzonder(r)) {
      r.SetLoonOht(0);
      r.SetLoonLb(0);
      r.SetLb(0);
      continue;
    }
    r.SetLoonOht(share(r.Premie()));
    r.SetLoonLb(r.LoonOht());
    r.SetLb(RondAfNaarBeneden(2, r.LoonLb() * lByzLbPct));
    r.SetToegepastByzonderTarief(lByzLbPct * 100);
    // The advantage rule first, so that only tax that stays special counts
    // against the maximum.
    if (r.ByzVoordeel) VoordeelCheck(r, split.normalWage, moved);
    r.SetLb(maximum.Take(r.Lb()));
  }
  return moved;
}

// Wage tax on the normal LB wage: a fixed percentage, the student scheme,
// the salary split or the table; the last three within the maximum.
void TZorbLb::TaxNormalPay(TaxMaximum& maximum) {
  if (LbPhPerc != 0) {
    lLbNormaal = RondAfNaarBeneden(2, LbPhPerc * lLoonLbNormaal / 100);
    return;
  }
  TableTaxArgs args = TableArgs();
  Currency ak;
  if (Herleiding == kHerleidingStudent) {
    // Student scheme: the year so far on the quarter table, less the tax already paid.
    args.tijdvak = 4;
    args.herleiding = 0;
    const double cumulatief =
        BerekenLb2001(args, Currency::FromDouble(lLoonLbNormaal + CumulLoonLb), ak).ToDouble();
    lLbNormaal = std::max(0.0, cumulatief - CumulLb);
    lArbeidskorting = std::max(0.0, ak.ToDouble() - CumulAk);
  } else if (Salarysplit > Currency()) {
    // Conversion rule 1 (premiums) on the whole wage, rule 3 (tax) on the domestic part.
    const double binnenland = (1 - Salarysplit.ToDouble()) * lLoonLbNormaal;
    Currency akB;
    args.herleiding = 1;
    const Currency premie = BerekenLb2001(args, Currency::FromDouble(lLoonLbNormaal), ak);
    args.herleiding = 3;
    const Currency belasting = BerekenLb2001(args, Currency::FromDouble(binnenland), akB);
    lLbNormaal = (premie + belasting).ToDouble();
    lArbeidskorting = (ak + akB).ToDouble();
    AddMelding(Melding(MeldingId::LB004,
                       {FormatBedragMetScheiding(lLoonLbNormaal), FormatBedragMetScheiding(binnenland)}));
  } else {
    lLbNormaal = BerekenLb2001(args, Currency::FromDouble(lLoonLbNormaal), ak).ToDouble();
    lArbeidskorting = ak.ToDouble();
  }
  lLbNormaal = maximum.Take(lLbNormaal);
}

// The totals of the special pay, with the advantage advice for fixed
// components and the savings-fund message.
void TZorbLb::AddUpSpecialPay(const PaySplit& split, double moved) {
  lLbByz = 0;
  lLoonLbByz = 0;
  for (const TVastComponent& v : lVCColl) {
    if (!IsBijzonder(v)) continue;
    lLoonLbByz += v.LoonLb();
    lLbByz += v.Lb();
    if (LbPhPerc == 0 && split.normalWage > 0) {
      Currency ak;
      const double tabel =
          BerekenLb2001(TableArgs(), Currency::FromDouble(lLoonLbNormaal + v.LoonLb()), ak).ToDouble();
      const double saving = tabel - lLbNormaal - v.Lb();
      if (saving <= -0.01 && Herleiding != kHerleidingStudent &&
          v.ByzComponent != special_code::kSavingsFundPayment) {
        AddMelding(Melding(MeldingId::LB001, {v.Naam, FormatBedrag(-saving)}));
      }
    }
  }
  for (const TVastComponent& v : lVCColl) {
    if (v.ByzComponent == special_code::kSavingsFundPayment && v.BrutoWaarde() > 0) {
      AddMelding(Melding(MeldingId::LB003, {FormatBedragMetScheiding(v.BrutoWaarde() - v.Lb()),
                                            FormatBedragMetScheiding(v.Lb())}));
    }
  }
  for (const TRelatiefComponent& r : lRCColl) {
    if (!IsBijzonder(r)) continue;
    lLoonLbByz += r.LoonLb();
    lLbByz += r.Lb();
  }
  lLoonLbByz -= moved;
}

void TZorbLb::BerekenLoonbelasting() {
  lArbeidskorting = 0;
  PaySplit split;
  split.specialPay = SpecialPay();
  split.correction = -PremiumCorrection(split.specialPay);
  const double lbWage = TotaalSlnw(kSlnwLoonLb);
  // Only special pay and no SVW days: the whole LB wage is special.
  if (lLoonSvw <= split.specialPay && DagenSvw == 0) split.correction = split.specialPay - lbWage;
  split.normalWage = lbWage - split.specialPay + split.correction;
  const double specialWage = split.specialPay - split.correction;

  TaxMaximum maximum{JaarRekenobject().MaximumLoonbelasting(GeboorteDatum, lEinddatum, Tariefgroep,
                                                            Tabelkleur, Herleiding, WaJongKorting,
                                                            split.normalWage + specialWage),
                     CumulLb};
  const double moved = TaxSpecialPay(split, maximum);
  lLoonLbNormaal = split.normalWage + moved;
  TaxNormalPay(maximum);

  if (llvkorting != 0) lLbNormaal = std::max(0.0, lLbNormaal - llvkorting);
  if (maximum.reached) AddMelding(Melding(MeldingId::LB002));
  AddUpSpecialPay(split, moved);
}

}  // namespace tavinor::calc
