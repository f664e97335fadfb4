// The rules of the wage tax step, payslip by payslip: the small-jobs
// maximum, the health insurance wage, the split of the LB wage into normal
// and special pay with the premium correction, the special tariffs, when
// the advantage rule may move pay to the table, and the normal tax under the
// fixed percentage, the student scheme, the salary split and the life-course
// leave credit. Table tax comes from the table routine (Tabel2011), whose
// own tests work it out by hand.

#include <gtest/gtest.h>

#include <functional>

#include "calc/engine/messages.h"
#include "calc/routines/special_tariff.h"
#include "payslip_fixture.h"

namespace tavinor::calc {
namespace {

using testing::Maand;
using testing::Relatief;
using testing::Tabel2011;
using testing::Vast;

using Texts = std::vector<std::string>;

class WageTaxRules : public ::testing::Test {
 protected:
  ui::RecordingHandler boxes;
};

// A premium of 10 % on the salary that the small-jobs scheme switches off;
// it only touches the net wage, so it never changes the wage it is tested on.
TEST_F(WageTaxRules, SmallJobsMaximum) {
  struct Case {
    const char* name;
    int jaar;
    Date geboren;
    int tijdvak;
    double dagen;
    double salaris;
    std::function<void(TZorbLb&)> meer;  // further components
    const char* maximum;                 // nullptr: not applied
    double premie;                       // when not applied
  } cases[] = {
      // 19 in 2010: 375 a month; the maximum itself still counts.
      {"2010, at the maximum", 2010, EncodeDate(1990, 6, 1), 3, 21.75, 375, {}, "375.00", 0},
      {"a cent above", 2011, EncodeDate(1991, 6, 1), 3, 21.75, 375.01, {}, nullptr, 37.50},
      // Day table: 375 × 12 / 260 = 17.3077 a day, × 5 days = 86.54.
      {"day table, five days", 2011, EncodeDate(1991, 6, 1), 0, 5, 86.54, {}, "86.54", 0},
      // Code 125 is no normal pay: 300 counts, not 500.
      {"code 125 left out", 2011, EncodeDate(1991, 6, 1), 3, 21.75, 300,
       [](TZorbLb& z) { Vast(z, "Reiskosten", 200).ByzComponent = 125; }, "375.00", 0},
      // Nor is a premium at the special tariff: 300 counts, not 450.
      {"special-tariff premium left out", 2011, EncodeDate(1991, 6, 1), 3, 21.75, 300,
       [](TZorbLb& z) {
         TRelatiefComponent& toeslag = Relatief(z, "Toeslag", 50, 0, 0, 1, 1, 1, 1);
         toeslag.AddgrondslagMetparams(1, 0, 100);
         toeslag.ByzTarief = true;
       },
       "375.00", 0},
      {"negative wage", 2011, EncodeDate(1991, 6, 1), 3, 21.75, -50, {}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Maand(c.jaar, c.geboren);
    z->Tijdvak = c.tijdvak;
    z->DagenSvw = c.dagen;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", c.salaris);
    TRelatiefComponent& premie = Relatief(*z, "WW", 10, 0, 0, 0, 0, -1, 0);
    premie.AddgrondslagMetparams(1, 0, 100);
    premie.KleineBanenRegeling = true;
    if (c.meer) c.meer(*z);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_EQ(z->KleineBanenRegelingToegepast(), c.maximum != nullptr);
    if (c.maximum != nullptr) {
      EXPECT_DOUBLE_EQ(premie.Premie(), 0);
      EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::KleineBanen, {c.maximum})});
    } else {
      EXPECT_DOUBLE_EQ(premie.Premie(), c.premie);
      EXPECT_TRUE(z->Meldingen().empty());
    }
  }
}

