#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/clock/clock.h"
#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace tavinor {
namespace {

TEST(Currency, RoundsToNearestTiesToEven) {
  struct Case {
    int64_t raw;
    double factor;
    int64_t expected;
  } cases[] = {
      // Exact binary ties: x.5 ten-thousandths go to the even neighbour.
      {1, 0.5, 0}, {3, 0.5, 2}, {5, 0.5, 2}, {-5, 0.5, -2}, {-3, 0.5, -2},
      // Not a tie: nearest.
      {7, 0.3, 2}, {-7, 0.3, -2}, {10000, 0.52, 5200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raw << " x " << c.factor);
    EXPECT_EQ(Currency::FromRaw(c.raw).Times(c.factor).raw(), c.expected);
  }
  EXPECT_EQ(Currency::FromDouble(1234.56789).raw(), 12345679);
  EXPECT_EQ(Currency::FromDouble(-0.00004).raw(), 0);
  EXPECT_EQ(Currency::FromDouble(0.1).raw(), 1000);
}

TEST(Currency, OutOfRangeIsAnErrorNotGarbage) {
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::infinity()), std::range_error);
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), std::range_error);
  EXPECT_THROW(Currency::FromDouble(1e16), std::range_error);
}

TEST(Currency, ExactSumsAndTruncation) {
  Currency sum;
  for (int i = 0; i < 10; ++i) sum += Currency::FromDouble(0.1);
  EXPECT_EQ(sum, Currency::FromEuros(1));
  EXPECT_EQ(Currency::FromDouble(12.3456).TruncatedToCents().raw(), 123400);
  EXPECT_EQ(Currency::FromDouble(-12.3456).TruncatedToEuros().raw(), -120000);
  EXPECT_EQ(Currency::FromDouble(-0.5).ToString(), "-0.5000");
}

TEST(AutomationDate, KnownSerials) {
  struct Case {
    int y, m, d;
    double serial;
  } cases[] = {{1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2},
               {1900, 3, 1, 61},  {2000, 2, 29, 36585}, {2011, 1, 1, 40544},
               {1800, 1, 1, -36522}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
    EXPECT_EQ(DecodeDate(c.serial), (CalendarDate{c.y, c.m, c.d}));
  }
  EXPECT_EQ(DecodeDate(40544.99), (CalendarDate{2011, 1, 1}));
  EXPECT_THROW(EncodeDate(2011, 2, 29), std::invalid_argument);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     1e300, -1e300, 2958466.0, -693594.0}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(DecodeDate(bad), std::invalid_argument);
  }
  EXPECT_EQ(DecodeDate(2958465.5), (CalendarDate{9999, 12, 31}));
  EXPECT_EQ(DecodeDate(-693593.0), (CalendarDate{1, 1, 1}));
}

TEST(AutomationDate, IsoTextRoundTripAndRejects) {
  EXPECT_EQ(ParseIsoDate("2012-02-29"), EncodeDate(2012, 2, 29));
  EXPECT_EQ(FormatIsoDate(EncodeDate(2003, 7, 1)), "2003-07-01");
  for (const char* bad : {"2011-02-29", "2011-1-01", "20110101", "2011-01-01x", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseIsoDate(bad), std::invalid_argument);
  }
}

TEST(AutomationDate, TodayFollowsTheFixedClock) {
  const clock::TimePoint noon = std::chrono::system_clock::from_time_t(1300000000);
  clock::FixedNow fixed(noon);
  const clock::LocalTime t = clock::ToLocal(noon);
  EXPECT_EQ(Today(), EncodeDate(t.year, t.month, t.day));
}

}  // namespace
}  // namespace tavinor
