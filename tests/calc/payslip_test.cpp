// Whole payslips: the figures a payroll clerk checks, worked out by hand.
// The table tax of a month in 2011 for a wage from 1998.00 to 2002.49 is
// 402.41 with a labour credit of 131.16 (the yearly wage is 23976 on the
// table's step of 54; see the table routine's tests).

#include <gtest/gtest.h>

#include "calc/engine/messages.h"
#include "payslip_fixture.h"

namespace tavinor::calc {
namespace {

using testing::Maand;
using testing::Relatief;
using testing::Tabel2011;
using testing::Vast;

using Texts = std::vector<std::string>;

// Fixture for the TEST_F cases below. Each test gets a fresh RecordingHandler in boxes, and one
// savings case clears it partway through.
class Payslip : public ::testing::Test {
 protected:
  ui::RecordingHandler boxes;
};

// Salary 1810, holiday allowance 8 %, pension 5 % above a franchise of
// 12000 a year, unemployment premium 3 % up to 20000 a year, and the
// employer's Zvw contribution of 7.75 % on the Zvw wage, added to the LB wage.
struct Maandloon {
  // The object under test. Every other member points at a component that Vast or Relatief returned
  // for *z.
  std::shared_ptr<TZorbLb> z = Maand();
  TVastComponent* salaris;
  TRelatiefComponent* vakgeld;
  TRelatiefComponent* pensioen;
  TRelatiefComponent* ww;
  TRelatiefComponent* zvw;

