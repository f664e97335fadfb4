// The payment reductions: each limit and amount of one period from the
// yearly figures (hours, age, regimes, what was used earlier this year, the
// kinds of education, the joint maximum), and on a payslip the test wage,
// the day table, child care, seafaring, the messages and the employer cost.

#include <gtest/gtest.h>

#include <functional>

#include "calc/engine/messages.h"
#include "payslip_fixture.h"

namespace tavinor::calc {
namespace {

using testing::Maand;
using testing::Vast;

using Texts = std::vector<std::string>;

constexpr double kGeenGrens = 999999999;

// A month (F = E = 12), 36 hours, aged 40, all three reductions on.
TEST(ReductionRules, LimitsAndAmountsOfOnePeriod) {
  struct Case {
    const char* name;
    int jaar;
    double toetsloon;
    std::function<void(AfdrachtInvoer&)> invoer;
    AfdrachtUitkomst expected;  // limits and amounts in the order of the struct
  } cases[] = {
      // Low wage only over 22.
      {"aged 22", 2005, 1000, [](AfdrachtInvoer& in) { in.leeftijd = 22; },
       {0, 0, 1668.75, 196, kGeenGrens, 208.34, 283.75}},
      // 50+: 1917.67 × 12 = 23012 a year, 1917.67 a month.
      {"unemployed 50+", 2005, 1800, [](AfdrachtInvoer& in) { in.AfdrachtWerk50plus = true; },
       {1483.75, 0, 1917.67, 196, kGeenGrens, 208.34, 283.75}},
      // The regime of 31-12-1998 counts a full week as 32 hours: 18 / 32 of
      // 1668.75 = 938.67 and of 196 = 110.25; the rest 18 / 36.
      {"31-12-1998 at 18 hours", 2005, 500,
       [](AfdrachtInvoer& in) {
         in.AfdrachtWerk311298 = true;
         in.UrenPwk = 18;
       },
       {741.88, 22.09, 938.67, 110.25, kGeenGrens, 104.17, 141.88}},
      // 40 hours count as 36, and 36 as the full 32.
      {"31-12-1998 at 40 hours", 2005, 1000,
       [](AfdrachtInvoer& in) {
         in.AfdrachtWerk311298 = true;
         in.UrenPwk = 40;
       },
       {1483.75, 44.17, 1668.75, 196, kGeenGrens, 208.34, 283.75}},
      // Used earlier this year: low wage 500 of 530, unemployed 2300 of
      // 2352, education 2400 of 2500.
      {"late in the year", 2005, 1000,
       [](AfdrachtInvoer& in) {
         in.CumulAfLaag = 500;
         in.CumulAfWerk = 2300;
         in.CumulAfSchool = 2400;
       },
       {1483.75, 30, 1668.75, 52, kGeenGrens, 100, 283.75}},
      // Exactly at a limit still counts.
      {"at the limit", 2005, 1668.75, {}, {1483.75, 0, 1668.75, 196, kGeenGrens, 208.34, 283.75}},
      // 2003: low wage 1687 / 12 → 140.59 and education 2485 / 12 → 207.09
      // exceed the joint 3363 / 12 = 280.25: low wage 280.25 − 207.09.
      {"joint maximum", 2003, 1000, {}, {1464.67, 73.16, 1648, 200, kGeenGrens, 207.09, 280.25}},
      // Education reduction under 23 up to 2003 was none; from 2004
      // amount A (1500 / 12) up to the limit 1732.75.
      {"education reduction under 23 in 2003", 2003, 1000,
       [](AfdrachtInvoer& in) {
         in.leeftijd = 20;
         in.AfdrachtSchoolKorting = true;
       },
       {0, 0, 1648, 200, 0, 0, 280.25}},
      {"education reduction under 23 in 2004", 2004, 1000,
       [](AfdrachtInvoer& in) {
         in.leeftijd = 20;
         in.AfdrachtSchoolKorting = true;
       },
       {0, 0, 1668.92, 196, 1732.75, 125, 283.75}},
      // 2012 without the age-25 switch: 2781 / 12 = 231.75, no limit.
      {"2012", 2012, 1000, {}, {0, 0, 0, 0, kGeenGrens, 231.75, 0}},
      // With it, 2753 / 12 → 229.42, and under 25 the limit
      // 2014.17 × 12 = 24170 a year.
      {"2012, age-25 switch, 22", 2012, 1000,
       [](AfdrachtInvoer& in) {
         in.AfdrachtSchool25GrensJn = true;
         in.leeftijd = 22;
       },
       {0, 0, 0, 0, 2014.17, 229.42, 0}},
      {"2012, age-25 switch, 30", 2012, 1000, [](AfdrachtInvoer& in) { in.AfdrachtSchool25GrensJn = true; },
       {0, 0, 0, 0, kGeenGrens, 229.42, 0}},
      // 2011 amounts: base 2738, A 3286, B 1315, EVC 329.
      {"combined with internship: A + B", 2011, 1000,
       [](AfdrachtInvoer& in) { in.AfdrachtSchoolCombiStage = true; },
       {0, 0, 0, 0, kGeenGrens, 383.42, 0}},
      {"combined: base + A", 2011, 1000, [](AfdrachtInvoer& in) { in.AfdrachtSchoolCombi = true; },
       {0, 0, 0, 0, kGeenGrens, 502, 0}},
      // The reduction for the young has a limit: 1995.25.
      {"reduction: A", 2011, 1000, [](AfdrachtInvoer& in) { in.AfdrachtSchoolKorting = true; },
       {0, 0, 0, 0, 1995.25, 273.84, 0}},
      {"internship: B", 2011, 1000, [](AfdrachtInvoer& in) { in.AfdrachtSchoolStage = true; },
       {0, 0, 0, 0, kGeenGrens, 109.59, 0}},
      // Two EVC procedures of 329: spread (3396 / 12 = 283) or at once
      // (228.17 + 658), also without the education switch (658 / 12).
      {"EVC spread", 2011, 1000, [](AfdrachtInvoer& in) { in.AfSchoolEVC = 2; },
       {0, 0, 0, 0, kGeenGrens, 283, 0}},
      {"EVC at once", 2011, 1000,
       [](AfdrachtInvoer& in) {
         in.AfSchoolEVC = 2;
         in.AfSchoolEvc1x = true;
       },
       {0, 0, 0, 0, kGeenGrens, 886.17, 0}},
      {"EVC only", 2011, 1000,
       [](AfdrachtInvoer& in) {
         in.AfSchoolEVC = 2;
         in.AfSchoolJn = false;
       },
       {0, 0, 0, 0, kGeenGrens, 54.84, 0}},
      // No period: nothing at all.
      {"no period", 2005, 1000, [](AfdrachtInvoer& in) { in.F = 0; }, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AfdrachtInvoer in;
    in.jaar = c.jaar;
    in.leeftijd = 40;
    in.toetsloon = c.toetsloon;
    in.AfLaagJn = in.AfWerkJn = in.AfSchoolJn = true;
    in.UrenPwk = 36;
    in.F = 12;
    in.E = 12;
    if (c.invoer) c.invoer(in);
    AfdrachtUitkomst out;
    Bepaalverminderingen(in, out);
    EXPECT_DOUBLE_EQ(out.AfLaagGrens, c.expected.AfLaagGrens);
    EXPECT_DOUBLE_EQ(out.AfLaagWaarde, c.expected.AfLaagWaarde);
    EXPECT_DOUBLE_EQ(out.AfWerkGrens, c.expected.AfWerkGrens);
    EXPECT_DOUBLE_EQ(out.AfWerkWaarde, c.expected.AfWerkWaarde);
    EXPECT_DOUBLE_EQ(out.AfSchoolGrens, c.expected.AfSchoolGrens);
    EXPECT_DOUBLE_EQ(out.AfSchoolWaarde, c.expected.AfSchoolWaarde);
    EXPECT_DOUBLE_EQ(out.AfSamenloop, c.expected.AfSamenloop);
  }
}

class ReductionsOnAPayslip : public ::testing::Test {
 protected:
  ui::RecordingHandler boxes;
};

// 2005, the unemployed reduction on (limit 1668.75, 196 a month) and
// seafaring at 10 %.
TEST_F(ReductionsOnAPayslip, TestWage) {
  struct Case {
    const char* name;
    double salaris;      // 0: only a reimbursement outside the LB wage
    double afwijkend;    // AfdrachtAfwijkendLoonLB
    double werk, zeevaart;
    Texts meldingen;
  } cases[] = {
      {"no LB wage: nothing, no messages", 0, 0, 0, 0, {}},
      // 1000 is below the low-wage limit too: the advice.
      {"a test wage of its own without LB wage", 0, 1000, 196, 100, {Melding(MeldingId::AF001)}},
      {"a test wage of its own above the limit", 1000, 1700, 0, 170, {Melding(MeldingId::AF004)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Maand(2005);
    z->AfWerkJn = true;
    z->AfdrachtZeevaart = 1;
    z->AfdrachtAfwijkendLoonLB = c.afwijkend;
    z->PercentagesBerekenen();
    if (c.salaris != 0) Vast(*z, "Salaris", c.salaris);
    Vast(*z, "Vergoeding", 100, 0, 0, 1, 1);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->AfWerkWaarde(), c.werk);
    EXPECT_DOUBLE_EQ(z->AfdrachtZeevaartWaarde(), c.zeevaart);
    Texts meldingen;
    for (const std::string& m : z->Meldingen()) {
      if (m.rfind("AF007", 0) != 0) meldingen.push_back(m);  // depends on the tax
    }
    EXPECT_EQ(meldingen, c.meldingen);
  }
}

// Day table of 5 days in 2005: the yearly figures over 260 / 5 = 52
// periods: limit 20025 / 52 → 385.10, amount 2352 / 52 → 45.24.
TEST_F(ReductionsOnAPayslip, DayTableCountsPerDay) {
  auto z = Maand(2005);
  z->Tijdvak = 0;
  z->DagenSvw = 5;
  z->AfWerkJn = true;
  z->PercentagesBerekenen();
  EXPECT_DOUBLE_EQ(z->AfWerkGrens(), 385.10);
  Vast(*z, "Salaris", 300);
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_DOUBLE_EQ(z->AfWerkWaarde(), 45.24);
}

TEST_F(ReductionsOnAPayslip, ChildCareSeafaringAndOtherReductionsLowerTheEmployerCost) {
  struct Case {
    const char* name;
    int jaar;
    double totaal, eb;
    int zeevaart;
    double zeevaartVooraf;  // set by the client
    double kinder, zeevaartWaarde;
  } cases[] = {
      // Before 2004 30 % of the costs less the employee's part: 0.3 × 800.
      {"child care 2003", 2003, 1000, 200, 0, 0, 240, 0},
      {"child care 2003, more paid by the employee", 2003, 100, 200, 0, 0, 0, 0},
      {"child care 2004", 2004, 1000, 200, 0, 0, 1000, 0},
      // 40 % of 1000.05 = 400.02, whole euros.
      {"seafaring 40 %", 2011, 0, 0, 2, 0, 0, 400},
      // Another code keeps what the client set.
      {"seafaring set by the client", 2011, 0, 0, 3, 77, 0, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Maand(c.jaar);
    z->AfKinderTotaal = c.totaal;
    z->AfKinderEb = c.eb;
    z->AfdrachtZeevaart = c.zeevaart;
    z->SetAfdrachtZeevaartWaarde(c.zeevaartVooraf);
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 1000.05);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->AfKinderWaarde(), c.kinder);
    EXPECT_DOUBLE_EQ(z->AfdrachtZeevaartWaarde(), c.zeevaartWaarde);
    EXPECT_NEAR(z->Wglasten(), 1000.05 - c.kinder - c.zeevaartWaarde, 1e-9);
    EXPECT_EQ(z->Afdrachtverminderingen(), Currency::FromDouble(c.kinder + c.zeevaartWaarde));
  }
}

TEST_F(ReductionsOnAPayslip, Messages) {
  struct Case {
    const char* name;
    int jaar;
    double salaris;
    std::function<void(TZorbLb&)> invoer;
    Texts meldingen;  // besides AF007
  } cases[] = {
      {"above the low-wage limit", 2005, 2000, [](TZorbLb& z) { z.AfLaagJn = true; },
       {Melding(MeldingId::AF002)}},
      // Education 2500 + 1500 a year is 333.34 a month, above the joint
      // maximum 283.75: nothing left for low wages.
      {"low wage nil through education", 2005, 1000,
       [](TZorbLb& z) {
         z.AfLaagJn = true;
         z.AfSchoolJn = true;
         z.AfdrachtSchoolCombi = true;
       },
       {Melding(MeldingId::AF008Scholing)}},
      // The reduction for the young stops at 1732.59.
      {"above the education limit", 2005, 2000,
       [](TZorbLb& z) {
         z.AfSchoolJn = true;
         z.AfdrachtSchoolKorting = true;
       },
       {Melding(MeldingId::AF005)}},
      // No advice when the trial finds nothing, or the test wage is negative.
      {"no advice above the limit", 2005, 2000, {}, {}},
      {"no advice for a negative wage", 2005, -100, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Maand(c.jaar);
    if (c.invoer) c.invoer(*z);
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", c.salaris);
    ASSERT_TRUE(z->BerekenLb());
    Texts meldingen;
    for (const std::string& m : z->Meldingen()) {
      if (m.rfind("AF007", 0) != 0) meldingen.push_back(m);
    }
    EXPECT_EQ(meldingen, c.meldingen);
  }
}

// Other reductions of 500 and 300 beside a salary of 1000 (and a bonus of
// 1000 at 42 %): the message counts the special tax as well.
TEST_F(ReductionsOnAPayslip, ReductionsAboveTheTax) {
  {
    auto z = Maand();
    z->AfOverig = 500;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 1000);
    ASSERT_TRUE(z->BerekenLb());
    ASSERT_LT(z->LbNormaal(), 500);
    EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::AF007, {FormatBedrag(500 - z->LbNormaal())})});
    EXPECT_NEAR(z->Wglasten(), 500, 1e-9);
    EXPECT_EQ(z->Afdrachtverminderingen(), Currency::FromEuros(500));
  }
  {
    auto z = Maand();
    z->AfOverig = 300;
    z->PercentagesBerekenen();
    z->SetByzLbPct(42);
    Vast(*z, "Salaris", 1000);
    Vast(*z, "Bonus", 1000).ByzCode = 2;
    ASSERT_TRUE(z->BerekenLb());
    ASSERT_LT(z->LbNormaal(), 300);
    EXPECT_DOUBLE_EQ(z->LbByz(), 420);
    for (const std::string& m : z->Meldingen()) EXPECT_NE(m.substr(0, 5), "AF007") << m;
    EXPECT_NEAR(z->Wglasten(), 1700, 1e-9);
  }
}

}  // namespace
}  // namespace tavinor::calc
