/*
 * Checks the shared year rule object: period factors per table code with and without holiday
 * vouchers, the yearly maximum wage tax for given birth dates, period ends and table options,
 * bracket lookup, artist percentages, the internal-error messages for years without figures, and
 * that one instance of the newest class is handed out. The table-driven tests run each row under
 * SCOPED_TRACE, so a failing expectation names its case. The message test needs a RecordingHandler
 * alive while the failing calls run, so it can collect their texts.
 */
#include <gtest/gtest.h>

#include "calc/years/year_rules.h"
#include "platform/ui/message_service.h"

namespace tavinor::calc {
namespace {

// Every test goes through this accessor, so all cases exercise the same object; the year each case
// means comes only from the dates or year passed in.
const TJaarRekenobject2012Jan& Rules() { return JaarRekenobject(); }

// One row per call: tabel is the table code (0 day, 1 week, 2 four weeks, 3 month, 4 quarter, 5
// year, as the case names show), vakantiebonnen the voucher code, and exact asks for the unrounded
// factor.
struct TimeFactorCase {
  const char* name;
  int tabel, vakantiebonnen, jaar;
  bool exact;
  double expected;
};

// Without vouchers the factor is the number of periods in a year. With voucher code 1 a month
// becomes 12 / 260 × 245 = 11.3077, which the non-exact call gives as 11.307, cut to three
// decimals rather than rounded. Code 2 depends on the year; 2005 uses the 2004 rule and 2003 and
// earlier the base rule. An unknown table code gives 0.
TEST(BerekenTijdFactor, PeriodsAndVoucherDaysOfEachClassYear) {
  const TimeFactorCase cases[] = {
      {"month", 3, 0, 2011, false, 12},
      {"month, vouchers 1", 3, 1, 2011, false, 11.307},
      {"month, vouchers 1, exact", 3, 1, 2011, true, 12.0 / 260 * 245},
      {"four weeks, vouchers 2, 2011", 2, 2, 2011, false, 11.55},
      {"four weeks, vouchers 2, 2012", 2, 2, 2012, false, 11.45},
      {"four weeks, vouchers 2, 2006", 2, 2, 2006, false, 11.5},
      {"four weeks, vouchers 2, 2005 (2004 rule)", 2, 2, 2005, false, 11.55},
      {"four weeks, vouchers 2, 2003 (base)", 2, 2, 2003, false, 11.45},
      {"four weeks, vouchers 2, 2000 (base)", 2, 2, 2000, false, 11.5},
      {"four weeks, vouchers 2, 1999 (base)", 2, 2, 1999, false, 11.75},
      {"month, vouchers 2, 2008", 3, 2, 2008, false, 10.615},
      {"month, vouchers 2, 2007", 3, 2, 2007, false, 10.569},
      {"day", 0, 0, 2011, false, 260},
      {"week", 1, 0, 2011, false, 52},
      {"quarter", 4, 0, 2011, false, 4},
      {"year", 5, 0, 2011, false, 1},
      {"unknown table", 6, 0, 2011, false, 0},
  };
  for (const TimeFactorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the three-decimal results
    // must equal the literals almost exactly.
    EXPECT_DOUBLE_EQ(Rules().BerekenTijdFactor(c.tabel, c.vakantiebonnen, c.jaar, c.exact),
                     c.expected);
  }
}

// A 261-day year gives 261 days, 261 / 5 = 52.2 weeks and 261 / 20 = 13.05 four-week periods; with
// vouchers the results equal those of BerekenTijdFactor (11.307, 11.45).
TEST(BerekenTijdFactor261, PeriodsOfA261DayYearUnlessVouchers) {
  EXPECT_DOUBLE_EQ(Rules().BerekenTijdFactor261(0, 0, 2011, false), 261);
  EXPECT_DOUBLE_EQ(Rules().BerekenTijdFactor261(1, 0, 2011, false), 52.2);
  EXPECT_DOUBLE_EQ(Rules().BerekenTijdFactor261(2, 0, 2005, false), 13.05);
  EXPECT_DOUBLE_EQ(Rules().BerekenTijdFactor261(3, 1, 2011, false), 11.307);
  EXPECT_DOUBLE_EQ(Rules().BerekenTijdFactor261(2, 2, 2012, false), 11.45);
}

struct MaximumCase {
  const char* name;
  Date einddatum, geboortedatum;
  int tariefgroep, tabelkleur, herleiding;
  double rekenloon;
  double expected;
};

// Up to 2008 the maximum depends on credits, table colour and age at 31 December: at 57, 60 and 63
// it drops on the white table, while on the green table the 1944 birth date still gives 7916, like
// the 40-year-old. Conversion rules 7 and 8 have their own values. Within 2003 and 2004 the result
// changes with the period end: from July 2003, from April 2004 and from July 2004.
TEST(MaximumLoonbelasting, SlotsOfTheRecordsUpTo2008) {
  const Date end2008 = EncodeDate(2008, 3, 31);
  const Date born1968 = EncodeDate(1968, 1, 1);
  const MaximumCase cases[] = {
      {"no credits", end2008, born1968, 0, 0, 1, 0, 9839},
      {"credits, green table", end2008, born1968, 1, 1, 1, 0, 7916},
      {"credits, white table", end2008, born1968, 1, 0, 1, 0, 6578},
      {"57 on 31 December", end2008, EncodeDate(1950, 1, 1), 1, 0, 1, 0, 6342},
      {"60 on 31 December", end2008, EncodeDate(1947, 1, 1), 1, 0, 1, 0, 6109},
      {"63 on 31 December", end2008, EncodeDate(1944, 6, 1), 1, 0, 1, 0, 5875},
      {"age groups only count on the white table", end2008, EncodeDate(1944, 6, 1), 1, 1, 1, 0, 7916},
      {"65, no credits", end2008, EncodeDate(1940, 1, 1), 0, 0, 1, 0, 4185},
      {"65, credits, green", end2008, EncodeDate(1940, 1, 1), 1, 1, 1, 0, 3367},
      {"65, credits, white", end2008, EncodeDate(1940, 1, 1), 1, 0, 1, 0, 2499},
      {"rule 7", end2008, born1968, 1, 1, 7, 0, 4828},
      {"rule 8 at 65", end2008, EncodeDate(1940, 1, 1), 0, 0, 8, 0, 3837},
      {"2003 first half-year", EncodeDate(2003, 6, 30), born1968, 1, 0, 1, 0, 6278},
      {"2003 second half-year", EncodeDate(2003, 7, 31), born1968, 1, 0, 1, 0, 6349},
      {"2004 first quarter", EncodeDate(2004, 3, 31), born1968, 1, 0, 1, 0, 6621},
      {"2004 second quarter", EncodeDate(2004, 4, 30), born1968, 1, 0, 1, 0, 6623},
      {"2004 rule 8 at 65, second quarter", EncodeDate(2004, 6, 30), EncodeDate(1935, 1, 1), 1, 1, 8,
       0, 3190},
      {"2004 second half-year", EncodeDate(2004, 7, 31), born1968, 1, 0, 1, 0, 6667},
      {"2005", EncodeDate(2005, 7, 31), born1968, 1, 0, 1, 0, 6881},
      {"2006", EncodeDate(2006, 7, 31), born1968, 1, 0, 1, 0, 6601},
      {"2007", EncodeDate(2007, 7, 31), born1968, 1, 0, 1, 0, 6512},
  };
  for (const MaximumCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The sixth argument is false in every case of this test.
    EXPECT_DOUBLE_EQ(Rules().MaximumLoonbelasting(c.geboortedatum, c.einddatum, c.tariefgroep,
                                                  c.tabelkleur, c.herleiding, false, c.rekenloon),
                     c.expected);
  }
}

// Rules 0 and 4 get 999999 for each year from 2003 to 2012, even at a wage of 20000.
TEST(MaximumLoonbelasting, OnlyPremiumOnlyRulesHaveAMaximum) {
  for (int year = 2003; year <= 2012; ++year) {
    SCOPED_TRACE(year);
    for (int rule : {0, 4}) {
      EXPECT_EQ(Rules().MaximumLoonbelasting(EncodeDate(1968, 1, 1), EncodeDate(year, 6, 30), 1, 0,
                                             rule, false, 20000),
                999999);
    }
  }
}

TEST(MaximumLoonbelasting, FormulaFrom2009) {
  // 2011, rule 1, aged 40: tax and premiums up to the end of bracket 2
  // (33436): 18628 × 31.15 % + 14808 × 31.15 % = 5802 + 4612. General
  // credit 1987 × 31.15 / 33 rounded up = 1876. Labour credit at 33436: 1486
  // (the converted maximum); at 999999: 1486 − 73. Phase-out start 40857 on
  // the table step: 40824.
  const Date born = EncodeDate(1971, 1, 1);
  const Date end = EncodeDate(2011, 5, 31);
  // Without credits the maximum is 5802 + 4612 = 10414, whatever the wage.
  EXPECT_DOUBLE_EQ(Rules().MaximumLoonbelasting(born, end, 0, 0, 1, false, 20000), 10414);
  // Credits on the green table subtract the converted general credit and no labour credit.
  EXPECT_DOUBLE_EQ(Rules().MaximumLoonbelasting(born, end, 1, 1, 1, false, 20000), 10414 - 1876);
  // On the white table the labour credit comes off as well: the full 1486 at 40823, one euro below
  // the phase-out start on the table step.
  EXPECT_DOUBLE_EQ(Rules().MaximumLoonbelasting(born, end, 1, 0, 1, false, 40823),
                   10414 - 1876 - 1486);
  // From 40824 on, the labour credit is already the reduced 1413, the same as at 999999.
  EXPECT_DOUBLE_EQ(Rules().MaximumLoonbelasting(born, end, 1, 0, 1, false, 40824),
                   10414 - 1876 - 1413);
}

// Bracket numbers start at 1, and a wage equal to a width stays in the lower bracket: 18628 gives
// 1, 18628.01 gives 2. The 1945 birth date gets a wider second bracket than 1971 (33485 still in
// 2).
TEST(Bepaalschijf, OwnBracketWidthsIn2011And2012) {
  const Date young = EncodeDate(1971, 1, 1);
  const Date old = EncodeDate(1945, 1, 1);
  const Date end2011 = EncodeDate(2011, 5, 31);
  const Date end2012 = EncodeDate(2012, 5, 31);
  // Wraps the euro amount as Currency so the rows can stay plain numbers.
  const auto schijf = [](double loon, Date born, Date end) {
    return Rules().Bepaalschijf(Currency::FromDouble(loon), born, end);
  };
  EXPECT_EQ(schijf(18628, young, end2011), 1);
  EXPECT_EQ(schijf(18628.01, young, end2011), 2);
  EXPECT_EQ(schijf(33436, young, end2011), 2);
  EXPECT_EQ(schijf(33436.01, young, end2011), 3);
  EXPECT_EQ(schijf(33485, old, end2011), 2);
  EXPECT_EQ(schijf(55694.01, young, end2011), 4);
  // 2012's first width is 18946, one more than the table's bracket limit.
  EXPECT_EQ(schijf(18946, young, end2012), 1);
  EXPECT_EQ(schijf(34056, old, end2012), 2);
  EXPECT_EQ(schijf(34056.01, old, end2012), 3);
  // Earlier years use the bracket limits.
  EXPECT_EQ(schijf(18218.01, young, EncodeDate(2010, 5, 31)), 2);
}

// A foreign artist gets 20; otherwise the result is the first bracket's rate for the date: 33 in
// 2011 and 33.4 in 2003.
TEST(ArtiestPct, ForeignersTwentyElseBracketOneAtTwentyFive) {
  EXPECT_DOUBLE_EQ(Rules().ArtiestPct(EncodeDate(2011, 5, 31), true), 20);
  EXPECT_DOUBLE_EQ(Rules().ArtiestPct(EncodeDate(2011, 5, 31), false), 33);
  EXPECT_DOUBLE_EQ(Rules().ArtiestPct(EncodeDate(2003, 8, 31), false), 33.4);
}

// Both calls fail and return 0, and each adds one message to the recorder in call order; only the
// second names the class suffix, 2012_01, after the operation.
TEST(YearRuleFailures, WarningNamesTheOperationAndItsVariant) {
  ui::RecordingHandler recorder;
  // The labour credit of the year objects starts in 2009.
  EXPECT_EQ(Rules().BerekenArbeidskorting(20000, EncodeDate(2008, 5, 31), EncodeDate(1971, 1, 1), 0,
                                          false, false),
            0);
  // No figures for 2013.
  EXPECT_EQ(Rules().MaximumLoonbelasting(EncodeDate(1971, 1, 1), EncodeDate(2013, 1, 31), 1, 0, 1,
                                         false, 20000),
            0);
  // The shared end of both texts must match exactly, Dutch wording included.
  const std::string tail = "). Neem contact op met de Helpdesk als dit probleem zich voor blijft doen.";
  ASSERT_EQ(recorder.texts().size(), 2u);
  EXPECT_EQ(recorder.texts().front(), "Interne fout (BerekenArbeidskorting" + tail);
  EXPECT_EQ(recorder.texts().back(), "Interne fout (MaximumLoonbelasting.2012_01" + tail);
}

// The accessor returns the same address on each call, and the object behind it is of the 2012
// January class.
TEST(JaarRekenobject, OneInstanceOfTheNewestClass) {
  EXPECT_EQ(&JaarRekenobject(), &JaarRekenobject());
  const TJaarRekenobject& base = JaarRekenobject();
  EXPECT_NE(dynamic_cast<const TJaarRekenobject2012Jan*>(&base), nullptr);
}

}  // namespace
}  // namespace tavinor::calc
