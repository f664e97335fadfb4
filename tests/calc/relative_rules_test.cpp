// The rules of a relative component's calculation, one payslip each: the
// measure of the period, part-time and hourly franchises, year-to-date
// figures, base entries, the LB cap and the employer cost. Every case has a
// salary of 2000 (component 1) in January 2011 and one premium of 10 % on it
// that only touches the net wage, so it feeds nothing back; the figures are
// worked out beside each case.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "payslip_fixture.h"

namespace tavinor::calc {
namespace {

using testing::Maand;
using testing::Relatief;
using testing::Vast;

constexpr double kNiet = std::numeric_limits<double>::quiet_NaN();

struct PremieCase {
  const char* name;
  // Inputs of the object, set before the percentages are prepared.
  std::function<void(TZorbLb&)> object;
  // Settings of the premium (bases, franchise, ...) after the salary exists.
  std::function<void(TZorbLb&, TRelatiefComponent&)> premie;
  double premieloon;
  double premiebedrag;
  double loonLb = kNiet;     // LB value when the case is about it
  double wglasten = kNiet;   // employer-cost value when the case is about it
};

void Geen(TZorbLb&) {}

void OpSalaris(TZorbLb&, TRelatiefComponent& r) { r.AddgrondslagMetparams(1, 0, 100); }

class RelativeRules : public ::testing::Test {
 protected:
  ui::RecordingHandler boxes;

  void Run(const PremieCase& c) {
    SCOPED_TRACE(c.name);
    auto z = Maand();
    c.object(*z);
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    TRelatiefComponent& r = Relatief(*z, "Premie", 10, 0, 0, 0, 0, -1, 0);
    c.premie(*z, r);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_TRUE(boxes.messages().empty());
    EXPECT_NEAR(r.Premieloon(), c.premieloon, 1e-9);
    EXPECT_NEAR(r.Premie(), c.premiebedrag, 1e-9);
    EXPECT_NEAR(r.NettoloonWaarde(), -c.premiebedrag, 1e-9);
    if (!std::isnan(c.loonLb)) {
      EXPECT_NEAR(r.LoonLbWaarde(), c.loonLb, 1e-9);
    }
    if (!std::isnan(c.wglasten)) {
      EXPECT_NEAR(r.WglastenWaarde(), c.wglasten, 1e-9);
    }
  }
};

TEST_F(RelativeRules, PartTimeScalesFranchiseMinimumMaximumAndSalaryDependentFranchise) {
  const auto deeltijd = [](TZorbLb& z) {
    z.UrenPwk = 18;
    z.MaxUrenpwk = 36;
  };
  const PremieCase cases[] = {
      // (24000 − 12000) / 12 = 1000.
      {"full time", Geen, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Franchise = 12000;
         r.DeeltijdCorrectie = true;
       }, 1000, 100},
      // s = 18 / 36: maximum 15000, franchise 6000: (15000 − 6000) / 12 = 750.
      {"half time: franchise and maximum", deeltijd, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Franchise = 12000;
         r.Max_Loon = 30000;
         r.DeeltijdCorrectie = true;
       }, 750, 75},
      // Minimum 60000 × ½ = 30000 raises 24000: (30000 − 6000) / 12 = 2000.
      {"half time: minimum", deeltijd, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Franchise = 12000;
         r.Min_Loon = 60000;
         r.DeeltijdCorrectie = true;
       }, 2000, 200},
      // Franchise 6000 × 24000 / (60000 × ½) = 4800: (24000 − 4800) / 12 = 1600.
      {"half time: salary-dependent franchise", deeltijd, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Franchise = 12000;
         r.SalAfhFran = 60000;
         r.DeeltijdCorrectie = true;
       }, 1600, 160},
      // Without full-time hours nothing is scaled.
      {"no full-time hours", [](TZorbLb& z) { z.UrenPwk = 18; }, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Franchise = 12000;
         r.Max_Loon = 30000;
         r.DeeltijdCorrectie = true;
       }, 1000, 100},
      // The switch off: 18 of 36 hours change nothing.
      {"no part-time correction", deeltijd, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Franchise = 12000;
       }, 1000, 100},
  };
  for (const PremieCase& c : cases) Run(c);
}

TEST_F(RelativeRules, HourlyFranchises) {
  const auto uren = [](TZorbLb& z) { z.UrenGewerktIvmFranchises = 100; };
  const PremieCase cases[] = {
      // 100 hours × 2.50 = 250 off the period's 2000.
      {"hours worked", uren, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.UurFranchise = true;
         r.Franchise = 2.5;
       }, 1750, 175},
      // The component's own 80 hours: 200 off.
      {"own hours", uren, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.UurFranchise = true;
         r.Franchise = 2.5;
         r.AfwUren = 80;
       }, 1800, 180},
  };
  for (const PremieCase& c : cases) Run(c);

  // With 200 earlier hours over two months of 4000: now (100 + 200) × 2.50 =
  // 750 off 6000, before 200 × 2.50 = 500 off 4000: 5250 − 3500.
  auto z = Maand();
  uren(*z);
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 2000);
  TRelatiefComponent& r = Relatief(*z, "Premie", 10, 2.5, 0, 0, 0, -1, 0);
  OpSalaris(*z, r);
  r.UurFranchise = true;
  r.CumulUren = 200;
  r.CumulGrondslag = 4000;
  r.CumulPeriode = 2.0 / 12;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_NEAR(r.Premieloon(), 1750, 1e-9);
  EXPECT_NEAR(r.Premie(), 175, 1e-9);
  EXPECT_NEAR(r.ToegepasteFranchise, 750, 1e-9);
  EXPECT_NEAR(r.ToegepasteGrondslag, 2000, 1e-9);
}