  // As in every test here, PercentagesBerekenen runs on the object before any component is added.
  // bnw is written to the salary's BNW field and defaults to kBnwBruto.
  explicit Maandloon(double waarde = 1810, int bnw = kBnwBruto) {
    z->PercentagesBerekenen();
    salaris = &Vast(*z, "Salaris", waarde);
    salaris->BNW = bnw;
    // Its base is the salary at 100 %, so 8 % of 1810 gives the 144.80 the test expects.
    vakgeld = &Relatief(*z, "Vakantiegeld", 8, 0, 0, 1, 1, 1, 1);
    vakgeld->AddgrondslagMetparams(salaris->Id, 0, 100);
    // The base is salary plus holiday allowance, 1810 + 144.80 = 1954.80. The franchise of 12000 a
    // year turns this into a premium wage of 954.80.
    pensioen = &Relatief(*z, "Pensioen", 5, 12000, 0, -1, -1, -1, 0);
    pensioen->AddgrondslagMetparams(salaris->Id, 0, 100);
    pensioen->AddgrondslagMetparams(vakgeld->Id, 0, 100);
    // The same base of 1954.80 lies above 20000 / 12, so the yearly maximum sets the premium wage,
    // not the base.
    ww = &Relatief(*z, "WW", 3, 0, 20000, -1, -1, -1, 0);
    ww->AddgrondslagMetparams(salaris->Id, 0, 100);
    ww->AddgrondslagMetparams(vakgeld->Id, 0, 100);
    // The maximum of 33427 a year is 2785.58 a month, well above the Zvw wage of 1857.06, so the
    // cap does not bite here.
    zvw = &Relatief(*z, "Vergoeding Zvw", 7.75, 0, 33427, 0, 1, 0, 1);
    // The base is the Zvw wage itself, not a component entry. That wage is 1954.80 − 47.74 − 50.00
    // = 1857.06.
    zvw->AddLoonZvwGrondslag();
  }
};

TEST_F(Payslip, MonthlySalaryWithHolidayAllowanceAndPremiums) {
  Maandloon m;
  // ASSERT rather than EXPECT, so that no figure is read from a calculation that failed.
  ASSERT_TRUE(m.z->BerekenLb());
  TZorbLb& z = *m.z;
  EXPECT_DOUBLE_EQ(m.vakgeld->Premie(), 144.80);
  // (1954.80 × 12 − 12000) / 12 = 954.80; 5 % = 47.74.
  EXPECT_DOUBLE_EQ(m.pensioen->Premieloon(), 954.80);
  EXPECT_DOUBLE_EQ(m.pensioen->Premie(), 47.74);
  // 20000 / 12 = 1666.66; 3 % = 49.9998 → 50.00.
  EXPECT_DOUBLE_EQ(m.ww->Premie(), 50.00);
  // Salary plus holiday allowance, less pension and WW: 1954.80 − 97.74 = 1857.06.
  EXPECT_NEAR(z.LoonSvw(), 1857.06, 1e-9);
  EXPECT_NEAR(z.ZvwLoon(), 1857.06, 1e-9);
  // 1857.06 × 7.75 % = 143.92215.
  EXPECT_DOUBLE_EQ(m.zvw->Premie(), 143.92);
  // The Zvw wage plus the employer's Zvw contribution: 1857.06 + 143.92 = 2000.98.
  EXPECT_NEAR(z.LoonLbNormaal(), 2000.98, 1e-9);
  EXPECT_DOUBLE_EQ(z.LbNormaal(), 402.41);
  EXPECT_DOUBLE_EQ(z.Arbeidskorting(), 131.16);
  // No component has a ByzCode, so there is no special-tariff tax.
  EXPECT_DOUBLE_EQ(z.LbByz(), 0);
  // 1810 + 144.80 − 47.74 − 50.00 − 402.41.
  EXPECT_NEAR(z.Nettoloon(), 1454.65, 1e-9);
  // 1810 + 144.80 + 143.92.
  EXPECT_NEAR(z.Wglasten(), 2098.72, 1e-9);
  // The expected figure is the salary component alone (1810), not salary plus holiday allowance.
  EXPECT_DOUBLE_EQ(z.Brutoloon(), 1810);
  EXPECT_TRUE(z.Meldingen().empty());
}

// Special pay: a bonus of 1000 beside a salary of 2000.
TEST_F(Payslip, SpecialPayAndTheAdvantageRule) {
  // naarTabel tells which branch checks the result: the bonus taxed with the salary through the
  // table, or the bonus kept at the special tariff pct.
  struct Case {
    const char* name;
    int byzCode;
    double pct;
    bool naarTabel;
  } cases[] = {
      {"code 2 stays special", 2, 42, false},
      {"code 1 at a low tariff stays special", 1, 10, false},
      {"code 1 at a high tariff moves to the table", 1, 60, true},
  };
  // Computed once, outside the loop, from the test helper's 2011 monthly table for a wage of 3000.
  const double tabel3000 = Tabel2011(3000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own object, so nothing is carried over between cases.
    auto z = Maand();
    z->PercentagesBerekenen();
    z->SetByzLbPct(c.pct);
    Vast(*z, "Salaris", 2000);
    TVastComponent& bonus = Vast(*z, "Bonus", 1000);
    bonus.ByzCode = c.byzCode;
    ASSERT_TRUE(z->BerekenLb());
    // When the bonus moves to the table, all 3000 is normal LB wage and the bonus shows no applied
    // tariff.
    if (c.naarTabel) {
      EXPECT_DOUBLE_EQ(z->LoonLbNormaal(), 3000);
      EXPECT_DOUBLE_EQ(z->LbNormaal(), tabel3000);
      EXPECT_DOUBLE_EQ(z->LoonLbByz(), 0);
      EXPECT_DOUBLE_EQ(z->LbByz(), 0);
      EXPECT_DOUBLE_EQ(bonus.ToegepastByzonderTarief(), 0);
      EXPECT_TRUE(z->Meldingen().empty());
    } else {
      // Tax on the bonus at the special tariff: 420 at 42 % and 100 at 10 %.
      const double lb = 1000 * c.pct / 100;
      EXPECT_DOUBLE_EQ(z->LoonLbNormaal(), 2000);
      EXPECT_DOUBLE_EQ(z->LbNormaal(), 402.41);
      EXPECT_DOUBLE_EQ(z->LoonLbByz(), 1000);
      EXPECT_DOUBLE_EQ(z->LbByz(), lb);
      EXPECT_DOUBLE_EQ(bonus.Lb(), lb);
      EXPECT_DOUBLE_EQ(bonus.LoonLb(), 1000);
      EXPECT_DOUBLE_EQ(bonus.ToegepastByzonderTarief(), c.pct);
      // For the 42 % case: 3000 − 402.41 − 420 = 2177.59.
      EXPECT_NEAR(z->Nettoloon(), 3000 - 402.41 - lb, 1e-9);
      // Code 2 is told when the table would have been cheaper.
      const double verschil = 402.41 + lb - tabel3000;
      // A difference under one cent gives no message. Both special-tariff cases go through this
      // check.
      if (verschil >= 0.01) {
        EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::LB001, {"Bonus", FormatBedrag(verschil)})});
      } else {
        EXPECT_TRUE(z->Meldingen().empty());
      }
    }
  }
}

