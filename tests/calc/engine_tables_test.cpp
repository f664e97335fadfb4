// The yearly figures of components, special components and payment
// reductions, and the one table of message texts.

#include <gtest/gtest.h>

#include <set>

#include "calc/engine/messages.h"
#include "calc/routines/yearly_tables.h"

namespace tavinor::calc {
namespace {

using namespace tables;

// Walks every year from kFirstYear to kLastYear inclusive, so a gap or a zero in any yearly table
// fails for that year.
TEST(EngineTables, EveryYearHasItsFigures) {
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    SCOPED_TRACE(year);
    EXPECT_GT(kLbWageCapDefault.At(year), 0);
    // Pointers let one loop check three tables of the same type.
    for (const auto* table : {&kEducationLimitMonthly, &kEducationBaseAmount, &kEducationAmountA}) {
      EXPECT_GT(table->At(year), 0);
    }
    // Schemes that ended or started.
    EXPECT_EQ(kLowWageMaximumYearly.At(year) > 0, year <= 2005);
    EXPECT_EQ(kLowWageLimitMonthly.At(year) > 0, year <= 2005);
    EXPECT_EQ(kJointMaximumYearly.At(year) > 0, year <= 2005);
    EXPECT_EQ(kUnemployedMaximumYearly.At(year) > 0, year <= 2006);
    EXPECT_EQ(kUnemployedLimitMonthly.At(year) > 0, year <= 2006);
    // While the scheme ran, the 50+ limit must be strictly above the ordinary one; afterwards both
    // are 0, so the comparison is false.
    EXPECT_EQ(kUnemployed50PlusLimitMonthly.At(year) > kUnemployedLimitMonthly.At(year), year <= 2006);
    EXPECT_EQ(kEducationAmountB.At(year) > 0, year >= 2006);
    EXPECT_EQ(kAmountPerEvcProcedure.At(year) > 0, year >= 2007);
    EXPECT_EQ(kSavingsMaximum.At(year) > 0, year <= 2011);
    EXPECT_EQ(kCode109Maximum.At(year) > 0, year >= 2004);
    EXPECT_EQ(kCode110YearlyMaximum.At(year) > 0, year >= 2005);
    // At returns an indexable row here; only its first entry is checked, and it is positive only
    // in 2010 and 2011.
    EXPECT_EQ(kSmallJobsMonthlyMaximum.At(year)[0] > 0, year == 2010 || year == 2011);
  }
}

TEST(EngineTables, EveryMessageCarriesItsCodeOnce) {
  std::set<MeldingId> ids;
  for (const MeldingTekst& tekst : kMeldingTeksten) {
    SCOPED_TRACE(tekst.sjabloon);
    // insert returns false in second on a repeated id, so each MeldingId may appear once.
    EXPECT_TRUE(ids.insert(tekst.id).second);
    // Each template must start with its own code text, as BR001 does below.
    EXPECT_EQ(tekst.sjabloon.substr(0, tekst.code.size()), tekst.code);
  }
  // 0.125 is shown as 0.13: a half cent rounds up.
  EXPECT_EQ(Melding(MeldingId::BR001, {"Salaris", FormatBedrag(0.125)}),
            "BR001: Het gevonden nettoloon voor Salaris wijkt 0.13 af van het gezochte loon.");
}

TEST(EngineTables, NumberTexts) {
  // 2.675 is stored slightly below itself in binary, yet the text is 2.68, as is its negative.
  EXPECT_EQ(FormatBedrag(2.675), "2.68");
  EXPECT_EQ(FormatBedrag(-2.675), "-2.68");
  // A result that rounds to zero shows no minus sign.
  EXPECT_EQ(FormatBedrag(-0.001), "0.00");
  EXPECT_EQ(FormatBedragMetScheiding(1234567.891), "1,234,567.89");
  EXPECT_EQ(FormatBedragMetScheiding(-999.5), "-999.50");
  EXPECT_EQ(FormatBedragMetScheiding(100000), "100,000.00");
  EXPECT_EQ(FormatVast(5.25, 3), "5.250");
  EXPECT_EQ(FormatGetal(1234.5), "1234.5");
  // 0.1 + 0.2 is not exactly 0.3 as a double, yet the text is the short "0.3".
  EXPECT_EQ(FormatGetal(0.1 + 0.2), "0.3");
  EXPECT_EQ(FormatGetal(0), "0");
}

}  // namespace
}  // namespace tavinor::calc