TEST_F(WageTaxRules, HealthInsuranceWage) {
  {
    SCOPED_TRACE("code 111 counts with its entered amount");
    auto z = Maand();
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    Vast(*z, "Bijtelling Zvw", 100, 0, 0, 0, 0).ByzComponent = 111;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->ZvwLoon(), 2100);
  }
  {
    SCOPED_TRACE("a contribution outside the LB wage is not taken off");
    auto z = Maand();
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    TRelatiefComponent& bijdrage = Relatief(*z, "Bijdrage Zvw", 5, 0, 0, 0, 0, -1, 0);
    bijdrage.AddLoonZvwGrondslag();
    // A fixed amount on the Zvw wage has its premium from the start of the pass.
    TRelatiefComponent& vast = Relatief(*z, "Vaste bijdrage Zvw", 0, 0, 0, 0, 0, -1, 0);
    vast.AddLoonZvwGrondslag();
    vast.Nominaal = 50;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->ZvwLoon(), 2000);
    EXPECT_DOUBLE_EQ(bijdrage.Premie(), 100);
  }
  {
    // The same amount in the LB wage: 2050 less 50.
    SCOPED_TRACE("a contribution in the LB wage is taken off");
    auto z = Maand();
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    TRelatiefComponent& vast = Relatief(*z, "Vaste vergoeding Zvw", 0, 0, 0, 0, 1, 0, 1);
    vast.AddLoonZvwGrondslag();
    vast.Nominaal = 50;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->ZvwLoon(), 2000);
    EXPECT_DOUBLE_EQ(z->LoonLbNormaal(), 2050);
  }
  {
    // Without SVW days the contribution is worked out on the day table, as
    // one day of 260: the yearly maximum 33427 / 260 = 128.565 → 128.56;
    // 7.75 % = 9.963. The month is the period again afterwards. The premium
    // correction works on the same day table, so it finds no difference and
    // the whole LB wage, 2000 + 9.96, is normal pay.
    SCOPED_TRACE("no SVW days: day table");
    auto z = Maand();
    z->DagenSvw = 0;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    TRelatiefComponent& vergoeding = Relatief(*z, "Vergoeding Zvw", 7.75, 0, 33427, 0, 1, 0, 1);
    vergoeding.AddLoonZvwGrondslag();
    vergoeding.Groep = kGroepPeriodetelling;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(vergoeding.Premie(), 9.96);
    EXPECT_DOUBLE_EQ(z->ZvwLoon(), 2000);
    EXPECT_DOUBLE_EQ(z->LoonLbNormaal(), 2009.96);
    EXPECT_DOUBLE_EQ(z->LoonLbByz(), 0);
    EXPECT_EQ(z->Tijdvak, 3);
    EXPECT_DOUBLE_EQ(z->Tijdfactor(), 12);
  }
}

