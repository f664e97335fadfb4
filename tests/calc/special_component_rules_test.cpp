// The special codes of fixed components, payslip by payslip: the savings
// room shared by profit sharing and savings, the years of the capped
// allowances, the allowance maximum over the exact period, the order in
// which deductions absorb a negative SVW wage, and the split component.

#include <gtest/gtest.h>

#include "calc/engine/messages.h"
#include "payslip_fixture.h"

namespace tavinor::calc {
namespace {

using testing::Maand;
using testing::Vast;

using Texts = std::vector<std::string>;

class SpecialComponentRules : public ::testing::Test {
 protected:
  ui::RecordingHandler boxes;
};

TEST_F(SpecialComponentRules, SavingsRoom) {
  {
    // Profit sharing goes first, whatever the order, and counts at half:
    // 400 uses 200 of 613; savings get the 413 left. Final levy 25 % of
    // 400 and of 413: 100 + 103.25.
    SCOPED_TRACE("profit sharing first, at half");
    auto z = Maand();
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    TVastComponent& spaar = Vast(*z, "Spaarloon", 500, 0, 0, -1, 0);
    spaar.ByzComponent = 100;
    TVastComponent& winst = Vast(*z, "Winstdeling", 400, 0, 0, -1, 0);
    winst.ByzComponent = 101;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(winst.BrutoWaarde(), 400);
    EXPECT_DOUBLE_EQ(winst.EindheffingPct, 25);
    EXPECT_DOUBLE_EQ(spaar.BrutoWaarde(), 413);
    EXPECT_EQ(z->EhSpaarloon(), Currency::FromDouble(203.25));
    EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::SP001, {""})});
  }
  {
    SCOPED_TRACE("exactly the room left");
    auto z = Maand();
    z->CumulSpaarwinst = 600;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    TVastComponent& spaar = Vast(*z, "Spaarloon", 13, 0, 0, -1, 0);
    spaar.ByzComponent = 100;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(spaar.BrutoWaarde(), 13);
    EXPECT_TRUE(z->Meldingen().empty());
  }
  {
    // 2004: 15 %, and savings without credits were still allowed.
    SCOPED_TRACE("2004 without credits");
    auto z = Maand(2004);
    z->Tariefgroep = 0;
    z->PercentagesBerekenen();
    TVastComponent& spaar = Vast(*z, "Spaarloon", 100, 0, 0, -1, 0);
    spaar.ByzComponent = 100;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(spaar.BrutoWaarde(), 100);
    EXPECT_DOUBLE_EQ(spaar.EindheffingPct, 15);
    EXPECT_TRUE(z->Meldingen().empty());
  }
}

TEST_F(SpecialComponentRules, CappedAllowancesByYearAndPeriod) {
  struct Case {
    const char* name;
    int jaar;
    int vakantiebonnen;
    int code;
    double waarde;
    double bruto;
    double eindheffingPct;  // -1: the object's grossed-up final-levy percentage
    Texts meldingen;
  } cases[] = {
      // Before 2004 code 109 is an ordinary amount; before 2005 so is code 110.
      {"code 109 in 2003", 2003, 0, 109, 100, 100, 0, {}},
      {"code 110 in 2004", 2004, 0, 110, 250, 250, 0, {}},
      {"code 109 in 2004: 35 at 15 %", 2004, 0, 109, 50, 35, 15,
       {"AF008 Fiets is 15.00 hoger dan toegestaan. De waarde is afgetopt."}},
      {"code 109 below the maximum", 2011, 0, 109, 50, 50, 20, {}},
      // 2400 / 12 = 200.
      {"code 110 below the maximum", 2011, 0, 110, 150, 150, -1, {}},
      // Holiday vouchers: 245 of 260 days, exact time factor 11.3077 (not
      // the truncated 11.307): 2400 / 11.3077 = 212.24.
      {"code 110 over the exact period", 2011, 1, 110, 250, 250, -1,
       {"AF009 Fiets is 37.76 hoger dan toegestaan. Geef dit bedrag op bij de bovenmatige vergoeding "
        "(brutolooncomponent)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Maand(c.jaar);
    z->Vakantiebonnen = c.vakantiebonnen;
    z->PercentagesBerekenen();
    z->SetEhBrutoPct(66.6);
    Vast(*z, "Salaris", 2000);
    TVastComponent& fiets = Vast(*z, "Fiets", c.waarde, 0, 0, 1, 1);
    fiets.ByzComponent = c.code;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(fiets.BrutoWaarde(), c.bruto);
    EXPECT_DOUBLE_EQ(fiets.EindheffingPct, c.eindheffingPct == -1 ? 66.6 : c.eindheffingPct);
    EXPECT_EQ(z->Meldingen(), c.meldingen);
  }
}

// Salary 200 and two deductions of 300 and 400 that may absorb a negative
// SVW wage: −500; the first gives up all 300 (−200 left), the second 200.
TEST_F(SpecialComponentRules, DeductionsAbsorbANegativeSvwWageInTheirOrder) {
  auto z = Maand();
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 200);
  TVastComponent& eerste = Vast(*z, "Inhouding 1", 300, -1, -1, -1, 0);
  eerste.ByzComponent = 150;
  TVastComponent& tweede = Vast(*z, "Inhouding 2", 400, -1, -1, -1, 0);
  tweede.ByzComponent = 150;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_DOUBLE_EQ(eerste.BrutoWaarde(), 0);
  EXPECT_DOUBLE_EQ(tweede.BrutoWaarde(), 200);
  EXPECT_DOUBLE_EQ(z->LoonSvw(), 0);
}

// The split component is 3/7 of the whole LB wage, or of the part taxed
// here under a salary split; an amount entered on it is taken when it is
// not above that.
TEST_F(SpecialComponentRules, SplitComponent) {
  struct Case {
    const char* name;
    double split;
    double bonus;
    double waarde;
    double bruto;
  } cases[] = {
      {"3/7 of 2000", 0, 0, 0, 857.14},
      // 2000 + 1000 at the special tariff: 3/7 of 3000.
      {"special pay counts too", 0, 1000, 0, 1285.71},
      // Split 0.3: (1 − 0.3) × 3/7 = 0.3 of 2000.
      {"salary split", 0.3, 0, 0, 600},
      {"an entered amount below", 0, 0, 500, 500},
      {"an entered amount above", 0, 0, 900, 857.14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Maand();
    z->Salarysplit = Currency::FromDouble(c.split);
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    if (c.bonus != 0) Vast(*z, "Bonus", c.bonus).ByzCode = 2;
    TVastComponent& et = Vast(*z, "ET-vergoeding", c.waarde, 0, 0, 1, 1);
    et.ByzComponent = 106;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(et.BrutoWaarde(), c.bruto);
  }
}

}  // namespace
}  // namespace tavinor::calc
