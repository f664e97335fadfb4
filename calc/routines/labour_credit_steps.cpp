/*
 * Turns a year's labour-credit table row into exact integer terms, adjusts them for older workers,
 * conversion and holiday allowance, and computes the credit before phase-out. TermsOf comes first;
 * the adjusting steps change the terms in place before CreditBeforePhaseOut reads them.
 */
#include "calc/routines/labour_credit_steps.h"

#include <algorithm>

#include "platform/values/currency.h"

namespace tavinor::calc {
namespace {

int64_t Rate(double fraction) { return ToScaled(fraction, kRateDecimals); }
int64_t Euros(int euros) { return int64_t{euros} * Currency::kScale; }

// Amount (ten-thousandths) in credit units (10^-9 euro).
Int128 AsCreditUnits(int64_t amount) { return Int128{amount} * 100'000; }

}  // namespace

LabourCreditTerms TermsOf(const tables::LabourCreditParameters& parameters) {
  return LabourCreditTerms{Rate(parameters.p1), Rate(parameters.p2), Euros(parameters.g),
                           Euros(parameters.m1), Euros(parameters.max)};
}

void ApplyOlderWorkerRates(LabourCreditTerms& terms, const tables::LabourCreditParameters& parameters,
                           int age_end_of_previous_year, int age) {
  const int e = age_end_of_previous_year;
  // Up to 56 the row's own p2 and max stay; 57–59 take the q57 group, 60–61 the q60 group, and 62
  // or more, or a current age of 65 or more, the q62 group.
  if (e <= 56) return;
  if (age >= 65 || e >= 62) {
    terms.p2 = Rate(parameters.q62);
    terms.max = Euros(parameters.x62);
  } else if (e >= 60) {
    terms.p2 = Rate(parameters.q60);
    terms.max = Euros(parameters.x60);
  } else {
    terms.p2 = Rate(parameters.q57);
    terms.max = Euros(parameters.x57);
  }
}

int64_t ConvertRateUp(int64_t rate, const ConversionRatio& ratio) {
  return Divide(Int128{rate} * ratio.numerator, ratio.denominator, Rounding::kCeiling);
}

void ExcludeHolidayAllowance(LabourCreditTerms& terms) {
  const int64_t factor = ToScaled(tables::kHolidayAllowanceFactor, 2);  // 108
  terms.p1 = Divide(Int128{terms.p1} * 100, factor, Rounding::kHalfUp);
  // Example: a g of 7408 euros times 1.08 is 8000.64, which rounds half-up to 8001 euros.
  terms.g = Divide(Int128{terms.g} * factor, 100 * Int128{Currency::kScale}, Rounding::kHalfUp) *
            Currency::kScale;
}

Int128 CreditBeforePhaseOut(const LabourCreditTerms& terms, int64_t rekenloon) {
  // p1 (10^-5) times the wage (10^-4) is already in 10^-9 euro, so only the euro maxima need
  // converting.
  const Int128 first = std::min(Int128{terms.p1} * rekenloon, AsCreditUnits(terms.m1));
  const Int128 second = Int128{std::max<int64_t>(0, rekenloon - terms.g)} * terms.p2;
  return std::min(first + second, AsCreditUnits(terms.max));
}

}  // namespace tavinor::calc
