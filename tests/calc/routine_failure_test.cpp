/*
 * Drives each calculation routine into failure and checks two things: it returns its neutral
 * value, and it shows exactly one internal-error warning that names it. The fixture's recorder_
 * collects the shown messages. After each routine call, ExpectOneWarning must run, because it
 * checks and then clears the messages. If a check is skipped, the count for the next routine is
 * off.
 */
#include <gtest/gtest.h>

#include "calc/routines/brackets.h"
#include "calc/routines/conversion.h"
#include "calc/routines/credits.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/minimum_wage.h"
#include "calc/routines/special_tariff.h"
#include "calc/routines/wage_tax_table.h"
#include "platform/ui/message_service.h"

namespace tavinor::calc {
namespace {

// A date without figures (2013) or a period table that does not exist makes
// a routine fail: it shows the internal-error warning and returns its
// neutral value, once.
class RoutineFailure : public ::testing::Test {
 protected:
  // Checks the single recorded message: its text, an OK button and a warning icon. If the count is
  // not one, ASSERT_EQ returns from this helper only, and the test goes on to the next routine.
  void ExpectOneWarning(const std::string& routine) {
    ASSERT_EQ(recorder_.messages().size(), 1u);
    const ui::Message& message = recorder_.messages()[0];
    EXPECT_EQ(message.text, "Interne fout (" + routine +
                                "). Neem contact op met de Helpdesk als dit probleem zich voor "
                                "blijft doen.");
    EXPECT_EQ(message.buttons, ui::Buttons::Ok);
    EXPECT_EQ(message.icon, ui::Icon::Warning);
    // Emptying the recorder makes each routine's warning count start from zero.
    recorder_.Clear();
  }

  const Date born_ = EncodeDate(1971, 1, 1);
  const Date no_figures_ = EncodeDate(2013, 1, 31);
  // Gathers the messages the routines show, so the test can read them through messages().
  ui::RecordingHandler recorder_;
};

TEST_F(RoutineFailure, NeutralValuesAndTheRoutineName) {
  EXPECT_EQ(BerekenLbPh(0, false, born_, no_figures_, Currency::FromEuros(20000)), Currency());
  ExpectOneWarning("BerekenLbPh");

  // The neutral value differs by routine: an empty Currency, 0, or bracket 1 here.
  EXPECT_EQ(BepaalSchijf(born_, no_figures_, Currency::FromEuros(20000)), 1);
  ExpectOneWarning("BepaalSchijf");

  // The 2011 date has figures in other tests, so here the failure comes from asking for bracket 5.
  EXPECT_EQ(BepaalSchijfgrens(5, born_, EncodeDate(2011, 1, 31)), 0);
  ExpectOneWarning("BepaalSchijfgrens");

  EXPECT_EQ(BepaalLbPhpercentage(1, 0, 2013, 0, 40, 1), 0);
  ExpectOneWarning("BepaalLbPhpercentage");

  EXPECT_EQ(HerleidFactor(2002, 1, 1, false, false, 40), 0);
  ExpectOneWarning("HerleidFactor");

  EXPECT_EQ(HerleidBedrag(2013, 1, 1, true, 0, 1987, false, 40), 0);
  ExpectOneWarning("HerleidBedrag");

  EXPECT_EQ(BerekenHeffingskorting(2013, 1, 40, false, false, true, false, 0, Currency()), 0);
  ExpectOneWarning("BerekenHeffingskorting");

  EXPECT_EQ(BerekenArbeidskorting(20000, EncodeDate(2002, 6, 30), born_, 0, false, false), 0);
  ExpectOneWarning("BerekenArbeidskorting");

  EXPECT_EQ(BepaalMinimumloon(23, 3, no_figures_), Currency());
  ExpectOneWarning("BepaalMinimumloon");
}

TEST_F(RoutineFailure, WageTaxOfAPeriodTableThatDoesNotExist) {
  Currency labour_credit = Currency::FromEuros(5);
  const TableTaxArgs args{
      .tijdvak = 9, .tariefgroep = 1, .einddatum = EncodeDate(2011, 1, 31), .geboortedatum = born_};
  // Period table 9 does not exist, so the tax returned is an empty Currency.
  EXPECT_EQ(BerekenLb2001(args, Currency::FromEuros(2000), labour_credit),
            Currency());
  ExpectOneWarning("BerekenLb2001");
}

TEST_F(RoutineFailure, SpecialTariffLeavesItsOutputAlone) {
  double pct = 12.34;
  BepaalByzTar(1, 0, 0, false, pct, false, born_, no_figures_, Currency::FromEuros(20000));
  // On failure the percentage is left as it was passed in, so the sentinel 12.34 survives.
  EXPECT_EQ(pct, 12.34);
  ExpectOneWarning("BepaalByzTar");
}

TEST(InternalError, TextNamesTheRoutine) {
  // The routine name goes into the text as given, dots and underscores included.
  EXPECT_EQ(InternalErrorText("MaximumLoonbelasting.2012_01"),
            "Interne fout (MaximumLoonbelasting.2012_01). Neem contact op met de Helpdesk als dit "
            "probleem zich voor blijft doen.");
}

}  // namespace
}  // namespace tavinor::calc
