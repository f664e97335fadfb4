/*
 * Table-driven tests of BerekenHeffingskorting and BerekenArbeidskorting. Each case row holds the
 * arguments of one call plus the credit expected back. A loop feeds every row through the routine
 * under SCOPED_TRACE, so a failure names the row that broke. Tax credits are compared exactly;
 * labour credits are compared within 1e-9, because expected values up to 2008 are unrounded
 * products.
 */
#include <gtest/gtest.h>

#include "calc/routines/credits.h"

namespace tavinor::calc {
namespace {

// Lets the rows keep the yearly wage as a plain double and convert it only at the call.
Currency Euros(double euros) { return Currency::FromDouble(euros); }

// The fields follow the parameter order of BerekenHeffingskorting, so a row reads as one call;
// expected is in euros.
struct TaxCreditCase {
  const char* name;
  int jaar, maand, leeftijd;
  // With metKortingen false the result is 0 whatever else is set, even for a single, elderly
  // young-disabled person.
  bool speciaal2003, alleenstaand, metKortingen, wajong;
  // 0 keeps the general credit as is; 1 converts it, so 1987 becomes 1876 in 2011, while the
  // young-disabled 696 is added on top unconverted.
  int herleiding;
  double jaarloon;
  double expected;
};

TEST(BerekenHeffingskorting, GeneralElderlyAndYoungDisabledCredits) {
  // Age 64 still gets the full 1987; from 66 the general credit shrinks and the elderly and single
  // parts appear, depending on the income limit and the year.
  const TaxCreditCase cases[] = {
      {"general credit", 2011, 1, 40, false, false, true, false, 0, 24000, 1987},
      {"no credits without metKortingen", 2011, 1, 70, false, true, false, true, 0, 10000, 0},
      {"young-disabled credit added unconverted", 2011, 1, 40, false, false, true, true, 1, 24000,
       1876 + 696},
      {"general credit converted to rule 1", 2011, 1, 40, false, false, true, false, 1, 24000, 1876},
      {"2004 from April", 2004, 4, 40, false, false, true, false, 0, 24000, 1825},
      {"2004 before April", 2004, 3, 40, false, false, true, false, 0, 24000, 1827},
      {"2003 from April", 2003, 4, 40, false, false, true, false, 0, 24000, 1769},
      {"2003 from April, final-levy table", 2003, 4, 40, true, false, true, false, 0, 24000, 1766},
      {"2003 before April", 2003, 3, 40, true, false, true, false, 0, 24000, 1757},
      // Over 64: general 1987 × 15.1 / 33 in two parts (112 + 798), elderly as for an older person.
      {"elderly below the income limit", 2011, 1, 66, false, false, true, false, 0, 30000, 910 + 739},
      {"elderly and single below the limit", 2011, 1, 66, false, true, true, false, 0, 30000,
       910 + 739 + 421},
      {"single at the limit from 2006", 2011, 1, 66, false, true, true, false, 0, 34857, 910 + 421},
      {"not single at the limit", 2011, 1, 66, false, false, true, false, 0, 34857, 910},
      // 2005: 1894 × 1.8 / 34.4 and 1894 × 14.7 / 34.4, rounded up apart: 100 + 810.
      {"single above the limit before 2006", 2005, 1, 66, false, true, true, false, 0, 40000, 910},
      {"64 is not yet elderly", 2011, 1, 64, false, true, true, false, 0, 30000, 1987},
  };
  for (const TaxCreditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Credits here are whole euros, so an exact double comparison holds.
    EXPECT_DOUBLE_EQ(BerekenHeffingskorting(c.jaar, c.maand, c.leeftijd, c.speciaal2003,
                                            c.alleenstaand, c.metKortingen, c.wajong, c.herleiding,
                                            Euros(c.jaarloon)),
                     c.expected);
  }
}

// einddatum selects the year's figures and, with geboortedatum, the age that picks the
// older-worker rates.
struct LabourCreditCase {
  const char* name;
  double rekenloon;
  Date einddatum;
  Date geboortedatum;
  int herleiding;
  // true lowers the result at the same wage: 10000 gives 261 instead of 351 in 2011.
  bool excl12Pct;
  double expected;
};

TEST(BerekenArbeidskorting, BuildUpOlderWorkersAndPhaseOut) {
  // Fixed birth dates for rows where age must not matter: 40 in 2008 and 40 in 2011.
  const Date born1968 = EncodeDate(1968, 1, 1);
  const Date born1971 = EncodeDate(1971, 1, 1);
  const LabourCreditCase cases[] = {
      // Up to 2008: not rounded, no phase-out.
      {"2008 below the threshold", 5000, EncodeDate(2008, 3, 31), born1968, 0, false, 0.01899 * 5000},
      // 151 + (10000 − 7950) × 0.13425 = 426.2125.
      {"2008 above the threshold", 10000, EncodeDate(2008, 3, 31), born1968, 0, false, 426.2125},
      {"2008 at the maximum", 30000, EncodeDate(2008, 3, 31), born1968, 0, false, 1443},
      // 58 on 31 December 2007: 151 + 4050 × 0.16064 = 801.592.
      {"2008 older worker 57-59", 12000, EncodeDate(2008, 3, 31), EncodeDate(1949, 6, 1), 0, false,
       801.592},
      // 2003 from April at 66: rates × 15 / 32.9 rounded up (0.00850, 0.09652),
      // the first part's maximum converted (8 + 56), the maximum 826 as for an older person.
      {"2003 April-June at 66", 20000, EncodeDate(2003, 5, 31), EncodeDate(1936, 6, 15), 0, false, 826},
      {"2003 from July at 66", 20000, EncodeDate(2003, 8, 31), EncodeDate(1936, 6, 15), 0, false, 841},
      // 64 + (9000 − 7408) × 0.09652 = 217.65984.
      {"2003 at 66 below the maximum", 9000, EncodeDate(2003, 5, 31), EncodeDate(1936, 6, 15), 0,
       false, 217.65984},
      // From 2009: rounded down, with phase-out.
      // min(370.8, 158) + 11474 × 0.13125 = 1663.96, above the maximum.
      {"2011 at the maximum", 20000, EncodeDate(2011, 5, 31), born1971, 0, false, 1574},
      // 158 + 1474 × 0.13125 = 351.4625.
      {"2011 rounded down", 10000, EncodeDate(2011, 5, 31), born1971, 0, false, 351},
      // p1 = 0.01854 / 1.08 → 0.01717, g = 8526 × 1.08 → 9208: 158 + 792 × 0.13125 = 261.95.
      {"2011 excluding holiday allowance", 10000, EncodeDate(2011, 5, 31), born1971, 0, true, 261},
      // 1574 − 143 × 0.0135 = 1572.0695.
      {"2011 phase-out started", 41000, EncodeDate(2011, 5, 31), born1971, 0, false, 1572},
      {"2011 phase-out at its maximum", 50000, EncodeDate(2011, 5, 31), born1971, 0, false, 1574 - 77},
      // Rule 1 (× 31.15 / 33): maximum 1486, phase-out min(9143 × 0.01274, 73).
      {"2011 rule 1 phase-out", 50000, EncodeDate(2011, 5, 31), born1971, 1, false, 1486 - 73},
      // Full rule at 66: maximum 2362 × 15.1 / 33 → 1081, phase-out maximum 5 + 31 − 1 = 35.
      {"2011 over 65, full rule", 50000, EncodeDate(2011, 5, 31), EncodeDate(1945, 1, 1), 0, false,
       1081 - 35},
  };
  for (const LabourCreditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is always false here; 1e-9 absorbs binary error in products such as
    // 0.01899 × 5000.
    EXPECT_NEAR(BerekenArbeidskorting(c.rekenloon, c.einddatum, c.geboortedatum, c.herleiding,
                                      c.excl12Pct, false),
                c.expected, 1e-9);
  }
}

}  // namespace
}  // namespace tavinor::calc