TEST_F(RelativeRules, MeasureOfThePeriod) {
  const auto dagtabel = [](TZorbLb& z) {
    z.Tijdvak = 0;
    z.DagenSvw = 5;
  };
  const PremieCase cases[] = {
      // Day amounts over working days: 20 now and 10 before (1000). Now 3000
      // over 30 days is 100 a day (below the cap of 120) less 10: 2700;
      // before 1000 over 10 days: 900.
      {"working days", [](TZorbLb& z) { z.DagenWerk = 20; }, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Groep = kGroepWerkdagen1;
         r.DagBedragenJn = true;
         r.Franchise = 10;
         r.Max_Loon = 120;
         r.CumulWerk = 10;
         r.CumulGrondslag = 1000;
       }, 1800, 180},
      // The same over SVW days: 3000 over 21.75 + 10 days less 10 a day is
      // 3000 − 317.50; before 900.
      {"SVW days", [](TZorbLb& z) { z.DagenWerk = 20; }, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.DagBedragenJn = true;
         r.Franchise = 10;
         r.Max_Loon = 120;
         r.CumulPeriode = 10;
         r.CumulGrondslag = 1000;
       }, 1782.50, 178.25},
      // Day table, 5 days of 260: 2000 is 104000 a year, capped at 52000:
      // 5 / 260 × 52000 = 1000.
      {"day table", dagtabel, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Max_Loon = 52000;
       }, 1000, 100},
      // A year of 261 days: 5 / 261 × 52000 = 996.168.
      {"day table, year of 261 days", dagtabel, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Max_Loon = 52000;
         r.JaarVan261Dagen = true;
       }, 996.16, 99.62},
      // Counted as one period of a day: 52000 / 260.
      {"day table, period count", dagtabel, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Max_Loon = 52000;
         r.Groep = kGroepPeriodetelling;
       }, 200, 20},
      // No SVW days: the base as it is, without the franchise.
      {"no SVW days", [](TZorbLb& z) { z.DagenSvw = 0; }, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Franchise = 12000;
       }, 2000, 200},
      // ... and nothing when there is a maximum.
      {"no SVW days, with a maximum", [](TZorbLb& z) { z.DagenSvw = 0; },
       [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Max_Loon = 52000;
       }, 0, 0},
  };
  for (const PremieCase& c : cases) Run(c);
}

TEST_F(RelativeRules, BaseEntries) {
  const PremieCase cases[] = {
      // Without days a base entry takes its franchise as one day's amount:
      // 2000 − 500 = 1500; the premium itself, without days, takes it whole.
      {"no days: the entry's franchise once", [](TZorbLb& z) { z.DagenSvw = 0; },
       [](TZorbLb&, TRelatiefComponent& r) { r.AddgrondslagMetparams(1, 0, 100).Franchise = 500; }, 1500, 150},
      // An entry may go below zero: 2000 − 100 hours × 25 = −500, plus a
      // second entry of 2000.
      {"an entry below zero", [](TZorbLb& z) { z.UrenGewerktIvmFranchises = 100; },
       [](TZorbLb&, TRelatiefComponent& r) {
         TRelatiefComponent& uur = r.AddgrondslagMetparams(1, 0, 100);
         uur.UurFranchise = true;
         uur.Franchise = 25;
         r.AddgrondslagMetparams(1, 0, 100);
       }, 1500, 150},
      // The hourly franchise of an entry is no more than its maximum of 2400
      // a year: 2400 / 12 − 2400 (not 2500) = −2200, plus two entries of 2000.
      {"an hourly franchise within the maximum", [](TZorbLb& z) { z.UrenGewerktIvmFranchises = 100; },
       [](TZorbLb&, TRelatiefComponent& r) {
         TRelatiefComponent& uur = r.AddgrondslagMetparams(1, 0, 100);
         uur.UurFranchise = true;
         uur.Franchise = 25;
         uur.Max_Loon = 2400;
         r.AddgrondslagMetparams(1, 0, 100);
         r.AddgrondslagMetparams(1, 0, 100);
       }, 1800, 180},
      // Half of the salary and a nominal 100.
      {"percentage and nominal amount", Geen, [](TZorbLb&, TRelatiefComponent& r) {
         r.AddgrondslagMetparams(1, 0, 50);
         r.AddGrondslag().Nominaal = 100;
       }, 1100, 110},
  };
  for (const PremieCase& c : cases) Run(c);
}