// Code 2 with ByzComponent 126 at 42 % splits the 1000 in the expected message: 420.00 is 42 % of
// 1000 and 580.00 is the rest.
TEST_F(Payslip, SavingsFundPaymentIsReportedWithoutAdvantageAdvice) {
  auto z = Maand();
  z->PercentagesBerekenen();
  z->SetByzLbPct(42);
  Vast(*z, "Salaris", 2000);
  TVastComponent& soh = Vast(*z, "Uitkering SOH", 1000);
  soh.ByzCode = 2;
  soh.ByzComponent = 126;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_EQ(z->Meldingen(), Texts{"LB003: Uiterlijk 30 april 2010 moet € 580.00 overgemaakt zijn aan SOH, en "
                                  "€ 420.00 gemeld zijn bij de Belastingdienst."});
}

// First object: the capped conversion rule. Second object: the default rule with an even larger
// year-to-date tax.
TEST_F(Payslip, SpecialTaxAndNormalTaxStayWithinTheMaximum) {
  // Conversion rule 1 has a yearly maximum; far more tax so far this year
  // than the maximum leaves nothing for this period.
  auto z = Maand();
  z->Herleiding = 1;
  z->CumulLb = 100000;
  z->PercentagesBerekenen();
  z->SetByzLbPct(30);
  Vast(*z, "Salaris", 2000);
  TRelatiefComponent& toeslag = Relatief(*z, "Toeslag", 10, 0, 0, 1, 1, 1, 1);
  toeslag.AddgrondslagMetparams(1, 0, 100);
  // ByzTarief puts the 10 % supplement (200 of the 2000 salary, through base entry 1) on the
  // special tariff. It still counts as special LB wage even though no tax is left for it.
  toeslag.ByzTarief = true;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_DOUBLE_EQ(toeslag.Premie(), 200);
  EXPECT_DOUBLE_EQ(toeslag.Lb(), 0);
  EXPECT_DOUBLE_EQ(z->LbNormaal(), 0);
  EXPECT_DOUBLE_EQ(z->LoonLbByz(), 200);
  // LB002 is the only message that reports the cap.
  EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::LB002)});

  // The full conversion rule has no maximum (999999): nothing is capped.
  auto gewoon = Maand();
  // Herleiding keeps the value Maand gives it here, and the table tax on 2000 stays 402.41.
  gewoon->CumulLb = 2000000;
  gewoon->PercentagesBerekenen();
  Vast(*gewoon, "Salaris", 2000);
  ASSERT_TRUE(gewoon->BerekenLb());
  EXPECT_DOUBLE_EQ(gewoon->LbNormaal(), 402.41);
  EXPECT_TRUE(gewoon->Meldingen().empty());
}

// Four independent blocks, each on its own object, each with one setting changed.
TEST_F(Payslip, FixedPercentageStudentSchemeSalarySplitAndLifeCourseCredit) {
  {
    SCOPED_TRACE("fixed percentage");
    auto z = Maand();
    // A fixed percentage replaces the table: 52 % of 1000 = 520.00.
    z->LbPhPerc = 52;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 1000);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->LbNormaal(), 520.00);
  }
  {
    SCOPED_TRACE("student scheme: more paid so far than the quarter table asks");
    auto z = Maand();
    // Conversion rule 12 with large year-to-date tax and credit leaves nothing for this month,
    // either for tax or for the labour credit.
    z->Herleiding = 12;
    z->CumulLoonLb = 3000;
    z->CumulLb = 5000;
    z->CumulAk = 5000;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 1000);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->LbNormaal(), 0);
    EXPECT_DOUBLE_EQ(z->Arbeidskorting(), 0);
  }
  {
    SCOPED_TRACE("salary split 0.4 on 3000");
    auto z = Maand();
    // 3000 × (1 − 0.4) = 1800. The tax is the table on 3000 with rule 1 plus the table on 1800
    // with rule 3, and the message names both amounts.
    z->Salarysplit = Currency::FromDouble(0.4);
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 3000);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_NEAR(z->LbNormaal(), Tabel2011(3000, 1) + Tabel2011(1800, 3), 1e-9);
    EXPECT_EQ(z->Meldingen(),
              Texts{"LB004: Op 3,000.00 is herleidingsregel A (premie) toegepast, op 1,800.00 "
                    "herleidingsregel B (belasting)."});
  }
  {
    SCOPED_TRACE("life-course leave credit");
    auto z = Maand();
    // The credit of 100 comes straight off the table tax: 402.41 − 100 = 302.41.
    z->llvkorting = 100;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(z->LbNormaal(), 302.41);
  }
}

