/*
 * Tests the bracket routines with fixed tables of cases. They cover the bracket limits by birth
 * date and period end, the bracket of a yearly wage, and the combined tax and premium percentage
 * by bracket, reduction rule, year, flag bits, age and month. They also cover the yearly tax
 * summed per bracket and the factor and amount for partial rules. Expected values are written as
 * sums of rates, so each case shows which parts its rule keeps.
 */
#include <gtest/gtest.h>

#include "calc/routines/brackets.h"
#include "calc/routines/conversion.h"

namespace tavinor::calc {
namespace {

// Wraps Currency::FromDouble so the wage tables can stay plain doubles.
Currency Euros(double euros) { return Currency::FromDouble(euros); }

TEST(BepaalSchijfgrens, LimitThreeIsReducedForPeopleBornFrom1946) {
  const Date end = EncodeDate(2011, 1, 31);
  EXPECT_EQ(BepaalSchijfgrens(1, EncodeDate(1971, 1, 1), end), 0);
  EXPECT_EQ(BepaalSchijfgrens(2, EncodeDate(1971, 1, 1), end), 18628);
  // Anyone born on or after 1 January 1946 gets the reduced limit 3; a birth date one day earlier
  // keeps the full 33485.
  EXPECT_EQ(BepaalSchijfgrens(3, EncodeDate(1946, 1, 1), end), 33485 - 49);
  EXPECT_EQ(BepaalSchijfgrens(3, EncodeDate(1945, 12, 31), end), 33485);
  EXPECT_EQ(BepaalSchijfgrens(4, EncodeDate(1971, 1, 1), end), 55694);
  // For the same person, the period end year picks the limits: 2012 has its own limit less 192,
  // and 2010 has no reduction term.
  EXPECT_EQ(BepaalSchijfgrens(3, EncodeDate(1971, 1, 1), EncodeDate(2012, 6, 30)), 34055 - 192);
  EXPECT_EQ(BepaalSchijfgrens(3, EncodeDate(1971, 1, 1), EncodeDate(2010, 6, 30)), 32738);
}

TEST(BepaalSchijf, AWageOnALimitStaysInTheLowerBracket) {
  const Date end = EncodeDate(2011, 1, 31);
  const Date young = EncodeDate(1971, 1, 1);
  const Date old = EncodeDate(1945, 1, 1);
  // A wage exactly on the limit stays in the lower bracket; anything above it, even 0.0001, moves
  // up.
  EXPECT_EQ(BepaalSchijf(young, end, Euros(18628)), 1);
  EXPECT_EQ(BepaalSchijf(young, end, Euros(18628.0001)), 2);
  // 33436 is the reduced limit 3 (33485 − 49) for someone born from 1946.
  EXPECT_EQ(BepaalSchijf(young, end, Euros(33436)), 2);
  EXPECT_EQ(BepaalSchijf(young, end, Euros(33436.01)), 3);
  // For someone born in 1945, 33436.01 is still below the unreduced 33485, so it stays in bracket
  // 2.
  EXPECT_EQ(BepaalSchijf(old, end, Euros(33436.01)), 2);
  EXPECT_EQ(BepaalSchijf(young, end, Euros(55694.01)), 4);
  // A negative wage falls in bracket 1.
  EXPECT_EQ(BepaalSchijf(young, end, Euros(-100)), 1);
}

// One case has a bracket, a rule (herleiding), a year, flag bits, an age, the month of the period
// end and the expected total percentage.
struct PercentageCase {
  const char* name;
  int schijf, herleiding, jaar, vlaggen, leeftijd, maand;
  double expected;
};

TEST(BepaalLbPhpercentage, TaxAndPremiumsByRuleAgeAndHalfYear) {
  // By the case names, the parts are tax, old-age, survivors and medical premium. In 2011 bracket
  // 1 these are 1.85, 17.9, 1.1 and 12.15, which sum to 33.0, the same total the unlisted rule 12
  // gives.
  const PercentageCase cases[] = {
      {"full rule", 1, 0, 2011, 0, 40, 1, 1.85 + 17.9 + 1.1 + 12.15},
      {"no old-age premium from 65", 1, 0, 2011, 0, 65, 1, 1.85 + 1.1 + 12.15},
      {"rule 1 at 66: premiums without old-age share", 1, 1, 2011, 0, 66, 1, 13.25},
      {"rule 2: tax only", 1, 2, 2011, 0, 40, 1, 1.85},
      {"rule 4: no medical premium", 1, 4, 2011, 0, 40, 1, 1.85 + 17.9 + 1.1},
      {"rule 5: tax and medical", 1, 5, 2011, 0, 40, 1, 1.85 + 12.15},
      {"rule 7: old-age and survivors", 1, 7, 2011, 0, 40, 1, 17.9 + 1.1},
      {"rule 8: medical only", 1, 8, 2011, 0, 40, 1, 12.15},
      {"unlisted rule acts as 0", 1, 12, 2011, 0, 40, 1, 33.0},
      {"bracket 3 carries no premiums", 3, 0, 2011, 0, 40, 1, 42},
      {"bracket 3 rule 1 without flag", 3, 1, 2011, 0, 40, 1, 0},
      {"bracket 3 rule 1 with flag bit 0", 3, 1, 2011, 1, 40, 1, 31.15},
      {"bracket 3 rule 0 flag bit 0 changes nothing", 3, 0, 2011, 1, 40, 1, 42},
      {"bracket 4 rule 8 with flag bit 0", 4, 8, 2011, 1, 40, 1, 12.15},
      {"bracket 4 top rate", 4, 0, 2011, 0, 40, 1, 52},
      {"2003 bracket 2 before April", 2, 0, 2003, 0, 40, 3, 6.75 + 17.9 + 1.25 + 12.05},
      {"2003 bracket 2 from April", 2, 0, 2003, 0, 40, 4, 7.35 + 17.9 + 1.25 + 12.05},
      {"2003 bracket 2 flag bit 1", 2, 0, 2003, 2, 40, 2, 7.2 + 17.9 + 1.25 + 12.05},
      {"2003 medical from July", 1, 0, 2003, 0, 40, 7, 1.7 + 17.9 + 1.25 + 12.55},
      {"2003 medical from July, flag bit 2", 2, 0, 2003, 4, 40, 7, 7.2 + 17.9 + 1.25 + 12.3},
      {"2004 medical before July", 1, 0, 2004, 0, 40, 6, 1.0 + 17.9 + 1.25 + 13.25},
      {"2004 medical from July", 1, 0, 2004, 0, 40, 8, 1.0 + 17.9 + 1.25 + 13.55},
      {"2004 medical from July, flag bit 2", 1, 0, 2004, 4, 40, 8, 1.0 + 17.9 + 1.25 + 13.4},
      {"2008 survivors premium drops", 1, 0, 2008, 0, 40, 1, 2.45 + 17.9 + 1.1 + 12.15},
  };
  for (const PercentageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE puts the case name into any failure message from the loop.
    EXPECT_DOUBLE_EQ(
        BepaalLbPhpercentage(c.schijf, c.herleiding, c.jaar, c.vlaggen, c.leeftijd, c.maand),
        c.expected);
  }
  // The premium percentage leaves out the tax part: 33 − 1.85 = 31.15. At 66 it is 1.1 + 12.15 =
  // 13.25, without the old-age share.
  EXPECT_DOUBLE_EQ(BepaalPremiePercentage(1, 0, 2011, 0, 40, 1), 31.15);
  EXPECT_DOUBLE_EQ(BepaalPremiePercentage(2, 1, 2011, 0, 66, 1), 13.25);
}

// One yearly tax case: rule, birth and end dates, the yearly wage and the expected tax in whole
// euros.
struct YearlyTaxCase {
  const char* name;
  int herleiding;
  Date geboortedatum;
  Date einddatum;
  double jaarloon;
  int64_t expected;
};

TEST(BerekenLbPh, EachBracketIsTruncatedToEuros) {
  const Date young = EncodeDate(1971, 1, 1);
  const Date jan2011 = EncodeDate(2011, 1, 31);
  const YearlyTaxCase cases[] = {
      // 18628 × 33 % = 6147.24; 5348 × 41.95 % = 2243.486.
      {"two brackets", 0, young, jan2011, 23976, 6147 + 2243},
      // + 14808 × 41.95 % = 6211.956; 22258 × 42 % = 9348.36; 4306 × 52 % = 2239.12.
      {"four brackets", 0, young, jan2011, 60000, 6147 + 6211 + 9348 + 2239},
      // Born 1945, 65: 18628 × 15.1 % = 2812.828; 14857 × 24.05 % = 3573.1085;
      // 22209 × 42 % = 9327.78; 4306 × 52 % = 2239.12.
      {"older, unreduced limit 3", 0, EncodeDate(1945, 6, 1), jan2011, 60000,
       2812 + 3573 + 9327 + 2239},
      // Rule 1: premiums in brackets 1 and 2 only: 18628 × 31.15 % = 5802.622, 14808 × 31.15 %.
      {"premiums only", 1, young, jan2011, 60000, 5802 + 4612},
      // 2003 from July: 15883 × 33.4 % = 5304.922; 8093 × 39.05 % = 3160.3165.
      {"2003 second half-year", 0, EncodeDate(1963, 1, 1), EncodeDate(2003, 7, 31), 23976,
       5304 + 3160},
      {"no wage", 0, young, jan2011, 0, 0},
      {"negative wage", 0, young, jan2011, -500, 0},
  };
  for (const YearlyTaxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The false argument selects the normal table; the final-levy test below passes true.
    EXPECT_EQ(BerekenLbPh(c.herleiding, false, c.geboortedatum, c.einddatum, Euros(c.jaarloon)),
              Currency::FromEuros(c.expected));
  }
}

// The final-levy table takes the 12.3 medical rate, the same rate flag bit 2 gives in the
// percentage table, instead of 12.55.
TEST(BerekenLbPh, FinalLevyTableUsesTheLowerMedicalPremium) {
  // 2003 from July, final-levy table: 15883 × (1.7 + 17.9 + 1.25 + 12.3) % = 5265.2145.
  EXPECT_EQ(BerekenLbPh(0, true, EncodeDate(1963, 1, 1), EncodeDate(2003, 7, 31), Euros(15883)),
            Currency::FromEuros(5265));
}

TEST(HerleidFactor, RatioToTheFullRuleAtTheReferenceAge) {
  // Rule 1 gives 31.15 / 33. At 66 under the full rule it gives 15.1 / 33, where 15.1 = 1.85 + 1.1
  // + 12.15 with no old-age part. The fifth argument set to true keeps the factor at 1.
  EXPECT_DOUBLE_EQ(HerleidFactor(2011, 1, 1, false, false, 40), 31.15 / 33);
  EXPECT_DOUBLE_EQ(HerleidFactor(2011, 1, 0, false, false, 66), 15.1 / 33);
  EXPECT_DOUBLE_EQ(HerleidFactor(2011, 1, 0, false, true, 66), 1.0);
  EXPECT_DOUBLE_EQ(HerleidFactor(2011, 1, 0, false, false, 40), 1.0);
}

TEST(HerleidBedrag, PartsRoundedUpApartOrTogether) {
  // Unchanged under the full rule below 65, and for an older person.
  EXPECT_DOUBLE_EQ(HerleidBedrag(2011, 1, 0, true, 0, 1987, false, 40), 1987);
  // With the argument for an older person set to true, age 70 leaves the amount at 739.
  EXPECT_DOUBLE_EQ(HerleidBedrag(2011, 1, 0, true, 0, 739, true, 70), 739);
  // Rule 1: premium part 1987 × 31.15 / 33 = 1875.60.
  EXPECT_DOUBLE_EQ(HerleidBedrag(2011, 1, 1, true, 0, 1987, false, 40), 1876);
  // Rule 5: tax 1987 × 1.85 / 33 = 111.39, premium 1987 × 12.15 / 33 = 731.58;
  // together 1987 × 14 / 33 = 842.97.
  EXPECT_DOUBLE_EQ(HerleidBedrag(2011, 1, 5, true, 0, 1987, false, 40), 112 + 732);
  // With the fourth argument false, the parts are rounded up together: 842.97 → 843, against 112 +
  // 732 = 844 when rounded apart.
  EXPECT_DOUBLE_EQ(HerleidBedrag(2011, 1, 5, false, 0, 1987, false, 40), 843);
  // Full rule at 66, not as an older person: 1987 × 15.1 / 33 in two parts.
  EXPECT_DOUBLE_EQ(HerleidBedrag(2011, 1, 0, true, 0, 1987, false, 66), 112 + 798);
}

}  // namespace
}  // namespace tavinor::calc
