// Wage components on their own: properties, the active check, the base
// list, the premium wage of one base, and the collections.

#include <gtest/gtest.h>

#include <stdexcept>

#include "calc/components/relatief_component.h"
#include "payslip_fixture.h"

namespace tavinor::calc {
namespace {

using testing::Maand;
using testing::Relatief;
using testing::Vast;

class Components : public ::testing::Test {
 protected:
  ui::RecordingHandler boxes;
};

TEST_F(Components, PercentagesReadInPercentAndAreHeldAsFractions) {
  auto z = Maand();
  TRelatiefComponent& r = z->AddRelatieveComponent();
  r.SetPercentage(5.25);
  EXPECT_DOUBLE_EQ(r.Percentage(), 5.25);
  EXPECT_DOUBLE_EQ(r.Fractie(), 0.0525);
  TVastComponent& v = z->AddVasteComponent();
  v.SetAfwByzTarPct(42);
  EXPECT_DOUBLE_EQ(v.AfwByzTarPct(), 42);
  EXPECT_DOUBLE_EQ(v.AfwByzTarFractie(), 0.42);
}

TEST_F(Components, IdsComeFromTheObjectAndLookUpsFindTheFirstMatch) {
  auto z = Maand();
  TVastComponent& a = Vast(*z, "A", 1);
  TRelatiefComponent& b = z->AddRelatieveComponent();
  TVastComponent& c = Vast(*z, "C", 2);
  EXPECT_EQ(a.Id, 1);
  EXPECT_EQ(b.Id, 2);
  EXPECT_EQ(c.Id, 3);
  EXPECT_EQ(a.Groep, 0);
  // Base entries use up no ids.
  b.AddLoonSvwGrondslag();
  EXPECT_EQ(z->AddVasteComponent().Id, 4);

  c.Id = 1;
  EXPECT_EQ(z->GetVastComponent(1, 0), &a);
  EXPECT_EQ(z->VCColl().ItemId(1, 0).get(), &a);
  EXPECT_EQ(z->GetVastComponent(9, 0), nullptr);
  EXPECT_TRUE(z->ExistComponent(2, 0));
  EXPECT_FALSE(z->ExistComponent(2, 1));
}

TEST_F(Components, CollectionsEnumerateAndClearDetaches) {
  auto z = Maand();
  Vast(*z, "A", 1);
  Vast(*z, "B", 2);
  std::string namen;
  for (TVastComponent& v : z->VCColl()) namen += v.Naam;
  EXPECT_EQ(namen, "AB");

  TVasteComponentenEnumerator e = z->VCColl().GetEnumerator();
  EXPECT_EQ(e.Current(), nullptr);
  ASSERT_TRUE(e.MoveNext());
  EXPECT_EQ(e.Current()->Naam, "A");
  ASSERT_TRUE(e.MoveNext());
  EXPECT_FALSE(e.MoveNext());
  EXPECT_THROW(z->VCColl().Item(2), std::out_of_range);

  // A component kept by an outside holder outlives Clear, detached.
  TRelatiefComponent& r = z->AddRelatieveComponent();
  r.AddLoonSvwGrondslag();
  std::shared_ptr<TRelatiefComponent> kept = z->RCColl().Share(r);
  EXPECT_EQ(kept, z->RCColl().SharedItem(0));
  EXPECT_EQ(z->RCColl().Share(r.Grondslagen().Item(0)), nullptr);
  std::shared_ptr<TVastComponent> keptVast = z->VCColl().SharedItem(0);
  z->RCColl().Clear();
  z->VCColl().Clear();
  EXPECT_EQ(z->RCColl().Count(), 0);
  EXPECT_EQ(kept->ZorbLb(), nullptr);
  EXPECT_EQ(kept->Grondslagen().Item(0).ZorbLb(), nullptr);
  EXPECT_EQ(keptVast->ZorbLb(), nullptr);
  EXPECT_FALSE(kept->Berekenen());
  z.reset();
  EXPECT_EQ(kept->Naam, "");
}

TEST_F(Components, FinalLevyRoundsToCentsHalfAwayFromZero) {
  struct Case {
    double pct, bruto, levy;
  } cases[] = {
      {20, 100, 20.00},      {20, 12.3425, 2.47},  // 2.4685
      {20, -12.3425, -2.47},                       // away from zero for a negative gross too
      {20, 12.3424, 2.47},                         // 2.46848
      {15, 10.01, 1.50},                           // 1.5015
      {0, 500, 0},
  };
  auto z = Maand();
  TVastComponent& v = z->AddVasteComponent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bruto);
    v.EindheffingPct = c.pct;
    v.SetBrutoWaarde(c.bruto);
    EXPECT_EQ(v.Eindheffing(), Currency::FromDouble(c.levy));
  }
}

