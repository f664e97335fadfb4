/*
 * Works out the limits and amounts of the low-wage, long-term-unemployed and education payment
 * reductions from an input struct. Bereken does the arithmetic on its own input, and
 * Bepaalverminderingen runs it under GuardedAction. The TZorbLb methods fill that input from the
 * object's fields. BepaalAfdrachtGrenzen asks for the limits only. BerekenAfdrachtverminderingen
 * computes the amounts into lAfdracht, adds the child and seafaring parts, and emits the messages.
 */
#include "calc/engine/payment_reductions.h"

#include <algorithm>

#include "calc/engine/messages.h"
#include "calc/engine/zorb_lb.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/rounding.h"
#include "calc/routines/yearly_tables.h"

namespace tavinor::calc {
namespace {

constexpr double kVolleWeek = 36;        // hours that count as a full week
constexpr double kVolleWeek311298 = 32;  // the same for the 31-12-1998 regime
constexpr double kGeenGrens = 999999999;

// Op rounds up to cents, Half rounds to cents and HeleEuros rounds to whole euros.
double Op(double x) { return RondAfNaarBoven(2, x); }
double Half(double x) { return RondAf(2, x); }
double HeleEuros(double x) { return RondAf(0, x); }

void Bereken(const AfdrachtInvoer& in, AfdrachtUitkomst& out) {
  // Resets every output so that an early return leaves all zeros and nothing from an earlier call
  // stays.
  out = AfdrachtUitkomst{};
  const double F = in.F;
  const double E = in.E;
  if (F == 0 || E == 0) return;
  const int Y = in.jaar;
  // Hours are capped at a full week, and limits and amounts scale by h/36, e.g. 18 hours give half
  // the full-week figure.
  const double h = std::min(in.UrenPwk, kVolleWeek);

  // Low wages, over 22 only.
  if (in.leeftijd > 22) {
    const double maximum = tables::kLowWageMaximumYearly.At(Y);
    // The monthly limit times 12 in whole euros, brought to the period with F and rounded up, then
    // scaled by hours, e.g. 1000 a month with F 12 and 36 hours gives 1000.
    out.AfLaagGrens = Half(h * Op(HeleEuros(tables::kLowWageLimitMonthly.At(Y) * 12) / F) / kVolleWeek);
    const double waarde = Half(h * Op(maximum / E) / kVolleWeek);
    // Capped so this year's use cannot pass the maximum, e.g. maximum 2000, earlier use 1900 and
    // amount 300 give min(2200, 2000) - 1900 = 100.
    out.AfLaagWaarde = std::min(waarde + in.CumulAfLaag, maximum) - in.CumulAfLaag;
  }

  // Long-term unemployed.
  {
    const double maximum = tables::kUnemployedMaximumYearly.At(Y);
    const double maandgrens = in.AfdrachtWerk50plus ? tables::kUnemployed50PlusLimitMonthly.At(Y)
                                                    : tables::kUnemployedLimitMonthly.At(Y);
    const double grens = Op(HeleEuros(maandgrens * 12) / F);
    const double waarde = Op(maximum / E);
    // Under the 31-12-1998 regime, hours count up to 32 and a full week is 32 hours.
    const double uren = in.AfdrachtWerk311298 ? std::min(h, kVolleWeek311298) : h;
    const double week = in.AfdrachtWerk311298 ? kVolleWeek311298 : kVolleWeek;
    out.AfWerkGrens = Half(uren * grens / week);
    out.AfWerkWaarde = std::min(Half(uren * waarde / week) + in.CumulAfWerk, maximum) - in.CumulAfWerk;
  }

  // Education.
  if (!(in.AfdrachtSchoolKorting && in.leeftijd < 23 && Y <= 2003)) {
    const double basis = Y == 2012 && !in.AfdrachtSchool25GrensJn
                             ? tables::kEducationBaseAmount2012WithoutAgeLimit
                             : tables::kEducationBaseAmount.At(Y);
    const double A = tables::kEducationAmountA.At(Y);
    const double B = tables::kEducationAmountB.At(Y);
    const double perEvc = tables::kAmountPerEvcProcedure.At(Y);
    out.AfSchoolGrens = Half(h * Op(HeleEuros(tables::kEducationLimitMonthly.At(Y) * 12) / F) / kVolleWeek);
    // The limit stays only with the reduction switch on, or with the age-25 limit for someone
    // under 25; otherwise there is no limit.
    if (!in.AfdrachtSchoolKorting && (!in.AfdrachtSchool25GrensJn || in.leeftijd >= 25))
      out.AfSchoolGrens = kGeenGrens;
    double N = 0;
    // Chosen in this order: no education gives 0, then combination with internship gives A+B,
    // combination gives base+A, reduction gives A, internship gives B, and otherwise the base.
    if (!in.AfSchoolJn)
      N = 0;
    else if (in.AfdrachtSchoolCombiStage)
      N = A + B;
    else if (in.AfdrachtSchoolCombi)
      N = basis + A;
    else if (in.AfdrachtSchoolKorting)
      N = A;
    else if (in.AfdrachtSchoolStage)
      N = B;
    else
      N = basis;
    // EVC amounts join the period spread unless they count once; once-only EVC amounts are added
    // in full after the cap.
    const double Q = in.AfSchoolEVC >= 1 && !in.AfSchoolEvc1x ? in.AfSchoolEVC * perEvc : 0;
    const double R = N + Q;
    double waarde = Half(h * Op(R / E) / kVolleWeek);
    waarde = std::min(R, waarde + in.CumulAfSchool) - in.CumulAfSchool;
    if (in.AfSchoolEVC > 0 && in.AfSchoolEvc1x) waarde += in.AfSchoolEVC * perEvc;
    out.AfSchoolWaarde = waarde;
  }

  // Joint maximum of low wages and education.
  out.AfSamenloop = Half(h * Op(HeleEuros(tables::kJointMaximumYearly.At(Y)) / E) / kVolleWeek);

  // Limits-only input stops before any amount is zeroed.
  if (in.toetsloon == kAlleenGrenzen) return;

  // An amount is 0 when its reduction is not chosen or the test wage is above its limit.
  if (!in.AfLaagJn || in.toetsloon > out.AfLaagGrens) out.AfLaagWaarde = 0;
  if (!in.AfWerkJn || in.toetsloon > out.AfWerkGrens) out.AfWerkWaarde = 0;
  if ((!in.AfSchoolJn && in.AfSchoolEVC < 1) || in.toetsloon > out.AfSchoolGrens) out.AfSchoolWaarde = 0;
  // Low wages give way to education under the joint maximum, e.g. joint 500, education 300 and low
  // wages 400 leave low wages at 200.
  if (out.AfLaagWaarde + out.AfSchoolWaarde > out.AfSamenloop) {
    out.AfLaagWaarde = std::max(0.0, out.AfSamenloop - out.AfSchoolWaarde);
  }
}

}  // namespace

void Bepaalverminderingen(const AfdrachtInvoer& in, AfdrachtUitkomst& out) {
  GuardedAction("Bepaalverminderingen", [&] { Bereken(in, out); });
}

AfdrachtInvoer TZorbLb::AfdrachtInvoerVanObject(double toetsloon) const {
  AfdrachtInvoer in;
  in.jaar = lJaar;
  in.leeftijd = lLeeftijd;
  in.toetsloon = toetsloon;
  in.AfLaagJn = AfLaagJn;
  in.AfWerkJn = AfWerkJn;
  in.AfSchoolJn = AfSchoolJn;
  in.AfdrachtSchoolKorting = AfdrachtSchoolKorting;
  in.AfdrachtSchoolCombi = AfdrachtSchoolCombi;
  in.AfdrachtSchoolStage = AfdrachtSchoolStage;
  in.AfdrachtSchoolCombiStage = AfdrachtSchoolCombiStage;
  in.AfdrachtSchool25GrensJn = AfdrachtSchool25GrensJn;
  in.AfSchoolEVC = AfSchoolEVC;
  in.AfSchoolEvc1x = AfSchoolEvc1x;
  in.AfdrachtWerk50plus = AfdrachtWerk50plus;
  in.AfdrachtWerk311298 = AfdrachtWerk311298;
  in.UrenPwk = UrenPwk;
  in.CumulAfLaag = CumulAfLaag;
  in.CumulAfWerk = CumulAfWerk;
  in.CumulAfSchool = CumulAfSchool;
  // On a day table the factors count per day of the period.
  const double dagen = Tijdvak == 0 && DagenSvw > 1 ? DagenSvw : 1;
  in.F = lTijdFactorZonderVakbon / dagen;
  in.E = lTijdFactorExact / dagen;
  return in;
}

void TZorbLb::BepaalAfdrachtGrenzen() {
  // All three reductions are on and earlier use is 0, so every limit is computed whatever the user
  // chose; only the limits are copied back.
  AfdrachtInvoer in = AfdrachtInvoerVanObject(kAlleenGrenzen);
  in.AfLaagJn = in.AfWerkJn = in.AfSchoolJn = true;
  in.CumulAfLaag = in.CumulAfWerk = in.CumulAfSchool = 0;
  AfdrachtUitkomst out;
  Bepaalverminderingen(in, out);
  lAfdracht.AfLaagGrens = out.AfLaagGrens;
  lAfdracht.AfWerkGrens = out.AfWerkGrens;
  lAfdracht.AfSchoolGrens = out.AfSchoolGrens;
}

void TZorbLb::BerekenAfdrachtverminderingen() {
  // Without LB wage or a deviating test wage, the amounts are zeroed and the rest, messages
  // included, is skipped.
  if (lLoonLbByz + lLoonLbNormaal == 0 && AfdrachtAfwijkendLoonLB == 0) {
    lAfdracht.AfLaagWaarde = lAfdracht.AfWerkWaarde = lAfdracht.AfSchoolWaarde = 0;
    lAfdrachtZeevaartWaarde = 0;
    return;
  }
  const double toetsloon = AfdrachtAfwijkendLoonLB != 0 ? AfdrachtAfwijkendLoonLB : lLoonLbNormaal;
  AfdrachtInvoer in = AfdrachtInvoerVanObject(toetsloon);

  // A trial run tells whether the low-wage reduction would apply (only in
  // the years that have one).
  if (!AfLaagJn && lJaar >= tables::kFirstYear && lJaar <= tables::kLastYear &&
      tables::kLowWageMaximumYearly.At(lJaar) != 0) {
    // A copy with low wages on changes only the message, not the real outcome.
    AfdrachtInvoer proef = in;
    proef.AfLaagJn = true;
    AfdrachtUitkomst proefUit;
    Bepaalverminderingen(proef, proefUit);
    if (proefUit.AfLaagWaarde > 0 && toetsloon > 0) AddMelding(Melding(MeldingId::AF001));
  }
  Bepaalverminderingen(in, lAfdracht);

  // Before 2004 the child part is 30% of the total minus Eb, e.g. (1000 - 200) * 0.3 = 240; from
  // 2004 the total is taken as is, and a negative result becomes 0.
  lAfKinderWaarde = lJaar < 2004 ? RondAf(2, (AfKinderTotaal - AfKinderEb) * 0.3) : AfKinderTotaal;
  if (lAfKinderWaarde < 0) lAfKinderWaarde = 0;

  if (AfdrachtZeevaart == 0) lAfdrachtZeevaartWaarde = 0;
  if (AfdrachtZeevaart == 1) lAfdrachtZeevaartWaarde = RondAf(0, toetsloon * tables::kSeafaringRate1);
  if (AfdrachtZeevaart == 2) lAfdrachtZeevaartWaarde = RondAf(0, toetsloon * tables::kSeafaringRate2);

  if (AfLaagJn && lAfdracht.AfLaagWaarde == 0) {
    // AF008 explains a nil low-wage amount when a combination education amount is positive;
    // otherwise AF002 reports the test wage as too high.
    AddMelding(Melding(lAfdracht.AfSchoolWaarde > 0 && AfdrachtSchoolCombi ? MeldingId::AF008Scholing
                                                                           : MeldingId::AF002));
  }
  if (AfWerkJn && lAfdracht.AfWerkWaarde == 0) AddMelding(Melding(MeldingId::AF004));
  if (AfSchoolJn && lAfdracht.AfSchoolWaarde == 0) AddMelding(Melding(MeldingId::AF005));

  const double totaal = lAfdracht.AfLaagWaarde + lAfdracht.AfWerkWaarde + lAfdracht.AfSchoolWaarde +
                        lAfKinderWaarde + lAfdrachtZeevaartWaarde + AfOverig;
  // AF007 gives the excess of all reductions over the LB, e.g. LB 800 against 1000 gives "200.00".
  if (lLbNormaal + lLbByz < totaal) {
    AddMelding(Melding(MeldingId::AF007, {FormatBedrag(totaal - lLbNormaal - lLbByz)}));
  }
}

}  // namespace tavinor::calc
