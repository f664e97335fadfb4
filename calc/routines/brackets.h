#pragma once
// Brackets and bracket percentages of wage tax and national insurance
// premiums, and the yearly tax on a yearly wage.
//
// Routines with a Dutch name catch their own failures: they show the
// internal-error warning naming themselves and return the neutral value given
// below. The exact forms at the end throw instead; other routines build on
// them and report failures under their own name.

#include <cstdint>

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace tavinor::calc {

// Flags (vlaggen) of the percentage routines.
// Bit 0: premium-only conversion rules (1, 7, 8) also pay premiums in brackets 3 and 4.
inline constexpr int kFlagPremiumsAboveBracket2 = 1;
// Bit 1: special tariff for the final levies.
inline constexpr int kFlagFinalLevyTariff = 2;
// Bit 2: the final-levy table (lower medical premium in the second half of 2003 and 2004).
inline constexpr int kFlagFinalLevyTable = 4;

// Bracket limit k (1 … 4) of the year of einddatum in whole euros: the lower
// end of bracket k. For k = 3 and a birth date on or after 1 January 1946 the
// year's limit-3 reduction is taken off. Failure: 0.
int BepaalSchijfgrens(int k, Date geboortedatum, Date einddatum);

// The bracket (1 … 4) a yearly wage falls in: 4 above limit 4, 3 above limit
// 3, 2 above limit 2, else 1. Failure: 1.
int BepaalSchijf(Date geboortedatum, Date einddatum, Currency loon);

// Premium percentage of a bracket: old-age (not from 65, not by rule) +
// survivors + exceptional medical expenses, as the conversion rule says.
// Brackets 3 and 4 carry no premiums unless kFlagPremiumsAboveBracket2 is set
// and the rule is 1, 7 or 8. Failure: 0.
double BepaalPremiePercentage(int schijf, int herleiding, int jaar, int vlaggen, int leeftijd,
                              int maand);

// Tax percentage of the bracket (none for rules 1, 7 and 8) + the premium
// percentage. Failure: 0.
double BepaalLbPhpercentage(int schijf, int herleiding, int jaar, int vlaggen, int leeftijd,
                            int maand);

// Yearly wage tax and premiums on a yearly wage: per bracket the part of the
// wage in it × its percentage, each truncated to whole euros, summed. 0 for a
// wage of 0 or less. voorEindheffing selects the final-levy table.
// Failure: 0.
Currency BerekenLbPh(int herleiding, bool voorEindheffing, Date geboortedatum, Date einddatum,
                     Currency jaarloon);

// ---------------------------------------------------------------------------
// Exact forms; these throw on failure (a year without figures, a bracket
// outside 1 … 4).

// Percentages in hundredths of a percent (12.55 % → 1255).
int64_t PremiumBasisPoints(int schijf, int herleiding, int jaar, int vlaggen, int leeftijd,
                           int maand);
int64_t LbPhBasisPoints(int schijf, int herleiding, int jaar, int vlaggen, int leeftijd,
                        int maand);
int BracketLimit(int k, Date geboortedatum, Date einddatum);
int BracketOf(Date geboortedatum, Date einddatum, Currency loon);
Currency YearlyWageTax(int herleiding, bool voorEindheffing, Date geboortedatum, Date einddatum,
                       Currency jaarloon);

}  // namespace tavinor::calc
