// Payslips that once came out wrong with no word of it, each now right or
// plainly refused: an empty entry of the yearly maximum, bases that refer
// to each other, a code 150 deduction cut in an early pass, the small-jobs
// scheme across passes, and a net target the gross cannot reach.

#include <gtest/gtest.h>

#include <cmath>

#include "calc/engine/messages.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/rounding.h"
#include "calc/routines/wage_tax_table.h"
#include "calc/years/year_rules.h"
#include "payslip_fixture.h"

namespace tavinor::calc {
namespace {

using testing::Maand;
using testing::Relatief;
using testing::Tabel2011;
using testing::Vast;

using Texts = std::vector<std::string>;

class PayslipMends : public ::testing::Test {
 protected:
  ui::RecordingHandler boxes;
};

bool HasLine(const TZorbLb& z, std::string_view prefix) {
  for (const std::string& line : z.Meldingen()) {
    if (line.starts_with(prefix)) return true;
  }
  return false;
}

// Up to 2008 the maximum records leave the entries of rules 7 and 8 empty
// (0) for the white table with credits; such a group has no maximum (as
// 999999 says), so the tax is the table's, without LB002.
TEST_F(PayslipMends, EmptyEntryOfTheYearlyMaximumCapsNothing) {
  struct Case {
    const char* name;
    int jaar;
    Date geboren;
    int herleiding;
    double salaris;
  } cases[] = {
      {"the example: rule 8, aged 29", 2005, EncodeDate(1975, 5, 1), 8, 5000},
      {"rule 7, aged 58 at 31 December", 2008, EncodeDate(1950, 1, 1), 7, 4000},
      {"rule 8, aged 66", 2003, EncodeDate(1937, 1, 1), 8, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Date einde = EncodeDate(c.jaar, 3, 31);
    EXPECT_EQ(JaarRekenobject().MaximumLoonbelasting(c.geboren, einde, 1, 0, c.herleiding, false, c.salaris * 12),
              999999);

    auto z = std::make_shared<TZorbLb>();
    z->Tijdvak = 3;
    z->SetEinddatum(einde);
    z->GeboorteDatum = c.geboren;
    z->Tariefgroep = 1;
    z->Herleiding = c.herleiding;
    z->DagenSvw = 21.75;
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", c.salaris);
    ASSERT_TRUE(z->BerekenLb());
    Currency ak;
    const TableTaxArgs args{.tijdvak = 3,
                            .tariefgroep = 1,
                            .herleiding = c.herleiding,
                            .einddatum = einde,
                            .geboortedatum = c.geboren,
                            .dagenSvw = 21.75};
    const double tabel = BerekenLb2001(args, Currency::FromDouble(c.salaris), ak).ToDouble();
    EXPECT_GT(tabel, 0);
    EXPECT_DOUBLE_EQ(z->LbNormaal(), tabel);
    EXPECT_FALSE(HasLine(*z, "LB002"));
  }
  EXPECT_TRUE(boxes.messages().empty());
}

// A base reads the premium the component it names holds, so a component
// may count itself or another that counts it; the sweeps settle where each
// premium is its percentage of its base, to the cent.
TEST_F(PayslipMends, BasesThatReferBackSettle) {
  {
    SCOPED_TRACE("20 % of the salary and of itself: 200, 240, 248, ... 250.00");
    auto z = Maand();
    z->PercentagesBerekenen();
    TVastComponent& salaris = Vast(*z, "Salaris", 1000);
    TRelatiefComponent& opslag = Relatief(*z, "Opslag", 20, 0, 0, 1, 1, 1, 1);
    opslag.AddgrondslagMetparams(salaris.Id, 0, 100);
    opslag.AddgrondslagMetparams(opslag.Id, 0, 100);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(opslag.Premie(), 250.00);
    EXPECT_DOUBLE_EQ(z->LoonSvw(), 1250.00);
    EXPECT_DOUBLE_EQ(z->LbNormaal(), Tabel2011(1250));
    EXPECT_TRUE(boxes.messages().empty());
  }
  {
    // A = 20 % × (1000 + B), B = 50 % of A: A = 200 / 0.9 = 222.22 and
    // B = 111.11, where 20 % × 1111.11 = 222.222 rounds back to 222.22.
    SCOPED_TRACE("two components that count each other");
    auto z = Maand();
    z->PercentagesBerekenen();
    TVastComponent& salaris = Vast(*z, "Salaris", 1000);
    TRelatiefComponent& a = Relatief(*z, "A", 20, 0, 0, 1, 1, 1, 1);
    TRelatiefComponent& b = Relatief(*z, "B", 50, 0, 0, 0, 0, 0, 0);
    a.AddgrondslagMetparams(salaris.Id, 0, 100);
    a.AddgrondslagMetparams(b.Id, 0, 100);
    b.AddgrondslagMetparams(a.Id, 0, 100);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(a.Premie(), 222.22);
    EXPECT_DOUBLE_EQ(b.Premie(), 111.11);
    EXPECT_DOUBLE_EQ(z->LoonSvw(), 1222.22);
  }
  {
    // Closing in by 1 % a sweep takes over a thousand sweeps to the cent.
    SCOPED_TRACE("99 % of a monthly salary and of itself");
    auto z = Maand();
    z->PercentagesBerekenen();
    TVastComponent& salaris = Vast(*z, "Salaris", 3000);
    TRelatiefComponent& opslag = Relatief(*z, "Opslag", 99, 0, 0, 0, 0, 0, 0);
    opslag.AddgrondslagMetparams(salaris.Id, 0, 100);
    opslag.AddgrondslagMetparams(opslag.Id, 0, 100);
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_NEAR(opslag.Premie(), 297000, 0.5);
    EXPECT_DOUBLE_EQ(opslag.Premie(), RondAf(2, 0.99 * (3000 + opslag.Premie())));
  }
}

// Premiums that never settle (100 % or more of themselves) end the run
// with an error box naming the component; no crash report is offered and
// no figure of the run is left as a result.
TEST_F(PayslipMends, BasesThatNeverSettleAreRefusedNamingTheComponent) {
  struct Case {
    const char* name;
    double pct;
    bool indirect;
    const char* component;
  } cases[] = {
      {"100 % of itself grows by the salary every sweep", 100, false, "Opslag (2.0)"},
      {"150 % of itself grows past any number", 150, false, "Opslag (2.0)"},
      {"two that count each other in full", 100, true, "Terug (3.0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Clear();
    auto z = Maand();
    z->PercentagesBerekenen();
    TVastComponent& salaris = Vast(*z, "Salaris", 2000);
    TRelatiefComponent& opslag = Relatief(*z, "Opslag", c.pct, 0, 0, 1, 1, 1, 1);
    opslag.AddgrondslagMetparams(salaris.Id, 0, 100);
    if (c.indirect) {
      TRelatiefComponent& terug = Relatief(*z, "Terug", 100, 0, 0, 0, 0, 0, 0);
      terug.AddgrondslagMetparams(opslag.Id, 0, 100);
      opslag.AddgrondslagMetparams(terug.Id, 0, 100);
    } else {
      opslag.AddgrondslagMetparams(opslag.Id, 0, 100);
    }
    EXPECT_FALSE(z->BerekenLb());
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].caption, kEngineCaption);
    EXPECT_EQ(boxes.messages()[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(boxes.messages()[0].text,
              std::string("De premie van component ") + c.component +
                  " blijft veranderen: de grondslagen verwijzen naar elkaar zonder tot een vaste waarde te "
                  "komen. De berekening is afgebroken.");
    EXPECT_TRUE(z->Meldingen().empty());
    EXPECT_DOUBLE_EQ(z->Nettoloon(), 0);
  }
}

// Salary 100, a net bonus, and a deduction of 300 with code 150.
struct Voorschot {
  std::shared_ptr<TZorbLb> z = Maand();
  TVastComponent* bonus;
  TVastComponent* inhouding;

  explicit Voorschot(double bonusNetto) {
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 100);
    bonus = &Vast(*z, "Bonus netto", bonusNetto);
    bonus->BNW = kBnwNetto;
    inhouding = &Vast(*z, "Inhouding", 300, -1, -1, -1, 0);
    inhouding->ByzComponent = 150;
  }
};

// The deduction gives up only what the final figures need: a pass in which
// the net bonus had not yet been added cut it to 100, the final pass has
// room for all 300.
TEST_F(PayslipMends, Code150CutIsWorkedOutOnTheFinalFigures) {
  Voorschot groot(1000);
  TZorbLb& z = *groot.z;
  ASSERT_TRUE(z.BerekenLb());
  EXPECT_DOUBLE_EQ(groot.inhouding->BrutoWaarde(), 300);
  // Before the bonus the deduction takes the whole salary: the net wage is
  // 0, so the target is 1000.
  EXPECT_NEAR(z.Nettoloon(), 1000, 0.005);
  EXPECT_NEAR(z.LoonSvw(), 100 + groot.bonus->BrutoWaarde() - 300, 1e-9);
  EXPECT_DOUBLE_EQ(z.LbNormaal(), Tabel2011(z.LoonLbNormaal()));
  EXPECT_NEAR(z.Nettoloon(), z.LoonSvw() - z.LbNormaal(), 1e-9);
  EXPECT_FALSE(HasLine(z, "BR001"));

  // A bonus too small to make room: the deduction holds the net wage at 0
  // until the gross passes 200; the search keeps going and finds 50 net at
  // 250 gross, where the table takes no tax.
  Voorschot klein(50);
  ASSERT_TRUE(klein.z->BerekenLb());
  EXPECT_DOUBLE_EQ(klein.inhouding->BrutoWaarde(), 300);
  EXPECT_DOUBLE_EQ(klein.bonus->BrutoWaarde(), 250);
  EXPECT_DOUBLE_EQ(klein.z->Nettoloon(), 50);
  EXPECT_TRUE(klein.z->Meldingen().empty());
}

// The small-jobs scheme is decided in every pass on the premiums as they are
// without it; after the last pass the flag and the premiums agree.
TEST_F(PayslipMends, SmallJobsSchemeAgreesWithItsPremiumsAfterTheLastPass) {
  // Day table 2010, aged 19: 375 a month × 12 ÷ 260 days × 5 days = 86.54.
  // The WW premium of 4 % of the SVW wage with its SVW factor -1 settles at
  // 3.33 (4 % of 83.22, 86.55 - 3.33 = 83.22): within the maximum, so the
  // scheme applies and the premium is dropped. Without the premium the
  // salary of 86.55 is above it, which a next pass must not read as the
  // scheme not applying while it keeps the premium at 0.
  auto z = std::make_shared<TZorbLb>();
  z->Tijdvak = 0;
  z->SetEinddatum(EncodeDate(2010, 6, 30));
  z->GeboorteDatum = EncodeDate(1991, 1, 12);
  z->Tariefgroep = 1;
  z->DagenSvw = 5;
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 86.55);
  TRelatiefComponent& ww = Relatief(*z, "WW", 4, 0, 0, -1, -1, -1, 0);
  ww.AddLoonSvwGrondslag();
  ww.KleineBanenRegeling = true;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_TRUE(z->KleineBanenRegelingToegepast());
  EXPECT_DOUBLE_EQ(ww.Premie(), 0);
  EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::KleineBanen, {"86.54"})});

  // A second run on the object decides the same.
  z->ClearData();
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_TRUE(z->KleineBanenRegelingToegepast());
  EXPECT_DOUBLE_EQ(ww.Premie(), 0);
}