// The birth date is handed to Maand, and the scheme's outcome depends on age and year.
TEST_F(Payslip, SmallJobsScheme) {
  struct Case {
    int jaar;
    Date geboren;
    bool toegepast;
    const char* maximum;
  } cases[] = {
      {2011, EncodeDate(1991, 6, 1), true, "375.00"},  // 19
      {2011, EncodeDate(1994, 6, 1), true, "275.00"},  // 16 counts as 17
      {2011, EncodeDate(1987, 6, 1), false, ""},       // 23
      {2012, EncodeDate(1992, 6, 1), false, ""},       // 19, but 2012
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jaar);
    auto z = Maand(c.jaar, c.geboren);
    z->PercentagesBerekenen();
    // The premium is 10 % of this 250, so 25.00 when the scheme does not apply.
    Vast(*z, "Salaris", 250);
    TRelatiefComponent& premie = Relatief(*z, "Premie", 10, 0, 0, -1, -1, -1, 0);
    premie.AddgrondslagMetparams(1, 0, 100);
    premie.KleineBanenRegeling = true;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_EQ(z->KleineBanenRegelingToegepast(), c.toegepast);
    if (c.toegepast) {
      // When the scheme applies, the premium drops to 0 and the message carries the age-dependent
      // maximum as text.
      EXPECT_DOUBLE_EQ(premie.Premie(), 0);
      EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::KleineBanen, {c.maximum})});
    } else {
      EXPECT_DOUBLE_EQ(premie.Premie(), 25.00);
      EXPECT_TRUE(z->Meldingen().empty());
    }
  }
}

