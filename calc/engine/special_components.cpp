// Special components: savings amounts and capped allowances before a run,
// the SVW wage with the component that absorbs a negative SVW wage, and the
// split component derived from the LB wage.

#include <algorithm>
#include <cmath>

#include "calc/engine/messages.h"
#include "calc/engine/zorb_lb.h"
#include "calc/routines/rounding.h"
#include "calc/routines/yearly_tables.h"

namespace tavinor::calc {
namespace {

// A yearly figure; 0 for a year without one.
double OfYear(const tables::ByYear<double>& table, int year) {
  if (year < tables::kFirstYear || year > tables::kLastYear) return 0;
  return table.At(year);
}

}  // namespace

void TZorbLb::BeperkSpecialeComponenten() {
  const double spaarPct = OfYear(tables::kSavingsFinalLevyRate, lJaar);
  double ruimte = std::max(0.0, OfYear(tables::kSavingsMaximum, lJaar) - CumulSpaarwinst);
  bool afgetopt = false;

  // Profit sharing counts at half against the savings maximum.
  for (TVastComponent& v : lVCColl) {
    if (v.ByzComponent != special_code::kProfitSharing) continue;
    v.SetBrutoWaarde(v.Waarde / 2 > ruimte ? ruimte * 2 : v.Waarde);
    ruimte -= v.BrutoWaarde() / 2;
    v.EindheffingPct = spaarPct;
    if (std::fabs(v.BrutoWaarde() - v.Waarde) >= 0.01) afgetopt = true;
  }
  for (TVastComponent& v : lVCColl) {
    if (v.ByzComponent != special_code::kSavingsWage) continue;
    v.SetBrutoWaarde(v.Waarde > ruimte ? ruimte : v.Waarde);
    ruimte -= v.BrutoWaarde();
    v.EindheffingPct = spaarPct;
    if (std::fabs(v.BrutoWaarde() - v.Waarde) >= 0.01) afgetopt = true;
    if (Tariefgroep == 0 && lJaar > 2004 && v.BrutoWaarde() > 0) {
      AddMelding(Melding(MeldingId::SP004, {v.Naam}));
    }
  }
  if (afgetopt) AddMelding(Melding(MeldingId::SP001, {lJaar <= 2003 ? "-/winstdelings" : ""}));

  if (lJaar > 2003) {
    const double maximum = OfYear(tables::kCode109Maximum, lJaar);
    for (TVastComponent& v : lVCColl) {
      if (v.ByzComponent != special_code::kCappedAllowance) continue;
      v.EindheffingPct = OfYear(tables::kCode109FinalLevyRate, lJaar);
      if (maximum < v.Waarde) {
        v.SetBrutoWaarde(maximum);
        if (std::fabs(v.BrutoWaarde() - v.Waarde) >= 0.01) {
          AddMelding(Melding(MeldingId::AF008Afgetopt, {v.Naam, FormatBedrag(v.Waarde - v.BrutoWaarde())}));
        }
      }
    }
  }

  if (lJaar > 2004) {
    for (TVastComponent& v : lVCColl) {
      if (v.ByzComponent != special_code::kAllowanceExcessReported) continue;
      v.EindheffingPct = EhBrutoPct();
      if (lTijdFactorExact == 0) {
        v.SetBrutoWaarde(0);
        AddMelding(Melding(MeldingId::AF010, {v.Naam}));
        continue;
      }
      // The excess over the untaxed maximum stays in the pay and is only reported.
      const double periodeMax =
          RoundToCentsHalfAwayFromZero(OfYear(tables::kCode110YearlyMaximum, lJaar) / lTijdFactorExact);
      if (periodeMax < v.Waarde) {
        v.SetBrutoWaarde(v.Waarde);
        if (std::fabs(v.BrutoWaarde() - periodeMax) >= 0.01) {
          AddMelding(Melding(MeldingId::AF009, {v.Naam, FormatBedrag(v.Waarde - periodeMax)}));
        }
      }
    }
  }
}

void TZorbLb::BerekenLoonSvw() {
  // Components with code 150 give up what is needed to bring a negative SVW
  // wage to 0. The cut is worked out afresh on every SVW wage, from the
  // entered amount: a cut an earlier pass needed is given back once the
  // wage has room for it (a gross amount, that is; one the searches set
  // keeps its gross).
  for (TVastComponent& v : lVCColl) {
    if (v.ByzComponent == special_code::kAbsorbsNegativeSvwWage && v.BNW == kBnwBruto) {
      v.SetBrutoWaarde(v.BuitenNettoBruto && !lInclBuitenNettoBruto ? 0 : v.Waarde);
    }
  }
  double W = lVCColl.TotaalSlnwWaarde(kSlnwLoonSvw) + lRCColl.TotaalSlnwWaarde(kSlnwLoonSvw, false);
  for (TVastComponent& v : lVCColl) {
    if (v.ByzComponent != special_code::kAbsorbsNegativeSvwWage) continue;
    if (W < 0 && v.BrutoWaarde() > 0) {
      const double b = W + v.BrutoWaarde();
      v.SetBrutoWaarde(std::min(std::max(b, 0.0), v.Waarde));
      W = b - v.BrutoWaarde();
    }
  }
  lLoonSvw = W;
  lLoonSvwNormaal =
      lVCColl.TotaalSlnwWaarde(kSlnwLoonSvw, true) + lRCColl.TotaalSlnwWaarde(kSlnwLoonSvw, true);
}

void TZorbLb::BerekenSplitsComponent() {
  const double deel = Salarysplit > Currency() ? (1 - Salarysplit.ToDouble()) * 3 / 7 : 3.0 / 7;
  for (TVastComponent& v : lVCColl) {
    if (v.ByzComponent != special_code::kSplitShare) continue;
    const double berekend = RondAf(2, (lLoonLbNormaal + lLoonLbByz) * deel);
    v.SetBrutoWaarde(v.Waarde != 0 && v.Waarde <= berekend ? v.Waarde : berekend);
  }
}

}  // namespace tavinor::calc