// Salary 2000 and a bonus of 1000 at the special tariff of 40 %. A premium
// whose base is the SVW or Zvw wage counts on the normal pay only as far as
// it would be without the bonus; the rest goes with the bonus.
TEST_F(WageTaxRules, PremiumCorrectionBetweenNormalAndSpecialPay) {
  struct Case {
    const char* name;
    std::function<void(TZorbLb&)> premie;
    double normaal, byz, lbByz;
  } cases[] = {
      {"no premium", {}, 2000, 1000, 400},
      // Employer premium in the LB wage, 10 % of the SVW wage with a day
      // maximum of 100: on 3000 over 21.75 days 217.50, on 2000 200.00;
      // the 17.50 goes with the bonus: 2000 + 200 and 1017.50 (40 % = 407).
      {"employer premium on day amounts",
       [](TZorbLb& z) {
         TRelatiefComponent& r = Relatief(z, "Premie wg", 10, 0, 100, 0, 1, 0, 0);
         r.AddLoonSvwGrondslag();
         r.DagBedragenJn = true;
       },
       2200, 1017.50, 407},
      // Employee premium off the LB wage: 2000 − 200 and 1000 − 17.50.
      {"employee premium on day amounts",
       [](TZorbLb& z) {
         TRelatiefComponent& r = Relatief(z, "Premie wn", 10, 0, 100, 0, -1, -1, 0);
         r.AddLoonSvwGrondslag();
         r.DagBedragenJn = true;
       },
       1800, 982.50, 393},
      // Zvw contribution, 7.75 % up to 33427 a year (2785.58 a month):
      // 215.88 on 3000, 155.00 on 2000; 1060.88 × 40 % = 424.352.
      {"Zvw contribution",
       [](TZorbLb& z) {
         TRelatiefComponent& r = Relatief(z, "Vergoeding Zvw", 7.75, 0, 33427, 0, 1, 0, 1);
         r.AddLoonZvwGrondslag();
       },
       2155, 1060.88, 424.35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Maand();
    z->PercentagesBerekenen();
    z->SetByzLbPct(40);
    Vast(*z, "Salaris", 2000);
    TVastComponent& bonus = Vast(*z, "Bonus", 1000);
    bonus.ByzCode = 2;
    if (c.premie) c.premie(*z);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_NEAR(z->LoonLbNormaal(), c.normaal, 1e-9);
    EXPECT_NEAR(z->LoonLbByz(), c.byz, 1e-9);
    EXPECT_NEAR(bonus.LoonOht(), c.byz, 1e-9);
    EXPECT_NEAR(z->LbByz(), c.lbByz, 1e-9);
    EXPECT_DOUBLE_EQ(z->LbNormaal(), Tabel2011(c.normaal));
  }
}

// A bonus of 1000 at 40 % and a pension of 100 off the LB wage. Without SVW
// days and with no more SVW wage than the special pay, the period has no
// normal LB wage: the whole LB wage of 900 is special.
TEST_F(WageTaxRules, OnlySpecialPay) {
  struct Case {
    double dagen;
    double normaal, byz, lbByz;
  } cases[] = {
      {0, 0, 900, 360},
      // With SVW days the pension stays on the normal pay.
      {21.75, -100, 1000, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dagen);
    auto z = Maand();
    z->DagenSvw = c.dagen;
    z->PercentagesBerekenen();
    z->SetByzLbPct(40);
    TVastComponent& bonus = Vast(*z, "Bonus", 1000);
    bonus.ByzCode = 2;
    Vast(*z, "Pensioen", 100, 0, -1, -1, 0);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->LoonSvw(), 1000);
    EXPECT_NEAR(z->LoonLbNormaal(), c.normaal, 1e-9);
    EXPECT_NEAR(z->LoonLbByz(), c.byz, 1e-9);
    EXPECT_NEAR(z->LbByz(), c.lbByz, 1e-9);
    EXPECT_DOUBLE_EQ(z->LbNormaal(), 0);
  }
}

