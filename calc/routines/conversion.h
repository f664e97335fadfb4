#pragma once
// Conversion rules (herleidingsregels) applied to amounts: a credit or a
// maximum for the full rates is brought to the share of the rates a rule
// keeps.

#include <cstdint>

namespace tavinor::calc {

// Bracket-1 percentage under the rule at the given age ÷ bracket-1 percentage
// under rule 0 at age 64 (65 when ouder). eindheffing selects the final-levy
// table. Failure: 0.
double HerleidFactor(int jaar, int maand, int herleiding, bool eindheffing, bool ouder,
                     int leeftijd);

// The amount converted to the rule: unchanged for rule 0 when ouder or the age
// is 64 or less. Otherwise split into a tax part (bedrag × (bracket-1 % −
// premium %) ÷ reference %) and a premium part (bedrag × premium % ÷ reference
// %), the reference as in HerleidFactor; each part rounded up to whole euros
// and added (apartAfronden), or their sum rounded up. Failure: 0.
double HerleidBedrag(int jaar, int maand, int herleiding, bool apartAfronden, int vlaggen,
                     double bedrag, bool ouder, int leeftijd);

// ---------------------------------------------------------------------------
// Exact forms; these throw on failure.

// HerleidFactor as a ratio of two percentages in hundredths of a percent.
struct ConversionRatio {
  int64_t numerator;
  int64_t denominator;
  bool IsOne() const { return numerator == denominator; }
};
ConversionRatio HerleidRatio(int jaar, int maand, int herleiding, bool eindheffing, bool ouder,
                             int leeftijd);

// HerleidBedrag on an amount in ten-thousandths of a euro; the result in
// ten-thousandths too.
int64_t ConvertAmount(int jaar, int maand, int herleiding, bool apartAfronden, int vlaggen,
                      int64_t bedrag, bool ouder, int leeftijd);

}  // namespace tavinor::calc
