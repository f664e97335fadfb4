/*
 * Works out bracket percentages (in hundredths of a percent), bracket limits and the yearly wage
 * tax from the yearly tables. TaxBasisPoints and PremiumBasisPoints both feed LbPhBasisPoints.
 * BracketLimit feeds BracketOf and YearlyWageTax, which cuts the wage into bracket slices and
 * prices each slice at its LbPh percentage. The exact forms throw. The Dutch-named routines run
 * them inside Guarded, which reports the failure under the routine's name and returns the fallback
 * value given to it.
 */
#include "calc/routines/brackets.h"

#include <algorithm>
#include <stdexcept>

#include "calc/routines/dates.h"
#include "calc/routines/exact_arithmetic.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/yearly_tables.h"

namespace tavinor::calc {
namespace {

// Two decimals become an integer, so 12.55 % is held as 1255 and all later sums stay exact.
int64_t BasisPoints(double percent) { return ToScaled(percent, 2); }

// These three rules are the only ones that can keep premiums in brackets 3 and 4 (see the test in
// PremiumBasisPoints).
bool IsPremiumOnlyRule(int herleiding) {
  return herleiding == 1 || herleiding == 7 || herleiding == 8;
}

// This runs before any table read, so the schijf − 1 index in TaxBasisPoints stays within 0 … 3.
void CheckBracket(int schijf) {
  if (schijf < 1 || schijf > 4) throw std::out_of_range("schijf buiten 1 … 4");
}

// The final-levy table flag swaps only the list of changes. InForce then picks the value in force
// for that year and month.
int64_t MedicalBasisPoints(int jaar, int vlaggen, int maand) {
  const auto& changes = (vlaggen & kFlagFinalLevyTable) ? tables::kMedicalRateChangesFinalLevy
                                                         : tables::kMedicalRateChanges;
  return BasisPoints(tables::InForce(tables::kMedicalRate, changes, jaar, maand));
}

int64_t TaxBasisPoints(int schijf, int jaar, int vlaggen, int maand) {
  // Bracket 2 of 2003 has its own rate when either final-levy flag is set; the month plays no
  // part.
  if (schijf == 2 && jaar == 2003 && (vlaggen & (kFlagFinalLevyTariff | kFlagFinalLevyTable))) {
    return BasisPoints(tables::kTaxRateBracket2In2003FinalLevy);
  }
  const auto& rates = tables::InForce(tables::kTaxRate, tables::kTaxRateChanges, jaar, maand);
  return BasisPoints(rates[static_cast<std::size_t>(schijf - 1)]);
}

}  // namespace

int64_t PremiumBasisPoints(int schijf, int herleiding, int jaar, int vlaggen, int leeftijd,
                           int maand) {
  CheckBracket(schijf);
  // Read every table first, so that a year without figures fails whatever the bracket.
  const int64_t old_age = BasisPoints(tables::kOldAgeRate.At(jaar));
  const int64_t survivors = BasisPoints(tables::kSurvivorsRate.At(jaar));
  const int64_t medical = MedicalBasisPoints(jaar, vlaggen, maand);
  // Example: schijf 3, rule 7, vlaggen 1 → premiums kept; rule 0 with vlaggen 1, or rule 7 with
  // vlaggen 0 → 0.
  if (schijf >= 3 && !((vlaggen & kFlagPremiumsAboveBracket2) && IsPremiumOnlyRule(herleiding))) {
    return 0;
  }
  const tables::ConversionRule& rule = tables::ConversionRuleOf(herleiding);
  int64_t total = 0;
  // The old-age part drops out once the age reaches the end age; survivors and medical do not
  // depend on age.
  if (rule.old_age && leeftijd < tables::kOldAgePremiumEndAge) total += old_age;
  if (rule.survivors) total += survivors;
  if (rule.medical) total += medical;
  return total;
}

int64_t LbPhBasisPoints(int schijf, int herleiding, int jaar, int vlaggen, int leeftijd,
                        int maand) {
  CheckBracket(schijf);
  // The tax is read even when the rule drops it, so a year without figures fails the same way for
  // every rule.
  const int64_t tax = TaxBasisPoints(schijf, jaar, vlaggen, maand);
  const int64_t premium = PremiumBasisPoints(schijf, herleiding, jaar, vlaggen, leeftijd, maand);
  return (tables::ConversionRuleOf(herleiding).tax ? tax : 0) + premium;
}

// Returns the lower end of bracket k in whole euros, so bracket 1 starts at 0.
int BracketLimit(int k, Date geboortedatum, Date einddatum) {
  const int jaar = JaarVan(einddatum);
  switch (k) {
    case 1:
      static_cast<void>(tables::kBracketLimit2.At(jaar));  // a year without figures fails here too
      return 0;
    case 2:
      return tables::kBracketLimit2.At(jaar);
    case 3:
      // The reduction applies only to limit 3 and only for birth dates GeborenVanaf1946 accepts.
      return tables::kBracketLimit3.At(jaar) -
             (GeborenVanaf1946(geboortedatum) ? tables::kBracketLimit3Reduction.At(jaar) : 0);
    case 4:
      return tables::kBracketLimit4.At(jaar);
    default:
      throw std::out_of_range("schijfgrens buiten 1 … 4");
  }
}

int BracketOf(Date geboortedatum, Date einddatum, Currency loon) {
  // Scans from the top with a strict comparison, so a wage exactly on limit 2 stays in bracket 1.
  for (int k = 4; k >= 2; --k) {
    if (loon > Currency::FromEuros(BracketLimit(k, geboortedatum, einddatum))) return k;
  }
  return 1;
}

Currency YearlyWageTax(int herleiding, bool voorEindheffing, Date geboortedatum, Date einddatum,
                       Currency jaarloon) {
  const int jaar = JaarVan(einddatum);
  const int maand = MaandVan(einddatum);
  const int leeftijd = BepaalLeeftijd(einddatum, geboortedatum);
  // voorEindheffing only ever sets the table flag, never the tariff or premiums-above flags.
  const int vlaggen = voorEindheffing ? kFlagFinalLevyTable : 0;
  int64_t euros = 0;
  // Each bracket gets the slice from its lower limit up to the next limit, or up to the wage for
  // bracket 4. A wage of 0 or less stops at k = 1 and gives 0.
  for (int k = 1; k <= 4; ++k) {
    const Currency lower = Currency::FromEuros(BracketLimit(k, geboortedatum, einddatum));
    if (jaarloon <= lower) break;
    const Currency upper =
        k < 4 ? std::min(jaarloon, Currency::FromEuros(BracketLimit(k + 1, geboortedatum, einddatum)))
              : jaarloon;
    // Example: a slice of €10,000 (raw 100,000,000) at rate 3250 gives 3.25e11 ÷ 1e8 = €3,250.
    // Because each slice is truncated on its own, the total can be up to one euro per bracket
    // below a single truncation.
    const int64_t part = (upper - lower).raw();
    const int64_t rate = LbPhBasisPoints(k, herleiding, jaar, vlaggen, leeftijd, maand);
    // ten-thousandths × hundredths of a percent → whole euros, truncated.
    euros += Divide(Int128{part} * rate, Int128{Currency::kScale} * 10000, Rounding::kTowardZero);
  }
  return Currency::FromEuros(euros);
}

// These wrappers fall back to 0, bracket 1, 0.0 and an empty Currency respectively when the exact
// form throws.
int BepaalSchijfgrens(int k, Date geboortedatum, Date einddatum) {
  return Guarded("BepaalSchijfgrens", 0, [&] { return BracketLimit(k, geboortedatum, einddatum); });
}

int BepaalSchijf(Date geboortedatum, Date einddatum, Currency loon) {
  return Guarded("BepaalSchijf", 1, [&] { return BracketOf(geboortedatum, einddatum, loon); });
}

double BepaalPremiePercentage(int schijf, int herleiding, int jaar, int vlaggen, int leeftijd,
                              int maand) {
  return Guarded("BepaalPremiePercentage", 0.0, [&] {
    return static_cast<double>(PremiumBasisPoints(schijf, herleiding, jaar, vlaggen, leeftijd, maand)) /
           100.0;
  });
}

double BepaalLbPhpercentage(int schijf, int herleiding, int jaar, int vlaggen, int leeftijd,
                            int maand) {
  return Guarded("BepaalLbPhpercentage", 0.0, [&] {
    return static_cast<double>(LbPhBasisPoints(schijf, herleiding, jaar, vlaggen, leeftijd, maand)) /
           100.0;
  });
}

Currency BerekenLbPh(int herleiding, bool voorEindheffing, Date geboortedatum, Date einddatum,
                     Currency jaarloon) {
  return Guarded("BerekenLbPh", Currency(), [&] {
    return YearlyWageTax(herleiding, voorEindheffing, geboortedatum, einddatum, jaarloon);
  });
}

}  // namespace tavinor::calc