// A net component with net factor 0 cannot move the net wage, and the tax on
// its gross only takes it further away: the search goes back to the best
// gross it found (the start, 0), with BR001 for the real difference.
TEST_F(PayslipMends, UnreachableNetTargetReturnsToTheBestGross) {
  struct Case {
    const char* name;
    double lb;  // LB factor of the net component
  } cases[] = {{"taxed: the distance grows every round", 1}, {"untaxed: the distance stays", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Maand();
    z->PercentagesBerekenen();
    Vast(*z, "Salaris", 2000);
    TVastComponent& netto = Vast(*z, "Netto", 1000, 1, c.lb, 0, 1);
    netto.BNW = kBnwNetto;
    ASSERT_TRUE(z->BerekenLb());
    EXPECT_DOUBLE_EQ(netto.BrutoWaarde(), 0);
    EXPECT_DOUBLE_EQ(z->LbNormaal(), 402.41);
    EXPECT_DOUBLE_EQ(z->Nettoloon(), 2000 - 402.41);
    EXPECT_EQ(z->Meldingen(),
              Texts{"BR001: Het gevonden nettoloon voor Netto wijkt 1000.00 af van het gezochte loon."});
  }
  EXPECT_TRUE(boxes.messages().empty());
}

}  // namespace
}  // namespace tavinor::calc
