// The steps of the year rules: time factors, the maximum wage tax from a
// record or by formula, the labour credit from 2009 and the bracket by a
// year's own widths.

#include "calc/years/year_rule_steps.h"

#include <algorithm>

#include "calc/routines/brackets.h"
#include "calc/routines/conversion.h"
#include "calc/routines/dates.h"
#include "calc/routines/exact_arithmetic.h"
#include "calc/routines/labour_credit_steps.h"
#include "calc/routines/rounding.h"

namespace tavinor::calc::year_steps {
namespace {

// Maps the table code to its number of pay periods per year, with code 0 counting days; an unknown
// code gives 0, which makes every time factor built on it 0.
double PeriodsPerYear(int tabel) {
  switch (tabel) {
    case 0: return tables::kDaysPerYear;
    case 1: return 52;
    case 2: return 13;
    case 3: return 12;
    case 4: return 4;
    case 5: return 1;
    default: return 0;
  }
}

// The same mapping on the 261-day basis, where a year holds 52.2 weeks or 13.05 four-week periods
// instead of 52 and 13.
double PeriodsPerYear261(int tabel) {
  switch (tabel) {
    case 0: return tables::kDaysPerYear261;
    case 1: return 52.2;
    case 2: return 13.05;
    case 3: return 12;
    case 4: return 4;
    case 5: return 1;
    default: return 0;
  }
}

// The wage at which the labour credit is fully phased out.
constexpr double kHighestWage = 999999;

// Turns whole euros into the scaled integer units of Currency, so that euro parameters can be
// mixed with scaled amounts.
int64_t Euros(int64_t euros) { return euros * Currency::kScale; }

}  // namespace

// Regime 1 takes the fixed voucher day count, regime 2 the caller's voucher_days, and any other
// value the full year. Without vouchers, days equals kDaysPerYear and the factor is just the
// period count, e.g. 52 for weekly tables.
double TimeFactor(int tabel, int vakantiebonnen, int voucher_days, bool exact) {
  const double days = vakantiebonnen == 1   ? tables::kDaysWithVouchers1
                      : vakantiebonnen == 2 ? voucher_days
                                            : tables::kDaysPerYear;
  const double factor = PeriodsPerYear(tabel) / tables::kDaysPerYear * days;
  return exact ? factor : RondAfNaarBeneden(3, factor);
}

double TimeFactor261(const TJaarRekenobject& rules, int tabel, int vakantiebonnen, int jaar,
                     bool exact) {
  // With vouchers the object's ordinary time factor is returned, so the 261-day basis is used only
  // without vouchers. Then the day terms cancel and tabel 2 gives 13.05.
  if (vakantiebonnen != 0) return rules.BerekenTijdFactor(tabel, vakantiebonnen, jaar, exact);
  const double factor =
      PeriodsPerYear261(tabel) / tables::kDaysPerYear261 * tables::kDaysPerYear261;
  return exact ? factor : RondAfNaarBeneden(3, factor);
}

bool HasMaximum(int herleiding) { return herleiding == 1 || herleiding == 7 || herleiding == 8; }

// Slots 1 and 2 are under 65 and slots 7 and 8 are 65 and over, chosen by whether tariefgroep is
// above 0. tabelkleur 0 with a tariff group moves one slot up, and under 65 also by age at the end
// of the previous year. Example: tariefgroep 1, tabelkleur 0, previous-year age 60 gives 2 + 1 + 2
// = 5, so slots run 1 to 9.
int MaximumSlot(int age, int age_end_of_previous_year, int tariefgroep, int tabelkleur) {
  const bool older = age >= 65;
  int slot = older ? (tariefgroep > 0 ? 8 : 7) : (tariefgroep > 0 ? 2 : 1);
  if (tabelkleur == 0 && tariefgroep >= 1) {
    ++slot;
    if (!older) {
      const int e = age_end_of_previous_year;
      if (e >= 62) {
        slot += 3;
      } else if (e >= 60) {
        slot += 2;
      } else if (e >= 57) {
        slot += 1;
      }
    }
  }
  return slot;
}

double MaximumFromRecord(const tables::MaximumRecord& record, Date geboortedatum, Date einddatum,
                         int tariefgroep, int tabelkleur, int herleiding) {
  if (!HasMaximum(herleiding)) return tables::kNoMaximum;
  const std::array<int, 9>& amounts = herleiding == 1   ? record.rule1
                                      : herleiding == 7 ? record.rule7
                                                        : record.rule8;
  // The slot is 1-based, hence slot - 1 in the index; at() throws on a bad index rather than
  // reading past the record.
  const int slot = MaximumSlot(BepaalLeeftijd(einddatum, geboortedatum),
                               LeeftijdEindVorigJaar(einddatum, geboortedatum), tariefgroep,
                               tabelkleur);
  // An empty entry (0) is a group the rule has no maximum for, not a maximum of nothing.
  const int amount = amounts.at(static_cast<std::size_t>(slot - 1));
  return amount == 0 ? tables::kNoMaximum : amount;
}

double MaximumByFormula(const TJaarRekenobject& rules, bool reduce_limit_3, Date geboortedatum,
                        Date einddatum, int tariefgroep, int tabelkleur, int herleiding,
                        double rekenloon) {
  if (!HasMaximum(herleiding)) return tables::kNoMaximum;
  const int jaar = JaarVan(einddatum);
  const int maand = MaandVan(einddatum);
  const int age = BepaalLeeftijd(einddatum, geboortedatum);

  const ConversionRatio ratio = HerleidRatio(jaar, maand, herleiding, false, false, age);
  // The yearly general credit is scaled to the period by the conversion ratio in 128-bit
  // arithmetic and rounded up.
  const int64_t general_credit = Divide(Int128{ratio.numerator} * tables::kGeneralCredit.At(jaar),
                                        ratio.denominator, Rounding::kCeiling);
  // End of bracket 2.
  const int limit = reduce_limit_3 ? BracketLimit(3, geboortedatum, einddatum)
                                   : tables::kBracketLimit3.At(jaar);
  // Both labour credits are computed up front; which one is subtracted depends on whether the wage
  // reaches the phase-out start, which is the credit's s parameter rounded to a multiple of the
  // table step.
  const double credit_at_limit =
      rules.BerekenArbeidskorting(limit, einddatum, geboortedatum, herleiding, false, false);
  const double credit_at_top =
      rules.BerekenArbeidskorting(kHighestWage, einddatum, geboortedatum, herleiding, false, false);
  const double phase_out_start =
      AfrondenOpVeelvoud(tables::kTableStep.At(jaar), tables::kLabourCredit.At(jaar).s);

  // Integer division of the raw amount by the scale drops the cents before the value becomes a
  // double.
  double maximum = static_cast<double>(
      YearlyWageTax(herleiding, false, geboortedatum, einddatum, Currency::FromEuros(limit)).raw() /
      Currency::kScale);
  // Credits reduce the maximum only with a tariff group, and the labour credit only for tabelkleur
  // 0.
  if (tariefgroep > 0) {
    maximum -= static_cast<double>(general_credit);
    if (tabelkleur == 0) maximum -= rekenloon >= phase_out_start ? credit_at_top : credit_at_limit;
  }
  return maximum;
}

double LabourCreditFrom2009(double rekenloon, Date einddatum, Date geboortedatum, int herleiding,
                            bool excl12pct, bool voor_max_lb) {
  const int jaar = JaarVan(einddatum);
  const int maand = MaandVan(einddatum);
  const int age = BepaalLeeftijd(einddatum, geboortedatum);
  const tables::LabourCreditParameters& parameters = tables::kLabourCredit.At(jaar);

  LabourCreditTerms terms = TermsOf(parameters);
  ApplyOlderWorkerRates(terms, parameters, LeeftijdEindVorigJaar(einddatum, geboortedatum), age);
  int64_t phase_out_rate = ToScaled(parameters.r, kRateDecimals);
  int64_t phase_out_max = Euros(parameters.z);

  const ConversionRatio ratio = HerleidRatio(jaar, maand, herleiding, voor_max_lb, false, age);
  // A ratio of one leaves the yearly terms as they are; otherwise rates, caps, m1 and the
  // phase-out are all converted to the period.
  if (!ratio.IsOne()) {
    const int vlaggen = voor_max_lb ? kFlagFinalLevyTable : 0;
    terms.p1 = ConvertRateUp(terms.p1, ratio);
    terms.p2 = ConvertRateUp(terms.p2, ratio);
    terms.max = ConvertAmount(jaar, maand, herleiding, false, vlaggen, terms.max, false, age);
    // rate (10^-5) × threshold (10^-4) truncated to whole euros.
    terms.m1 = Euros(Divide(Int128{terms.p1} * terms.g, Int128{100'000} * Currency::kScale,
                            Rounding::kTowardZero));
    phase_out_rate =
        Divide(Int128{phase_out_rate} * ratio.numerator, ratio.denominator, Rounding::kTowardZero);
    phase_out_max = ConvertAmount(jaar, maand, herleiding, true, vlaggen, phase_out_max, false, age);
    // Over 65 under rule 0, the converted phase-out cap loses one euro and the rate is replaced by
    // the over-65 rate.
    if (age > 65 && herleiding == 0) {
      phase_out_max -= Euros(1);
      phase_out_rate = ToScaled(tables::kLabourCreditPhaseOutRateOver65, kRateDecimals);
    }
  }
  if (excl12pct) ExcludeHolidayAllowance(terms);

  const int64_t wage = ToScaled(rekenloon, 4);
  Int128 credit = CreditBeforePhaseOut(terms, wage);
  const int64_t phase_out_start = Euros(parameters.s);
  // Above the start, the credit drops by the excess times the rate. The cap is multiplied by
  // 100000 to match the rate's 10^-5 scale. The final floor division yields whole euros.
  if (wage > phase_out_start) {
    credit -= std::min(Int128{wage - phase_out_start} * phase_out_rate,
                       Int128{phase_out_max} * 100'000);
  }
  return static_cast<double>(Divide(credit, kCreditUnitsPerEuro, Rounding::kFloor));
}

// Widths are cumulative: with widths 10, 20 and 30 the ends are 10, 30 and 60 euros, so a wage of
// 25 is bracket 2, exactly 10 stays in bracket 1, and anything above 60 is bracket 4.
int BracketByWidths(const tables::BracketWidths& widths, Currency loon, Date geboortedatum) {
  const std::array<int, 3>& w =
      GeborenVanaf1946(geboortedatum) ? widths.born_1946_or_later : widths.born_before_1946;
  int64_t end = 0;
  for (int k = 0; k < 3; ++k) {
    end += w[static_cast<std::size_t>(k)];
    if (loon <= Currency::FromEuros(end)) return k + 1;
  }
  return 4;
}

}  // namespace tavinor::calc::year_steps