TEST_F(Components, FixedValuesPerDestinationAndTheActiveCheck) {
  auto z = Maand();
  TVastComponent& v = Vast(*z, "Reiskosten", 0, 1, 0.5, -1, 2);
  v.SetBrutoWaarde(100);
  EXPECT_DOUBLE_EQ(v.LoonSvwWaarde(), 100);
  EXPECT_DOUBLE_EQ(v.LoonLbWaarde(), 50);
  EXPECT_DOUBLE_EQ(v.NettoloonWaarde(), -100);
  EXPECT_DOUBLE_EQ(v.WglastenWaarde(), 200);
  EXPECT_DOUBLE_EQ(v.slnwWaarde(kSlnwLoonLbZvw), 50);
  EXPECT_EQ(v.slnwDiffWaarde(kSlnwLoonLb, kSlnwLoonSvw), Currency::FromEuros(50));
  v.ByzComponent = 111;
  EXPECT_DOUBLE_EQ(v.slnwWaarde(kSlnwLoonLbZvw), 0);
  v.OnCheckActive = [](const TLoonComponent&, bool& active) { active = false; };
  EXPECT_DOUBLE_EQ(v.LoonSvwWaarde(), 0);
}

TEST_F(Components, NominalEmptyAndInactiveComponents) {
  auto z = Maand(2011, EncodeDate(1946, 1, 1));  // 65 at the end of January 2011
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 2000);
  TRelatiefComponent& nominaal = Relatief(*z, "Vast bedrag", 5, 0, 0, 0, 0, -1, 0);
  nominaal.Nominaal = 25;
  nominaal.AddLoonSvwGrondslag();
  TRelatiefComponent& leeg = Relatief(*z, "Leeg", 5, 0, 0, 1, 1, 1, 1);
  TRelatiefComponent& oud = Relatief(*z, "Niet 65+", 5, 0, 0, -1, -1, -1, 0);
  oud.AddLoonSvwGrondslag();
  oud.NietVoor65Plus = true;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_DOUBLE_EQ(nominaal.Premie(), 25);
  EXPECT_DOUBLE_EQ(nominaal.NettoloonWaarde(), -25);
  EXPECT_DOUBLE_EQ(leeg.Premie(), 0);
  EXPECT_DOUBLE_EQ(leeg.Grondslag(), 0);
  EXPECT_FALSE(oud.Berekenen());
  EXPECT_DOUBLE_EQ(oud.Premie(), 0);
  EXPECT_DOUBLE_EQ(oud.LoonSvwWaarde(), 0);
  EXPECT_DOUBLE_EQ(oud.WglastenWaarde(), 0);
}

