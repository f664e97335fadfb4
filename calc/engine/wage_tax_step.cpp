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
template <class Stap>
auto TZorbLb::OpZvwTijdvak(Stap stap) {
  if (DagenSvw != 0) return stap();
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
  return stap();
}

void TZorbLb::BerekenZvwLoon() {
  double zvw = TotaalSlnw(kSlnwLoonLb);
  for (const TVastComponent& v : lVCColl) {
    if (v.ByzComponent == 111) zvw += v.Waarde;
  }
  for (const TRelatiefComponent& rc : lRCColl) {
    if (rc.HeeftZvwGrondslag() && rc.LoonLbFactor != 0) zvw -= rc.Premie();
  }
  lZvwLoon = zvw;
  for (TRelatiefComponent& rc : lRCColl) {
    if (rc.HeeftZvwGrondslag()) OpZvwTijdvak([&] { rc.Berekenen(); });
  }
}

// Moves X to the table when that costs less tax than the special tariff.
void TZorbLb::VoordeelCheck(TLoonComponent& X, double N, double& V) {
  const auto& jaarobject = JaarRekenobject();
  if (!(LbPhPerc == 0 && N > 0 &&
        jaarobject.MaximumLoonbelasting(GeboorteDatum, lEinddatum, Tariefgroep, Tabelkleur, Herleiding,
                                        WaJongKorting, N) >= tables::kNoMaximum)) {
    return;
  }
  Currency ak;
  const double tabel =
      BerekenLb2001(Tijdvak, Vakantiebonnen, Tariefgroep, ak, WaJongKorting, AnoniemJn, Herleiding,
                    Tabelkleur, lEinddatum, GeboorteDatum, DagenSvw, Currency::FromDouble(N + X.LoonLb()))
          .ToDouble();
  const double D = tabel - lLbNormaal - X.Lb();
  if (D <= -0.01 && Herleiding != kHerleidingStudent) {
    V += X.LoonLb();
    X.SetLb(0);
    X.SetToegepastByzonderTarief(0);
  } else {
    X.SetToegepastByzonderTarief(lByzLbPct * 100);
  }
}

