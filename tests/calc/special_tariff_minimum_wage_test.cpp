/*
 * Checks the special-tariff percentage, the final-levy percentages and the minimum wage routines
 * against hand-worked figures. The special-tariff and minimum-wage checks run tables of cases
 * through a loop, with SCOPED_TRACE naming the failing row. BepaalByzTar and
 * BerekenEindheffingspercentages write their results into double arguments passed by reference.
 * The tests seed those arguments with sentinels, so that a result left unwritten shows up.
 */
#include <gtest/gtest.h>

#include "calc/routines/minimum_wage.h"
#include "calc/routines/special_tariff.h"

namespace tavinor::calc {
namespace {

// Table colour codes, passed as the tabelkleur argument.
constexpr int kWhite = 0;
constexpr int kGreen = 1;

// One special-tariff row: the tax details of the employee, the year wage, and the percentage
// expected in the output.
struct SpecialTariffCase {
  const char* name;
  int tariefgroep, tabelkleur, herleiding;
  bool voorEindheffing;
  Date geboortedatum, einddatum;
  double jaarloon;
  double expected;
};

TEST(BepaalByzTar, ZeroBelowTheThresholdElseThePercentageOfTheBracket) {
  const Date born1971 = EncodeDate(1971, 1, 1);
  const Date born1945 = EncodeDate(1945, 1, 1);
  const Date born1963 = EncodeDate(1963, 1, 1);
  const Date jan2011 = EncodeDate(2011, 1, 31);
  // The threshold rows pair a wage just below it with one at it. Examples are 6351.99 against 6352
  // on the white table, and 6021 against 6022 on the green one. Tariff group 0 has no threshold,
  // so even a year wage of 100 gets 33.
  const SpecialTariffCase cases[] = {
      {"white, just below the threshold", 1, kWhite, 0, false, born1971, jan2011, 6351.99, 0},
      {"white, at the threshold", 1, kWhite, 0, false, born1971, jan2011, 6352, 33},
      {"green threshold", 1, kGreen, 0, false, born1971, jan2011, 6021, 0},
      {"green, at its threshold", 1, kGreen, 0, false, born1971, jan2011, 6022, 33},
      {"no threshold without credits", 0, kWhite, 0, false, born1971, jan2011, 100, 33},
      {"bracket 2", 1, kWhite, 0, false, born1971, jan2011, 20000, 41.95},
      {"bracket 4", 1, kWhite, 0, false, born1971, jan2011, 60000, 52},
      {"65 or older, below its threshold", 1, kWhite, 0, false, born1945, jan2011, 14352, 0},
      {"65 or older, at its threshold", 1, kWhite, 0, false, born1945, jan2011, 14353, 15.1},
      {"premium-only rule in bracket 3 keeps its premiums", 1, kWhite, 1, false, born1971, jan2011,
       40000, 31.15},
      {"2003 first quarter", 1, kWhite, 0, false, born1963, EncodeDate(2003, 2, 28), 5635, 0},
      {"2003 first quarter, at the threshold", 1, kWhite, 0, false, born1963, EncodeDate(2003, 2, 28),
       5636, 32.9},
      {"2003 second quarter", 1, kWhite, 0, false, born1963, EncodeDate(2003, 5, 31), 5674, 0},
      {"2003 second half", 1, kWhite, 0, false, born1963, EncodeDate(2003, 8, 31), 5585, 33.4},
      {"2003 final levy before July", 1, kGreen, 0, true, born1963, EncodeDate(2003, 2, 28), 5367, 0},
      {"2003 final levy before July, at it", 1, kGreen, 0, true, born1963, EncodeDate(2003, 5, 31),
       5368, 32.9},
      {"2003 final levy from July", 1, kGreen, 0, true, born1963, EncodeDate(2003, 8, 31), 5288, 33.4},
      {"2003 final levy bracket 2", 1, kGreen, 0, true, born1963, EncodeDate(2003, 2, 28), 20000,
       7.2 + 17.9 + 1.25 + 12.05},
      {"2004 second quarter", 1, kWhite, 0, false, born1963, EncodeDate(2004, 5, 31), 5766, 0},
  };
  for (const SpecialTariffCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The sentinel -1 makes a routine that writes nothing fail the check, since no expected value
    // is -1.
    double pct = -1;
    BepaalByzTar(c.tariefgroep, c.tabelkleur, c.herleiding, c.voorEindheffing, pct, false,
                 c.geboortedatum, c.einddatum, Currency::FromDouble(c.jaarloon));
    EXPECT_DOUBLE_EQ(pct, c.expected);
  }
}

TEST(BepaalByzTar, AnonymousAndYearsBefore2003) {
  double pct = -1;
  // The anonymous flag (true) gives 52 even on a year wage of 100.
  BepaalByzTar(1, kWhite, 0, false, pct, true, EncodeDate(1971, 1, 1), EncodeDate(2011, 1, 31),
               Currency::FromEuros(100));
  EXPECT_DOUBLE_EQ(pct, 52);
  pct = 12.34;
  // A 2002 end date is expected to leave the preset 12.34 untouched.
  BepaalByzTar(1, kWhite, 0, false, pct, false, EncodeDate(1971, 1, 1), EncodeDate(2002, 6, 30),
               Currency::FromEuros(20000));
  EXPECT_DOUBLE_EQ(pct, 12.34);
}

TEST(BerekenEindheffingspercentages, GrossedUpAndTruncatedToOneDecimal) {
  const Date born = EncodeDate(1963, 1, 1);
  // Both outputs start at -1, so every checked value must have been written by the routine.
  double bruto = -1;
  double enkel = -1;
  // Green, final levy, bracket 2: 10.8 + 31.15 = 41.95; 41.95 / 58.05 × 100 = 72.265.
  BerekenEindheffingspercentages(1, 0, bruto, enkel, false, Currency::FromEuros(20000), false, born,
                                 EncodeDate(2011, 3, 31));
  EXPECT_DOUBLE_EQ(enkel, 41.95);
  // The grossed-up percentage is truncated to one decimal, not rounded: 72.265 becomes 72.2.
  EXPECT_DOUBLE_EQ(bruto, 72.2);

  // 2004 bracket 2: 40.35; 67.644 without the extra factor, and with it
  // q = 40.35 × 1.0861 = 43.824135: q / (100 − q) × 100 = 78.012.
  BerekenEindheffingspercentages(1, 0, bruto, enkel, false, Currency::FromEuros(20000), false, born,
                                 EncodeDate(2004, 3, 31));
  EXPECT_DOUBLE_EQ(bruto, 67.6);
  BerekenEindheffingspercentages(1, 0, bruto, enkel, false, Currency::FromEuros(20000), true, born,
                                 EncodeDate(2004, 3, 31));
  EXPECT_DOUBLE_EQ(enkel, 40.35);
  EXPECT_DOUBLE_EQ(bruto, 78.0);
  // Above the income limit the extra factor does not apply.
  BerekenEindheffingspercentages(1, 0, bruto, enkel, false, Currency::FromEuros(40000), true, born,
                                 EncodeDate(2004, 3, 31));
  // Bracket 3: 42 / 58 × 100 = 72.413.
  EXPECT_DOUBLE_EQ(enkel, 42);
  EXPECT_DOUBLE_EQ(bruto, 72.4);
}

TEST(BerekenEindheffingspercentages, RulesFromFourOnCountAsTheFullRule) {
  const Date born = EncodeDate(1963, 1, 1);
  double bruto_full = 0, enkel_full = 0, bruto_five = 0, enkel_five = 0;
  BerekenEindheffingspercentages(1, 0, bruto_full, enkel_full, false, Currency::FromEuros(20000),
                                 false, born, EncodeDate(2011, 3, 31));
  // Rule 5 is compared with rule 0 on identical inputs, and the two must give equal percentages.
  BerekenEindheffingspercentages(1, 5, bruto_five, enkel_five, false, Currency::FromEuros(20000),
                                 false, born, EncodeDate(2011, 3, 31));
  EXPECT_DOUBLE_EQ(enkel_five, enkel_full);
  EXPECT_DOUBLE_EQ(bruto_five, bruto_full);

  double bruto = -1, enkel = -1;
  BerekenEindheffingspercentages(1, 0, bruto, enkel, false, Currency::FromEuros(20000), false, born,
                                 EncodeDate(2000, 3, 31));
  // A year-2000 date is expected to set both percentages to 0, overwriting the -1 sentinels.
  EXPECT_EQ(bruto, 0);
  EXPECT_EQ(enkel, 0);
}

// One minimum-wage row: age, period code, end date, and the amount expected for that period.
struct MinimumWageCase {
  const char* name;
  int leeftijd, tijdvak;
  Date einddatum;
  double expected;
};

TEST(BepaalMinimumloon, YouthShareAndPeriodFromTheMonthlyAmount) {
  const Date jan2011 = EncodeDate(2011, 1, 31);
  // The period amounts derive from the monthly amount for 23, 1424.40. The week is 328.70. The day
  // is a fifth of the week, 328.70 / 5 = 65.74. Four weeks are 4 × 328.70 = 1314.80. The quarter
  // is 3 × 1424.40 = 4273.20. The year is 12 × 1424.40 = 17092.80. Period code 9 gives 0.
  const MinimumWageCase cases[] = {
      {"month at 23", 23, 3, jan2011, 1424.40},
      // 1424.40 × 12 / 52 = 328.7077 → 328.70.
      {"week at 23", 23, 1, jan2011, 328.70},
      {"day: a fifth of the week", 23, 0, jan2011, 65.74},
      {"four weeks", 23, 2, jan2011, 1314.80},
      {"quarter", 23, 4, jan2011, 4273.20},
      {"year", 23, 5, jan2011, 17092.80},
      {"unknown period", 23, 9, jan2011, 0},
      {"older counts as 23", 40, 3, jan2011, 1424.40},
      // 1435.20 × 0.455 = 653.016 → 653.00; week 653 × 12 / 52 = 150.69 → 150.70.
      {"age 18, second half-year", 18, 3, EncodeDate(2011, 7, 31), 653.00},
      {"age 18 week", 18, 1, EncodeDate(2011, 7, 31), 150.70},
      {"14 or younger", 12, 3, jan2011, 0},
  };
  for (const MinimumWageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing as Currency means that cent-exact amounts are checked, not raw doubles.
    EXPECT_EQ(BepaalMinimumloon(c.leeftijd, c.tijdvak, c.einddatum), Currency::FromDouble(c.expected));
  }
}

TEST(BepaalMinimumloonPar, GivenMonthlyAmountWithHalfUpToFiveCents) {
  const Date end = EncodeDate(2011, 1, 31);
  // The given monthly amount stands in for the table's: 1500 at 23. At 20 the expected amount is
  // 922.50, which is 0.615 of 1500.
  EXPECT_EQ(BepaalMinimumloonPar(23, 3, end, 1500), Currency::FromEuros(1500));
  EXPECT_EQ(BepaalMinimumloonPar(20, 3, end, 1500), Currency::FromDouble(922.50));
  // 1000.25 × 0.30 = 300.075, exactly half-way between 300.05 and 300.10.
  EXPECT_EQ(BepaalMinimumloonPar(15, 3, end, 1000.25), Currency::FromDouble(300.10));
}

}  // namespace
}  // namespace tavinor::calc