// The premium wage of one base measured over a share of the year.
TEST_F(Components, PremiumWageOfOneBase) {
  auto z = Maand();
  TRelatiefComponent& r = z->AddRelatieveComponent();
  struct Case {
    const char* name;
    double grondslag, franchise, min, max, saf, tijdfactor;
    bool dag, uur, nietDoorNul;
    double expected, expectedFranchise;
  } cases[] = {
      // 2052 a month is 24624 a year; less the franchise 12000: 12624 / 12.
      {"franchise", 2052, 12000, 0, 0, 0, 1.0 / 12, false, false, true, 1052.00, 12000},
      // Capped at 20000 a year: 1666.666 truncated.
      {"maximum", 2052, 0, 0, 20000, 0, 1.0 / 12, false, false, true, 1666.66, 0},
      // Raised to the minimum of 30000 a year.
      {"minimum", 2052, 0, 30000, 0, 0, 1.0 / 12, false, false, true, 2500.00, 0},
      // Salary-dependent franchise: 12000 × 24624 / 30000 = 9849.6 → 9849.
      {"salary-dependent franchise", 2052, 12000, 0, 0, 30000, 1.0 / 12, false, false, true, 1231.25, 9849},
      // Hours: the franchise is an amount of the period.
      {"hourly franchise", 1000, 1200.5, 0, 0, 0, 1.0 / 12, false, true, false, -200.50, 1200.5},
      {"hourly franchise, not below zero", 1000, 1200.5, 0, 0, 0, 1.0 / 12, false, true, true, 0, 1200.5},
      // No measure: the base as it is, or 0 with a maximum.
      {"no measure", 2052, 12000, 0, 0, 0, 0, false, false, true, 2052, 0},
      {"no measure with a maximum", 2052, 0, 0, 20000, 0, 0, false, false, true, 0, 0},
      // Day amounts: 21 days of 100 less a franchise of 20 a day.
      {"day amounts", 2100, 20, 0, 0, 0, 21, true, false, true, 1680.00, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double resG = -1;
    double resF = -1;
    EXPECT_DOUBLE_EQ(r.BerekenEenPremieloon(c.grondslag, c.franchise, c.min, c.max, c.saf, 0, c.tijdfactor,
                                            c.dag, c.uur, c.nietDoorNul, false, resG, resF),
                     c.expected);
    EXPECT_DOUBLE_EQ(resG, c.grondslag);
    EXPECT_DOUBLE_EQ(resF, c.expectedFranchise);
  }
  double g = 0;
  double f = 0;
  EXPECT_THROW(r.BerekenEenPremieloon(2100, 20, 0, 0, 0, 0, 21, true, false, true, true, g, f),
               std::logic_error);
  // Rounding the franchise and maximum to cents of the period: 20000 / 12 → 1666.66.
  EXPECT_DOUBLE_EQ(r.BerekenEenPremieloon(2052, 0, 0, 20000, 0, 0, 1.0 / 12, false, false, true, true, g, f),
                   1666.66);
}

TEST_F(Components, BasesSumsAndCaps) {
  auto z = Maand();
  z->PercentagesBerekenen();
  TVastComponent& salaris = Vast(*z, "Salaris", 1900);
  TRelatiefComponent& vakgeld = Relatief(*z, "Vakantiegeld", 8, 0, 0, 1, 1, 1, 1);
  vakgeld.AddgrondslagMetparams(salaris.Id, 0, 100);
  // Pension on salary and holiday allowance, with the yearly default LB cap
  // of 2580 / 12 = 215 less the 15 of component "Aftrek".
  TRelatiefComponent& pensioen = Relatief(*z, "Pensioen", 20, 0, 0, 0, 1, 0, 0);
  pensioen.AddgrondslagMetparams(salaris.Id, 0, 100);
  pensioen.AddgrondslagMetparams(vakgeld.Id, 0, 100);
  pensioen.AddGrondslag().Nominaal = 48;
  TVastComponent& aftrek = Vast(*z, "Aftrek", 15, 0, 0, 0, 0);
  pensioen.InstellenAftoppingLoonLbWaarde(-1, false, aftrek.Id, 0);
  // A sum of values taken as they are.
  TRelatiefComponent& som = Relatief(*z, "Som", 50, 0, 0, 0, 0, 0, 0);
  som.Id = kSomVanWaardenId;
  som.Groep = kSomVanWaardenGroep;
  som.AddgrondslagMetparams(salaris.Id, 0, 10);
  som.AddgrondslagMetparams(vakgeld.Id, 0, 10);
  ASSERT_TRUE(z->BerekenLb());

  EXPECT_DOUBLE_EQ(vakgeld.Premie(), 152.00);
  EXPECT_DOUBLE_EQ(pensioen.Grondslag(), 2100.00);
  EXPECT_DOUBLE_EQ(pensioen.GrondslagExclNominaal(), 2052.00);
  EXPECT_DOUBLE_EQ(pensioen.Premie(), 420.00);
  EXPECT_DOUBLE_EQ(pensioen.LoonLbWaarde(), 200.00);
  EXPECT_DOUBLE_EQ(som.Grondslag(), 2052.00);
  EXPECT_DOUBLE_EQ(som.Premie(), 1026.00);
  EXPECT_DOUBLE_EQ(z->BepaalGrondslagVanId(pensioen.Id, 0, false), 2100.00);
  EXPECT_DOUBLE_EQ(z->BepaalWaardeVanId(pensioen.Id, 0, -1), 420.00);
  EXPECT_DOUBLE_EQ(z->BepaalWaardeVanId(pensioen.Id, 0, kSlnwLoonLb), 200.00);
  // Without Min: the premium of another component is taken off.
  pensioen.MinusId = vakgeld.Id;
  pensioen.Berekenen();
  EXPECT_DOUBLE_EQ(pensioen.Premie(), 420.00 - 152.00);
}

// Year to date: three months of a cumulative maximum of 48000 a year, of
// which the two earlier months (base 24000) used 8000.
TEST_F(Components, CumulativeBaseAndPremium) {
  auto z = Maand();
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 2052);
  TRelatiefComponent& r = Relatief(*z, "Pensioen", 5, 0, 48000, -1, -1, -1, 0);
  r.AddgrondslagMetparams(1, 0, 100);
  r.CumulGrondslag = 24000;
  r.CumulPeriode = 2.0 / 12;
  ASSERT_TRUE(z->BerekenLb());
  // 0.25 × 48000 − 2/12 × 48000 = 12000 − 8000.
  EXPECT_DOUBLE_EQ(r.Premieloon(), 4000.00);
  EXPECT_DOUBLE_EQ(r.Premie(), 200.00);
  // 150 of premium already paid this year over the same wage: 4000 − 150 / 5 %.
  r.CumulPremie = 150;
  r.Berekenen();
  EXPECT_DOUBLE_EQ(r.Premieloon(), 1000.00);
  EXPECT_DOUBLE_EQ(r.Premie(), 50.00);
}

}  // namespace
}  // namespace tavinor::calc