void TZorbLb::BerekenLoonbelasting() {
  const auto& jaarobject = JaarRekenobject();
  lArbeidskorting = 0;
  // The maximum covers the year's wage tax so far, all special tax and the
  // normal tax together: T is what is already used of it.
  double T = CumulLb;
  bool maximumBereikt = false;

  // Special pay.
  double P = 0;
  for (const TVastComponent& v : lVCColl) {
    if (IsBijzonder(v)) P += v.BrutoWaarde();
  }
  for (const TRelatiefComponent& r : lRCColl) {
    if (IsBijzonder(r)) P += r.Premie();
  }

  // Premium correction: day-amount premiums and Zvw premiums as they would
  // be on the normal pay alone. A component counts once, in the first row it
  // matches.
  double R = 0;
  for (TRelatiefComponent& r : lRCColl) {
    if (r.LoonLbFactor == 1 && r.NettoloonFactor == 0 && r.LoonSvwFactor == 0 && r.DagBedragenJn &&
        !r.HeeftZvwGrondslag()) {
      R += r.Premie() - r.BerekenenMetAfwGrondslag(std::max(0.0, lLoonSvw - P));
    } else if (r.LoonLbFactor == -1 && r.NettoloonFactor == -1 && r.LoonSvwFactor == 0 && r.DagBedragenJn) {
      R += r.BerekenenMetAfwGrondslag(std::max(0.0, lLoonSvw - P)) - r.Premie();
    } else if (r.HeeftZvwGrondslag() && r.LoonLbFactor != 0) {
      // Recomputed on the same period as the premium itself.
      const double normaal = std::max(0.0, lZvwLoon - P);
      R += r.Premie() - OpZvwTijdvak([&] { return r.BerekenenMetAfwGrondslag(normaal); });
    }
  }
  double K = -R;

  const double L = TotaalSlnw(kSlnwLoonLb);
  if (lLoonSvw <= P && DagenSvw == 0) K = P - L;
  const double N = L - P + K;
  const double S = P - K;
  double V = 0;

  // The maximum of the year object; 999999 when the conversion rule has none.
  // 999999 means there is no maximum, so it caps nothing.
  const double M = jaarobject.MaximumLoonbelasting(GeboorteDatum, lEinddatum, Tariefgroep, Tabelkleur,
                                                   Herleiding, WaJongKorting, N + S);
  const bool heeftMaximum = M < tables::kNoMaximum;
  // Special tax within what is left of the maximum; the rest is used up by it.
  auto binnenMaximum = [&](TLoonComponent& c) {
    if (heeftMaximum && c.Lb() + T > M) {
      c.SetLb(std::max(0.0, M - T));
      maximumBereikt = true;
    }
    T += c.Lb();
  };

  for (TVastComponent& v : lVCColl) {
    if (!IsBijzonder(v)) {
      v.SetLoonOht(0);
      v.SetLoonLb(0);
      v.SetLb(0);
      continue;
    }
    const double bruto = v.BrutoWaarde();
    v.SetLoonOht(P != 0 ? bruto - bruto * K / P : bruto);
    v.SetLoonLb(v.LoonOht());
    if (v.ByzCode == 2) {
      v.SetLb(RondAfNaarBeneden(2, v.LoonLb() * lByzLbPct));
      v.SetToegepastByzonderTarief(lByzLbPct * 100);
    } else if (v.ByzCode == 3) {
      v.SetLb(RondAfNaarBeneden(2, v.LoonLb() * v.AfwByzTarFractie()));
      v.SetToegepastByzonderTarief(v.AfwByzTarFractie() * 100);
    } else {
      v.SetLb(RondAfNaarBeneden(2, v.LoonLb() * lByzLbPct));
      VoordeelCheck(v, N, V);
    }
    binnenMaximum(v);
  }

  for (TRelatiefComponent& r : lRCColl) {
    if (!IsBijzonder(r)) {
      r.SetLoonOht(0);
      r.SetLoonLb(0);
      r.SetLb(0);
      continue;
    }
    r.SetLoonOht(P != 0 ? r.Premie() - r.Premie() * K / P : r.Premie());
    r.SetLoonLb(r.LoonOht());
    r.SetLb(RondAfNaarBeneden(2, r.LoonLb() * lByzLbPct));
    r.SetToegepastByzonderTarief(lByzLbPct * 100);
    // The advantage rule first, so that only tax that stays special counts
    // against the maximum.
    if (r.ByzVoordeel) VoordeelCheck(r, N, V);
    binnenMaximum(r);
  }

  lLoonLbNormaal = N + V;

  // Normal wage tax.
  const Currency loon = Currency::FromDouble(lLoonLbNormaal);
  if (LbPhPerc != 0) {
    lLbNormaal = RondAfNaarBeneden(2, LbPhPerc * lLoonLbNormaal / 100);
  } else {
    Currency ak;
    if (Herleiding == kHerleidingStudent) {
      // Student scheme: the year so far on the quarter table, less the tax already paid.
      const double cumulatief = BerekenLb2001(4, Vakantiebonnen, Tariefgroep, ak, WaJongKorting, AnoniemJn, 0,
                                              Tabelkleur, lEinddatum, GeboorteDatum, DagenSvw,
                                              Currency::FromDouble(lLoonLbNormaal + CumulLoonLb))
                                    .ToDouble();
      lLbNormaal = std::max(0.0, cumulatief - CumulLb);
      lArbeidskorting = std::max(0.0, ak.ToDouble() - CumulAk);
    } else if (Salarysplit > Currency()) {
      const double split = Salarysplit.ToDouble();
      const double binnenland = (1 - split) * lLoonLbNormaal;
      Currency akA;
      Currency akB;
      const Currency A = BerekenLb2001(Tijdvak, Vakantiebonnen, Tariefgroep, akA, WaJongKorting, AnoniemJn, 1,
                                       Tabelkleur, lEinddatum, GeboorteDatum, DagenSvw, loon);
      const Currency B =
          BerekenLb2001(Tijdvak, Vakantiebonnen, Tariefgroep, akB, WaJongKorting, AnoniemJn, 3, Tabelkleur,
                        lEinddatum, GeboorteDatum, DagenSvw, Currency::FromDouble(binnenland));
      lLbNormaal = (A + B).ToDouble();
      lArbeidskorting = (akA + akB).ToDouble();
      AddMelding(Melding(MeldingId::LB004,
                         {FormatBedragMetScheiding(lLoonLbNormaal), FormatBedragMetScheiding(binnenland)}));
    } else {
      lLbNormaal = BerekenLb2001(Tijdvak, Vakantiebonnen, Tariefgroep, ak, WaJongKorting, AnoniemJn,
                                 Herleiding, Tabelkleur, lEinddatum, GeboorteDatum, DagenSvw, loon)
                       .ToDouble();
      lArbeidskorting = ak.ToDouble();
    }
    if (heeftMaximum && T + lLbNormaal > M) {
      lLbNormaal = std::max(0.0, M - T);
      maximumBereikt = true;
    }
  }

  if (llvkorting != 0) lLbNormaal = std::max(0.0, lLbNormaal - llvkorting);
  if (maximumBereikt) AddMelding(Melding(MeldingId::LB002));

  lLbByz = 0;
  lLoonLbByz = 0;
  for (const TVastComponent& v : lVCColl) {
    if (!IsBijzonder(v)) continue;
    lLoonLbByz += v.LoonLb();
    lLbByz += v.Lb();
    if (LbPhPerc == 0 && N > 0) {
      Currency ak;
      const double tabel = BerekenLb2001(Tijdvak, Vakantiebonnen, Tariefgroep, ak, WaJongKorting, AnoniemJn,
                                         Herleiding, Tabelkleur, lEinddatum, GeboorteDatum, DagenSvw,
                                         Currency::FromDouble(lLoonLbNormaal + v.LoonLb()))
                               .ToDouble();
      const double D = tabel - lLbNormaal - v.Lb();
      if (D <= -0.01 && Herleiding != kHerleidingStudent && v.ByzComponent != 126) {
        AddMelding(Melding(MeldingId::LB001, {v.Naam, FormatBedrag(-D)}));
      }
    }
  }
  for (const TVastComponent& v : lVCColl) {
    if (v.ByzComponent == 126 && v.BrutoWaarde() > 0) {
      AddMelding(Melding(MeldingId::LB003, {FormatBedragMetScheiding(v.BrutoWaarde() - v.Lb()),
                                            FormatBedragMetScheiding(v.Lb())}));
    }
  }
  for (const TRelatiefComponent& r : lRCColl) {
    if (!IsBijzonder(r)) continue;
    lLoonLbByz += r.LoonLb();
    lLbByz += r.Lb();
  }
  lLoonLbByz -= V;
}

}  // namespace tavinor::calc