// Each block checks how a savings or allowance component is capped, and the messages that go with
// it.
TEST_F(Payslip, SavingsAndCappedAllowances) {
  {
    SCOPED_TRACE("room of 13 left in 2011");
    auto z = Maand();
    // The code gives these values 600 so far and 13 of room left, so the 50 is cut to 13.
    z->CumulSpaarwinst = 600;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    TVastComponent& spaar = Vast(*z, "Spaarloon", 50, 0, 0, -1, 0);
    spaar.ByzComponent = 100;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(spaar.BrutoWaarde(), 13);
    // The final levy on the 13 kept: 25 % gives 3.25, which appears in employer cost as 2000 +
    // 3.25.
    EXPECT_DOUBLE_EQ(spaar.EindheffingPct, 25);
    EXPECT_EQ(z->EhSpaarloon(), Currency::FromDouble(3.25));
    EXPECT_DOUBLE_EQ(z->Eindheffingen(), 3.25);
    EXPECT_NEAR(z->Wglasten(), 2003.25, 1e-9);
    EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::SP001, {""})});
  }
  {
    SCOPED_TRACE("no savings maximum in 2012, no credits");
    auto z = Maand(2012);
    // Tariefgroep 0, with no salary component at all.
    z->Tariefgroep = 0;
    z->PercentagesBerekenen();
    TVastComponent& spaar = Vast(*z, "Spaarloon", 50, 0, 0, -1, 0);
    spaar.ByzComponent = 100;
    TVastComponent& winst = Vast(*z, "Winstdeling", 80, 0, 0, -1, 0);
    winst.ByzComponent = 101;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(spaar.BrutoWaarde(), 0);
    EXPECT_DOUBLE_EQ(winst.BrutoWaarde(), 0);
    EXPECT_DOUBLE_EQ(z->TotaalSpaarloon(), 90);
    EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::SP001, {""})});
  }
  {
    SCOPED_TRACE("2003 says savings and profit sharing; SP004 without credits");
    // The 700 is cut to 613, and SP004 comes before SP001 in the message list.
    auto z = Maand(2006);
    z->Tariefgroep = 0;
    z->PercentagesBerekenen();
    TVastComponent& spaar = Vast(*z, "Spaarloon", 700, 0, 0, -1, 0);
    spaar.ByzComponent = 100;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(spaar.BrutoWaarde(), 613);
    EXPECT_EQ(z->Meldingen(), (Texts{"SP004 Spaarloon(Spaarloon) mag alleen toegepast worden als ook "
                                     "heffingskortingen toegepast worden.",
                                     "SP001 Het maximum van de spaarloonregeling is bereikt."}));
    auto z2003 = Maand(2003);
    z2003->PercentagesBerekenen();
    Vast(*z2003, "Winstdeling", 2000, 0, 0, -1, 0).ByzComponent = 101;
    ASSERT_TRUE(z2003->BerekenLb());
    // Item(0) is the only component added, the profit share of 2000, cut to 1576.
    EXPECT_DOUBLE_EQ(z2003->VCColl().Item(0).BrutoWaarde(), 1576);
    EXPECT_EQ(z2003->Meldingen(),
              Texts{"SP001 Het maximum van de spaarloon-/winstdelingsregeling is bereikt."});
  }
  {
    SCOPED_TRACE("codes 109 and 110");
    auto z = Maand();
    z->PercentagesBerekenen();
    // This percentage is the final-levy rate that a code-110 allowance takes, as
    // vergoeding.EindheffingPct shows below.
    z->SetEhBrutoPct(66.6);
    // Code 109 is cut: 100 → 70, which gives the 30.00 excess in AF008 and a fixed levy of 20 %.
    TVastComponent& fiets = Vast(*z, "Fiets", 100, 0, 0, 1, 1);
    fiets.ByzComponent = 109;
    // 2400 a year is 200.00 a month.
    TVastComponent& vergoeding = Vast(*z, "Vergoeding", 250, 0, 0, 1, 1);
    // Code 110 keeps its full 250. The 50 above 200 is only reported in AF009.
    vergoeding.ByzComponent = 110;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(fiets.BrutoWaarde(), 70);
    EXPECT_DOUBLE_EQ(fiets.EindheffingPct, 20);
    EXPECT_DOUBLE_EQ(vergoeding.BrutoWaarde(), 250);
    EXPECT_DOUBLE_EQ(vergoeding.EindheffingPct, 66.6);
    EXPECT_EQ(z->Meldingen(),
              (Texts{"AF008 Fiets is 30.00 hoger dan toegestaan. De waarde is afgetopt.",
                     "AF009 Vergoeding is 50.00 hoger dan toegestaan. Geef dit bedrag op bij de bovenmatige "
                     "vergoeding (brutolooncomponent)."}));

    auto zonderTijdvak = Maand();
    // Tijdvak 7 gives a time factor of 0, so a code-110 allowance has no room at all and AF010
    // replaces AF009.
    zonderTijdvak->Tijdvak = 7;
    zonderTijdvak->PercentagesBerekenen();
    EXPECT_DOUBLE_EQ(zonderTijdvak->Tijdfactor(), 0);
    TVastComponent& v = Vast(*zonderTijdvak, "Vergoeding", 250, 0, 0, 1, 1);
    v.ByzComponent = 110;
    // Cleared before this object's calculation, so anything recorded from here on belongs to it.
    boxes.Clear();
    ASSERT_TRUE(zonderTijdvak->BerekenLb());
    EXPECT_DOUBLE_EQ(v.BrutoWaarde(), 0);
    EXPECT_EQ(zonderTijdvak->Meldingen(), Texts{"AF010 Vergoeding is niet toegestaand voor dit tijdvak."});
  }
}

// A code-150 deduction larger than the SVW wage is cut to that wage: 300 → 200, leaving LoonSvw at
// 0.
TEST_F(Payslip, NegativeSvwWageIsAbsorbedByCode150) {
  auto z = Maand();
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 200);
  TVastComponent& inhouding = Vast(*z, "Inhouding", 300, -1, -1, -1, 0);
  inhouding.ByzComponent = 150;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_DOUBLE_EQ(inhouding.BrutoWaarde(), 200);
  EXPECT_DOUBLE_EQ(z->LoonSvw(), 0);
}

