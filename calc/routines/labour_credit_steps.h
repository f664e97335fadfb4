#pragma once
// The steps of the labour credit (arbeidskorting) that the credit up to 2008
// and the year rules from 2009 share. Rates are held in hundred-thousandths
// (five decimals), amounts in ten-thousandths of a euro, so every step is
// exact.

#include <cstdint>

#include "calc/routines/conversion.h"
#include "calc/routines/exact_arithmetic.h"
#include "calc/routines/yearly_tables.h"

namespace tavinor::calc {

inline constexpr int kRateDecimals = 5;
// Units of a rate × an amount: 10^-9 euro.
inline constexpr int64_t kCreditUnitsPerEuro = 1'000'000'000;

struct LabourCreditTerms {
  int64_t p1 = 0;   // rate up to the threshold, 10^-5
  int64_t p2 = 0;   // rate above the threshold, 10^-5
  int64_t g = 0;    // threshold, ten-thousandths
  int64_t m1 = 0;   // maximum of the first part, ten-thousandths
  int64_t max = 0;  // overall maximum, ten-thousandths
};

LabourCreditTerms TermsOf(const tables::LabourCreditParameters& parameters);

// Older workers, by the age at 31 December of the previous year: from 57 the
// rate above the threshold and the maximum become those of the age group;
// at 65 or older those of the oldest group.
void ApplyOlderWorkerRates(LabourCreditTerms& terms, const tables::LabourCreditParameters& parameters,
                           int age_end_of_previous_year, int age);

// A rate converted with a conversion ratio, rounded up at five decimals.
int64_t ConvertRateUp(int64_t rate, const ConversionRatio& ratio);

// The threshold and first rate without the 8 % holiday allowance: p1 ÷ 1.08
// rounded half-up at five decimals, g × 1.08 rounded half-up to euros.
void ExcludeHolidayAllowance(LabourCreditTerms& terms);

// min(p1 × wage, m1) + max(0, wage − g) × p2, at most max; in 10^-9 euro.
Int128 CreditBeforePhaseOut(const LabourCreditTerms& terms, int64_t rekenloon);

}  // namespace tavinor::calc
