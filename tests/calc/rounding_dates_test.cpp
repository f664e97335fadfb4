/*
 * Checks the rounding routines against results worked out on paper, and the age routines around
 * leap-day birthdays and a zero reference date. Most rounding checks are table-driven: each
 * RoundingCase names a routine by pointer with its arguments and expected value, and one loop runs
 * them all.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "calc/routines/dates.h"
#include "calc/routines/rounding.h"
#include "platform/clock/clock.h"

namespace tavinor::calc {
namespace {

// One row of the rounding table. round is called as round(n, x), with n the number of decimals and
// x the value, and its result must match expected.
struct RoundingCase {
  const char* name;
  double (*round)(int, double);
  int n;
  double x;
  double expected;
};

TEST(Rounding, RoutinesGiveTheResultsOnPaper) {
  // Several rows use decimal ties such as 2.675 and 1.005, whose nearest double lies just below
  // the tie, yet the expected result is still the rounded-up value. The negative rows expect -2.7
  // and -2.5 to become -2 with n = 0.
  const RoundingCase cases[] = {
      {"RondAf half up", RondAf, 2, 1.125, 1.13},
      {"RondAf decimal tie held below it in binary", RondAf, 2, 2.675, 2.68},
      {"RondAf decimal tie 1.005", RondAf, 2, 1.005, 1.01},
      {"RondAf below the half", RondAf, 2, 1.124999, 1.12},
      {"RondAf negative rounds toward zero", RondAf, 0, -2.7, -2},
      {"RondAf negative half toward zero", RondAf, 0, -2.5, -2},
      {"RondAf no scaling for n <= 0", RondAf, -1, 2.5, 3},
      {"RondAfNaarBoven any fraction", RondAfNaarBoven, 0, 12.01, 13},
      {"RondAfNaarBoven whole value with binary noise", RondAfNaarBoven, 2, 0.1 + 0.2, 0.3},
      {"RondAfNaarBoven negative", RondAfNaarBoven, 0, -2.5, -2},
      {"RondAfNaarBeneden pre-rounds at four decimals", RondAfNaarBeneden, 2, 1.23999999, 1.24},
      {"RondAfNaarBeneden truncates", RondAfNaarBeneden, 2, 1.239, 1.23},
      {"RondAfNaarBeneden time factor", RondAfNaarBeneden, 3, 12.0 / 260 * 245, 11.307},
      {"RondAfNaarBeneden negative toward zero", RondAfNaarBeneden, 0, -2.7, -2},
  };
  for (const RoundingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so 0.1 + 0.2 against 0.3 and similar
    // rows need not match bit for bit.
    EXPECT_DOUBLE_EQ(c.round(c.n, c.x), c.expected);
  }
}

TEST(Rounding, MultiplesAndCents) {
  // 40857 / 54 = 756.61, and 756 × 54 = 40824, so the value goes down to the lower multiple.
  EXPECT_DOUBLE_EQ(AfrondenOpVeelvoud(54, 40857), 40824);
  EXPECT_DOUBLE_EQ(AfrondenOpVeelvoud(54, 54 * 3), 162);
  EXPECT_DOUBLE_EQ(AfrondenOpVeelvoud(0.05, 0.15), 0.15);  // 0.15 / 0.05 is a hair below 3
  // A multiple of zero is rejected with std::domain_error instead of dividing by it.
  EXPECT_THROW(AfrondenOpVeelvoud(0, 1), std::domain_error);

  EXPECT_DOUBLE_EQ(RoundToCentsHalfAwayFromZero(2.675), 2.68);
  EXPECT_DOUBLE_EQ(RoundToCentsHalfAwayFromZero(-2.675), -2.68);
  EXPECT_DOUBLE_EQ(RoundToCentsHalfAwayFromZero(1.004), 1.0);
  // EXPECT_EQ compares -0.0 equal to 0.0, so the sign of the zero result is not checked.
  EXPECT_EQ(RoundToCentsHalfAwayFromZero(-0.001), 0.0);
}

// For someone born on 29 February 1992, the birthday in the non-leap year 2011 is expected only on
// 1 March: age 18 on 28 February and 19 on 1 March.
TEST(BepaalLeeftijd, BirthdaysOnLeapDays) {
  const Date born = EncodeDate(1992, 2, 29);
  EXPECT_EQ(BepaalLeeftijd(EncodeDate(2011, 2, 28), born), 18);
  EXPECT_EQ(BepaalLeeftijd(EncodeDate(2011, 3, 1), born), 19);
  EXPECT_EQ(BepaalLeeftijd(EncodeDate(2012, 2, 28), born), 19);
  EXPECT_EQ(BepaalLeeftijd(EncodeDate(2012, 2, 29), born), 20);
  // Born 1 March: in a leap year 29 February is still the day before.
  EXPECT_EQ(BepaalLeeftijd(EncodeDate(2012, 2, 29), EncodeDate(1970, 3, 1)), 41);
  EXPECT_EQ(BepaalLeeftijd(EncodeDate(2012, 3, 1), EncodeDate(1970, 3, 1)), 42);
  // The age is taken at the end of the year before the reference date, 31 December 2007, which
  // gives 57 for someone born on 1 January 1950.
  EXPECT_EQ(LeeftijdEindVorigJaar(EncodeDate(2008, 6, 30), EncodeDate(1950, 1, 1)), 57);
}

TEST(BepaalLeeftijd, ReferenceDateZeroMeansToday) {
  // Noon UTC on 15 June 2011 is 15 June in every time zone from -11 to +11.
  const clock::FixedNow now(std::chrono::sys_days{std::chrono::year{2011} / 6 / 15} +
                            std::chrono::hours{12});
  // A reference date of 0 takes today's date from the clock that now holds fixed while it is in
  // scope. The 15 June birthday counts as reached (40), and the 16 June birthday not yet (39).
  EXPECT_EQ(BepaalLeeftijd(0, EncodeDate(1971, 6, 15)), 40);
  EXPECT_EQ(BepaalLeeftijd(0, EncodeDate(1971, 6, 16)), 39);
}

}  // namespace
}  // namespace tavinor::calc