TEST_F(Payslip, PaymentReductionsWithSeafaringAndTheirMessages) {
  // 2005, 36 hours: low-wage limit 17805 / 12 = 1483.75 and 530 / 12 → 44.17.
  auto z = Maand(2005);
  z->AfLaagJn = false;
  z->AfWerkJn = true;
  // The seafaring reduction is switched on beside the unemployed-worker reduction. The low-wage
  // reduction is off, which is why its value is 0 below.
  z->AfdrachtZeevaart = 1;
  z->PercentagesBerekenen();
  EXPECT_DOUBLE_EQ(z->AfLaagGrens(), 1483.75);
  EXPECT_DOUBLE_EQ(z->AfWerkGrens(), 1668.75);
  Vast(*z, "Salaris", 1400.05);
  ASSERT_TRUE(z->BerekenLb());
  // Unemployed: 2352 / 12 = 196.00; seafaring 10 % of 1400.05 → 140.
  EXPECT_DOUBLE_EQ(z->AfWerkWaarde(), 196.00);
  EXPECT_DOUBLE_EQ(z->AfLaagWaarde(), 0);
  // 10 % of 1400.05 is 140.005, which becomes 140.
  EXPECT_DOUBLE_EQ(z->AfdrachtZeevaartWaarde(), 140);
  const double lb = z->LbNormaal();
  // Both reductions come off the employer cost: 1400.05 − 336.
  EXPECT_NEAR(z->Wglasten(), 1400.05 - 196 - 140, 1e-9);
  Texts expected{Melding(MeldingId::AF001)};
  // 336 = 196 + 140. AF007 appears only when the reductions exceed the period's tax, and it
  // carries the shortfall.
  if (lb < 336) expected.push_back(Melding(MeldingId::AF007, {FormatBedrag(336 - lb)}));
  EXPECT_EQ(z->Meldingen(), expected);
  EXPECT_EQ(z->Afdrachtverminderingen(), Currency::FromEuros(196 + 140));
}

// Limits and amounts for one period, straight from the yearly figures.
TEST(Bepaalverminderingen, HoursAndYearsOfTheTable) {
  // expected holds the whole outcome. Its AfLaagWaarde is checked after the joint maximum is
  // applied, not as given.
  struct Case {
    const char* name;
    int jaar;
    double uren;
    double toetsloon;
    AfdrachtUitkomst expected;
  } cases[] = {
      // 36 hours: limits 1483.75 and 1668.75; 530 / 12 → 44.17; 2352 / 12 = 196;
      // education 2500 / 12 → 208.34; joint 3405 / 12 = 283.75.
      {"2005 full week", 2005, 36, 1000, {1483.75, 44.17, 1668.75, 196.00, 999999999, 208.34, 283.75}},
      // 40 hours count as 36.
      {"2005 forty hours", 2005, 40, 1000, {1483.75, 44.17, 1668.75, 196.00, 999999999, 208.34, 283.75}},
      // 18 hours halve every limit and amount (half-up to cents).
      {"2005 half week", 2005, 18, 500, {741.88, 22.09, 834.38, 98.00, 999999999, 104.17, 141.88}},
      // Above the limits only education stays; the joint maximum leaves the low wage out.
      {"2005 high wage", 2005, 36, 1700, {1483.75, 0, 1668.75, 0, 999999999, 208.34, 283.75}},
      // 2011: only education, 2738 / 12 → 228.17.
      {"2011", 2011, 36, 2000, {0, 0, 0, 0, 999999999, 228.17, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AfdrachtInvoer in;
    in.jaar = c.jaar;
    in.leeftijd = 40;
    in.toetsloon = c.toetsloon;
    // All three reductions are switched on, so each limit and amount is computed. Age, F and E are
    // the same in every case.
    in.AfLaagJn = in.AfWerkJn = in.AfSchoolJn = true;
    in.UrenPwk = c.uren;
    in.F = 12;
    in.E = 12;
    AfdrachtUitkomst out;
    Bepaalverminderingen(in, out);
    EXPECT_DOUBLE_EQ(out.AfLaagGrens, c.expected.AfLaagGrens);
    EXPECT_DOUBLE_EQ(out.AfWerkGrens, c.expected.AfWerkGrens);
    EXPECT_DOUBLE_EQ(out.AfWerkWaarde, c.expected.AfWerkWaarde);
    EXPECT_DOUBLE_EQ(out.AfSchoolGrens, c.expected.AfSchoolGrens);
    EXPECT_DOUBLE_EQ(out.AfSchoolWaarde, c.expected.AfSchoolWaarde);
    // AfLaagWaarde is checked after this joint maximum. For the 2005 full week, 283.75 − 208.34 =
    // 75.41 is above 44.17, so the low-wage amount stays.
    EXPECT_DOUBLE_EQ(out.AfSamenloop, c.expected.AfSamenloop);
    // Low wage and education together stay within the joint maximum.
    EXPECT_DOUBLE_EQ(out.AfLaagWaarde,
                     std::min(c.expected.AfLaagWaarde, std::max(0.0, out.AfSamenloop - out.AfSchoolWaarde)));
  }
}

}  // namespace
}  // namespace tavinor::calc