TEST_F(WageTaxRules, SpecialTariffs) {
  struct Case {
    const char* name;
    int byzCode;
    double bedrag;
    double lb, loonLbByz, toegepast;
  } cases[] = {
      // The component's own 25 %.
      {"own percentage", 3, 1000, 250, 1000, 25},
      // 999.99 × 42 % = 419.9958, truncated.
      {"truncated to cents", 2, 999.99, 419.99, 999.99, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Maand();
    z->PercentagesBerekenen();
    z->SetByzLbPct(42);
    Vast(*z, "Salaris", 2000);
    TVastComponent& bonus = Vast(*z, "Bonus", c.bedrag);
    bonus.ByzCode = c.byzCode;
    bonus.SetAfwByzTarPct(25);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(bonus.Lb(), c.lb);
    EXPECT_DOUBLE_EQ(z->LbByz(), c.lb);
    EXPECT_DOUBLE_EQ(z->LoonLbByz(), c.loonLbByz);
    EXPECT_DOUBLE_EQ(bonus.ToegepastByzonderTarief(), c.toegepast);
  }

  // Without an LB factor a special code or switch makes nothing special.
  auto z = Maand();
  z->PercentagesBerekenen();
  z->SetByzLbPct(42);
  Vast(*z, "Salaris", 2000);
  Vast(*z, "Vergoeding", 100, 0, 0, 1, 0).ByzCode = 2;
  TRelatiefComponent& toeslag = Relatief(*z, "Toeslag", 10, 0, 0, 0, 0, 1, 0);
  toeslag.AddgrondslagMetparams(1, 0, 100);
  toeslag.ByzTarief = true;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_DOUBLE_EQ(z->LoonLbNormaal(), 2000);
  EXPECT_DOUBLE_EQ(z->LoonLbByz(), 0);
  EXPECT_DOUBLE_EQ(z->LbByz(), 0);
  EXPECT_DOUBLE_EQ(toeslag.Lb(), 0);
}

// A bonus of 1000 at 60 %, far above the table's rate: the advantage rule
// moves it to the table only where it may.
TEST_F(WageTaxRules, WhenTheAdvantageRuleMayMovePayToTheTable) {
  {
    // Fixed percentage of 30 %: both bonuses stay special, no advice.
    SCOPED_TRACE("fixed percentage");
    auto z = Maand();
    z->LbPhPerc = 30;
    z->PercentagesBerekenen();
    z->SetByzLbPct(60);
    Vast(*z, "Salaris", 2000);
    TVastComponent& bonus = Vast(*z, "Bonus", 1000);
    bonus.ByzCode = 1;
    Vast(*z, "Gratificatie", 500).ByzCode = 2;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->LoonLbByz(), 1500);
    EXPECT_DOUBLE_EQ(z->LbByz(), 900);
    EXPECT_DOUBLE_EQ(z->LbNormaal(), 600);
    EXPECT_DOUBLE_EQ(bonus.ToegepastByzonderTarief(), 0);
    EXPECT_TRUE(z->Meldingen().empty());
  }
  {
    SCOPED_TRACE("no normal pay");
    auto z = Maand();
    z->PercentagesBerekenen();
    z->SetByzLbPct(60);
    TVastComponent& bonus = Vast(*z, "Bonus", 1000);
    bonus.ByzCode = 1;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->LoonLbNormaal(), 0);
    EXPECT_DOUBLE_EQ(z->LoonLbByz(), 1000);
    EXPECT_DOUBLE_EQ(z->LbByz(), 600);
    EXPECT_TRUE(z->Meldingen().empty());
  }
  {
    // Conversion rule 1 has a maximum: no advantage check.
    SCOPED_TRACE("a conversion rule with a maximum");
    auto z = Maand();
    z->Herleiding = 1;
    z->PercentagesBerekenen();
    z->SetByzLbPct(60);
    Vast(*z, "Salaris", 2000);
    TVastComponent& bonus = Vast(*z, "Bonus", 1000);
    bonus.ByzCode = 1;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->LoonLbNormaal(), 2000);
    EXPECT_DOUBLE_EQ(z->LoonLbByz(), 1000);
    EXPECT_DOUBLE_EQ(bonus.LoonLb(), 1000);
    EXPECT_DOUBLE_EQ(bonus.ToegepastByzonderTarief(), 0);
  }
  {
    // The student scheme keeps special pay special (and gives no advice),
    // even at 95 %.
    SCOPED_TRACE("student scheme");
    auto z = Maand();
    z->Herleiding = 12;
    z->PercentagesBerekenen();
    z->SetByzLbPct(95);
    Vast(*z, "Salaris", 2000);
    TVastComponent& bonus = Vast(*z, "Bonus", 1000);
    bonus.ByzCode = 1;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->LoonLbNormaal(), 2000);
    EXPECT_DOUBLE_EQ(z->LoonLbByz(), 1000);
    EXPECT_DOUBLE_EQ(z->LbByz(), 950);
    EXPECT_DOUBLE_EQ(bonus.ToegepastByzonderTarief(), 95);
    EXPECT_TRUE(z->Meldingen().empty());
  }
  {
    // A special premium of 10 % (200) tries the rule only when asked.
    for (bool proberen : {true, false}) {
      SCOPED_TRACE(proberen ? "premium that tries the rule" : "premium that does not");
      auto z = Maand();
      z->PercentagesBerekenen();
      z->SetByzLbPct(60);
      Vast(*z, "Salaris", 2000);
      TRelatiefComponent& toeslag = Relatief(*z, "Toeslag", 10, 0, 0, 1, 1, 1, 1);
      toeslag.AddgrondslagMetparams(1, 0, 100);
      toeslag.ByzTarief = true;
      toeslag.ByzVoordeel = proberen;
      ASSERT_TRUE(z->BerekenLb());
      EXPECT_DOUBLE_EQ(z->LoonLbNormaal(), proberen ? 2200 : 2000);
      EXPECT_DOUBLE_EQ(z->LbNormaal(), Tabel2011(proberen ? 2200 : 2000));
      EXPECT_DOUBLE_EQ(z->LoonLbByz(), proberen ? 0 : 200);
      EXPECT_DOUBLE_EQ(z->LbByz(), proberen ? 0 : 120);
      EXPECT_DOUBLE_EQ(toeslag.ToegepastByzonderTarief(), proberen ? 0 : 60);
    }
  }
}

