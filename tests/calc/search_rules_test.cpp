// The rules of a run around its passes: which components make the gross
// pay, when the first pass runs (and so where the net searches start), and
// how the employer-cost search steps, gives up and returns to its best
// gross.

#include <gtest/gtest.h>

#include <functional>

#include "calc/engine/messages.h"
#include "payslip_fixture.h"

namespace tavinor::calc {
namespace {

using testing::Maand;
using testing::Vast;

using Texts = std::vector<std::string>;

class SearchRules : public ::testing::Test {
 protected:
  ui::RecordingHandler boxes;
};

TEST_F(SearchRules, GrossPayCountsFullWageComponents) {
  auto z = Maand();
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 2000);
  Vast(*z, "Auto van de zaak", 100, 1, 1, 0, 1);   // in kind: counts
  Vast(*z, "Reiskosten", 50, 0, 0, 1, 1);          // untaxed: does not
  Vast(*z, "Half netto", 70, 1, 1, 0.5, 1);        // neither
  Vast(*z, "Werkgeversdeel", 30, 1, 1, 1, 2);      // neither
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_DOUBLE_EQ(z->Brutoloon(), 2100);
}

// A net amount of 100 is sought on top of the net wage of the first pass.
// That pass runs only when an ordinary gross amount exists; without it the
// search starts from nothing and the whole net wage comes to 100.
TEST_F(SearchRules, NetSearchStartsFromTheFirstPass) {
  auto gewoon = Maand();
  gewoon->PercentagesBerekenen();
  Vast(*gewoon, "Salaris", 2000);
  ASSERT_TRUE(gewoon->BerekenLb());
  const double nettoSalaris = gewoon->Nettoloon();

  struct Case {
    const char* name;
    std::function<void(TVastComponent&)> salaris;
    bool eerstePass;
  } cases[] = {
      {"ordinary salary", [](TVastComponent&) {}, true},
      {"a reservation", [](TVastComponent& v) { v.ReserveringJn = true; }, false},
      {"not wholly net", [](TVastComponent& v) { v.NettoloonFactor = 0.5; }, false},
      {"not wholly LB wage", [](TVastComponent& v) { v.LoonLbFactor = 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto z = Maand();
    z->PercentagesBerekenen();
    c.salaris(Vast(*z, "Salaris", 2000));
    Vast(*z, "Netto", 100).BNW = kBnwNetto;
    ASSERT_TRUE(z->BerekenLb());
    if (c.eerstePass) {
      EXPECT_NEAR(z->Nettoloon(), nettoSalaris + 100, 0.005);
    } else {
      EXPECT_NEAR(z->Nettoloon(), 100, 0.005);
    }
    EXPECT_TRUE(z->Meldingen().empty());
  }
}

// 2005, the unemployed reduction of 196 up to an LB wage of 1668.75: the
// employer cost jumps by 196 at that wage, and a cost of 1550 lies in the
// jump. Only a component of 1550 entered as employer cost, from 0:
//   round  step     gross    cost     distance  rounds without progress
//   1      1550.00  1550.00  1354.00  196.00    0 (best)
//   2       224.37  1774.37  1774.37  224.37    1   step × 1550/1354
//   3      -119.75  1654.62  1458.62   91.38    0 (best)
//   4        34.65  1689.27  1689.27  139.27    1
//   5       -20.92  1668.35  1472.35   77.65    0 (best)
//   6         7.48  1675.83  1675.83  125.83    1
//   7        -4.62  1671.21  1671.21  121.21    2
//   8      -121.21  1550.00  1354.00  196.00    3: stop
// (each step is the distance times the last round's gross per euro of cost,
// truncated to cents), then back to the best gross 1668.35.
TEST_F(SearchRules, EmployerCostSearchGivesUpAndReturnsToItsBest) {
  auto z = Maand(2005);
  z->AfWerkJn = true;
  z->PercentagesBerekenen();
  TVastComponent& kosten = Vast(*z, "Loonkosten", 1550);
  kosten.BNW = kBnwWerkgeverslast;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_NEAR(kosten.BrutoWaarde(), 1668.35, 1e-9);
  EXPECT_NEAR(z->Wglasten(), 1472.35, 1e-9);
  EXPECT_DOUBLE_EQ(z->AfWerkWaarde(), 196);
  EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::BR002, {"Loonkosten", "77.65"})});
}

// An employer-cost amount that changes nothing can never be met: each round
// steps the full 100 without getting closer, and after three such rounds
// the search gives up at 400.
TEST_F(SearchRules, EmployerCostSearchStopsWhenItGetsNoCloser) {
  auto z = Maand();
  z->PercentagesBerekenen();
  Vast(*z, "Salaris", 2000);
  TVastComponent& last = Vast(*z, "Last", 100, 0, 0, 0, 0);
  last.BNW = kBnwWerkgeverslast;
  ASSERT_TRUE(z->BerekenLb());
  EXPECT_DOUBLE_EQ(last.BrutoWaarde(), 400);
  EXPECT_EQ(z->Meldingen(), Texts{Melding(MeldingId::BR002, {"Last", "100.00"})});
}

}  // namespace
}  // namespace tavinor::calc
