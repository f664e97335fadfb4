#pragma once
// The special tariff (bijzonder tarief) and the final-levy percentages.

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace tavinor::calc {

// Table colours.
inline constexpr int kWhiteTable = 0;
inline constexpr int kGreenTable = 1;

// Special tariff percentage for the yearly wage jaarloon (the previous
// year's wage), written to pct:
// - anonymous employees: the anonymous percentage;
// - before 2003: pct is left as it is;
// - with credits (tariefgroep ≥ 1) and a yearly wage below the zero
//   threshold of the table colour, age group (65) and quarter: 0; for the
//   2003 final levy the threshold is the final-levy one of the half-year;
// - otherwise the percentage of the bracket the yearly wage falls in.
// Failure: the internal-error warning, pct left as it is.
void BepaalByzTar(int tariefgroep, int tabelkleur, int herleiding, bool voorEindheffing, double& pct,
                  bool anoniem, Date geboortedatum, Date einddatum, Currency jaarloon);

// Final-levy percentages: enkel the special tariff of the green table for
// the final levy, bruto the same grossed up (p ÷ (100 − p) × 100), truncated
// to one decimal. Up to 2005 a yearly wage below the final-levy income limit
// of someone under 65 with zfw grosses up with the extra factor as well.
// Years up to 2000: both 0. Failure: the internal-error warning, the outputs
// as far as they were written.
void BerekenEindheffingspercentages(int tariefgroep, int herleiding, double& bruto, double& enkel,
                                    bool anoniem, Currency jaarloon, bool zfw, Date geboortedatum,
                                    Date einddatum);

}  // namespace tavinor::calc