TEST_F(RelativeRules, CorrectionsOfFranchiseAndMaximum) {
  const auto vakbon = [](TZorbLb& z) {
    z.Vakantiebonnen = 1;
    z.DagenSvw = 20;
  };
  const PremieCase cases[] = {
      // Holiday vouchers: 245 of 260 days, time factor 11.307 of 12, so a
      // day's franchise of 10 counts 10 × 12 / 11.307 = 10.6129:
      // 20 × (100 − 10.6129) = 1787.742.
      {"holiday vouchers: franchise", vakbon, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.DagBedragenJn = true;
         r.Franchise = 10;
         r.FranchiseVakbonCorrectie = true;
       }, 1787.74, 178.77},
      // A day's maximum of 80 counts 84.9032: 20 × 84.9032 = 1698.063.
      {"holiday vouchers: maximum", vakbon, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.DagBedragenJn = true;
         r.Max_Loon = 80;
         r.MaxLoonVakbonCorrectie = true;
       }, 1698.06, 169.81},
      // Without the switches the day amounts stay: 20 × (100 − 10).
      {"holiday vouchers, no correction", vakbon, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.DagBedragenJn = true;
         r.Franchise = 10;
       }, 1800, 180},
      // Franchise 12000.50 a year is 1000.0416 a month, truncated 1000.04:
      // (24000 − 12000.48) / 12 = 999.96 (unrounded 999.9583 → 999.95).
      {"franchise to whole cents of the period", Geen, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Franchise = 12000.5;
         r.AfrondenFranEnMax = true;
       }, 999.96, 100},
      // 0.0005 premium paid this year is 0.005 of premium wage: 1999.995
      // gives the same premium (200.00) as the period's own 2000, so 2000 stays.
      {"year-to-date premium on day amounts", [](TZorbLb& z) { z.DagenSvw = 20; },
       [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.DagBedragenJn = true;
         r.CumulPremie = 0.0005;
       }, 2000, 200},
  };
  for (const PremieCase& c : cases) Run(c);
}

TEST_F(RelativeRules, DeductionsCapsLeviesAndTheActiveCheck) {
  const PremieCase cases[] = {
      // 10 % of (24000 − 12000) / 12, less component (0, 7) of 30.
      {"minus a component named by group only", Geen, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.Franchise = 12000;
         TVastComponent& aftrek = Vast(z, "Aftrek", 30, 0, 0, 0, 0);
         aftrek.Id = 0;
         aftrek.Groep = 7;
         r.MinusGroep = 7;
       }, 1000, 70},
      // LB cap of 1000 a year: 83.33 a month, 83 in whole euros.
      {"LB cap in whole euros", Geen, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.LoonLbFactor = 1;
         r.InstellenAftoppingLoonLbWaarde(1000, true, 0, 0);
       }, 2000, 200, 83},
      {"LB cap", Geen, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.LoonLbFactor = 1;
         r.InstellenAftoppingLoonLbWaarde(1000, false, 0, 0);
       }, 2000, 200, 1000.0 / 12},
      // A final levy of 20 % on the premium of 200 comes on top of it.
      {"final levy on the premium", Geen, [](TZorbLb& z, TRelatiefComponent& r) {
         OpSalaris(z, r);
         r.WgLastenFactor = 1;
         r.EindheffingPct = 20;
       }, 2000, 200, 0, 240},
  };
  for (const PremieCase& c : cases) Run(c);

  // A component its handler switches off has no premium at all.
  auto z = Maand();
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 2000);
  TRelatiefComponent& r = Relatief(*z, "Premie", 10, 0, 0, 0, 0, -1, 0);
  OpSalaris(*z, r);
  r.OnCheckActive = [](const TLoonComponent&, bool& active) { active = false; };
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_DOUBLE_EQ(r.Premie(), 0);
  EXPECT_DOUBLE_EQ(z->Nettoloon(), z->Brutoloon() - z->LbNormaal());
}

// A premium kept out of the net search is added only in the final pass: the
// search finds the salary for a net 1500 without it, and the premium then
// comes on top.
TEST_F(RelativeRules, PremiumKeptOutOfTheNetSearchComesOnTop) {
  auto z = Maand();
  z->PercentagesBerekenen();
  TVastComponent& salaris = Vast(*z, "Salaris", 1500);
  salaris.BNW = kBnwNetto;
  TRelatiefComponent& toeslag = Relatief(*z, "Nettotoeslag", 10, 0, 0, 0, 0, 1, 0);
  toeslag.AddgrondslagMetparams(salaris.Id, 0, 100);
  toeslag.BuitenNettoBruto = true;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_NEAR(toeslag.Premie(), salaris.BrutoWaarde() / 10, 0.006);
  EXPECT_GT(toeslag.Premie(), 150);
  EXPECT_NEAR(z->Nettoloon(), 1500 + toeslag.Premie(), 0.005);
}

}  // namespace
}  // namespace tavinor::calc