TEST_F(WageTaxRules, NormalTax) {
  {
    // 37 % of 999.99 = 369.9963, truncated.
    SCOPED_TRACE("fixed percentage truncates");
    auto z = Maand();
    z->LbPhPerc = 37;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 999.99);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->LbNormaal(), 369.99);
  }
  {
    // The year so far (3000 + 1000) on the quarter table, less the 100 paid;
    // the credit likewise less the 50 had.
    SCOPED_TRACE("student scheme");
    auto z = Maand();
    z->Herleiding = 12;
    z->CumulLoonLb = 3000;
    z->CumulLb = 100;
    z->CumulAk = 50;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 1000);
    ASSERT_TRUE(z->BerekenLb());
    double ak = 0;
    const double kwartaal = Tabel2011(4000, 0, 4, &ak);
    ASSERT_GT(kwartaal, 100);
    ASSERT_GT(ak, 50);
    EXPECT_NEAR(z->LbNormaal(), kwartaal - 100, 1e-9);
    EXPECT_NEAR(z->Arbeidskorting(), ak - 50, 1e-9);
  }
  {
    // Salary split 0.4: rule 1 on 3000 and rule 3 on 1800, credits added.
    SCOPED_TRACE("salary split credits");
    auto z = Maand();
    z->Salarysplit = Currency::FromDouble(0.4);
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 3000);
    ASSERT_TRUE(z->BerekenLb());
    double akA = 0;
    double akB = 0;
    Tabel2011(3000, 1, 3, &akA);
    Tabel2011(1800, 3, 3, &akB);
    EXPECT_NEAR(z->Arbeidskorting(), akA + akB, 1e-9);
  }
  {
    SCOPED_TRACE("life-course leave credit above the tax");
    auto z = Maand();
    z->llvkorting = 1000;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->LbNormaal(), 0);
  }
}

// The special tariff with a salary split mixes the percentages of the two
// conversion rules; an artist has no final-levy percentages; a minimum wage
// for 23 given by the client replaces the table's.
TEST_F(WageTaxRules, PreparedPercentagesAndMinimumWage) {
  const Currency jaarloon = Currency::FromDouble(30000);
  double p1 = 0;
  double p0 = 0;
  BepaalByzTar(1, 0, 1, false, p1, false, EncodeDate(1971, 1, 1), EncodeDate(2011, 1, 31), jaarloon);
  BepaalByzTar(1, 0, 0, false, p0, false, EncodeDate(1971, 1, 1), EncodeDate(2011, 1, 31), jaarloon);
  ASSERT_NE(p1, p0);
  auto z = Maand();
  z->Jaarloon = 30000;
  z->Salarysplit = Currency::FromDouble(0.4);
  z->PercentagesBerekenen();
  EXPECT_NEAR(z->ByzLbPct(), 0.4 * p1 + 0.6 * p0, 1e-9);
  EXPECT_GT(z->EhBrutoPct(), 0);

  auto artiest = Maand();
  artiest->Jaarloon = 30000;
  artiest->ArtiestJn = true;
  artiest->PercentagesBerekenen();
  EXPECT_DOUBLE_EQ(artiest->EhBrutoPct(), 0);
  EXPECT_DOUBLE_EQ(artiest->EhEnkelPct(), 0);

  auto eigen = Maand();
  eigen->Min23Loon = 1500;
  eigen->PercentagesBerekenen();
  EXPECT_DOUBLE_EQ(eigen->Minimumloon(), 1500);
}

}  // namespace
}  // namespace tavinor::calc
