/*
 * Checks the constant yearly tables. For each year from kFirstYear to kLastYear the rates must be
 * positive with limited decimals, the bracket limits must rise and the year-bound parts (final
 * levies, labour credit phase-out, maximum records) must exist just in their years. Figures
 * outside that range throw std::out_of_range. Conversion rule codes must be unique, with a code
 * missing from the list answered by a rule covering all four levies, and the maximum records must
 * begin exactly at the listed period starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "calc/routines/yearly_tables.h"

namespace tavinor::calc::tables {
namespace {

// A figure the exact arithmetic holds with the given number of decimals.
bool HasAtMostDecimals(double value, int decimals) {
  // Scaling and comparing with the nearest whole number lets binary error pass: 31.15 with two
  // decimals scales to about 3115.0000000000005 and passes, while 31.155 scales to 3115.5 and
  // fails.
  const double scaled = value * std::pow(10.0, decimals);
  return std::fabs(scaled - std::nearbyint(scaled)) < 1e-6;
}

TEST(YearlyTables, EveryYearFrom2003To2012IsComplete) {
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    SCOPED_TRACE(year);
    // Each bracket rate of the year must be positive with at most two decimals.
    for (double rate : kTaxRate.At(year)) EXPECT_TRUE(rate > 0 && HasAtMostDecimals(rate, 2));
    for (const auto* table : {&kOldAgeRate, &kSurvivorsRate, &kMedicalRate, &kAnonymousRate}) {
      EXPECT_TRUE(table->At(year) > 0 && HasAtMostDecimals(table->At(year), 2));
    }
    // Limits rise, also after the birth-date reduction.
    EXPECT_LT(kBracketLimit2.At(year), kBracketLimit3.At(year) - kBracketLimit3Reduction.At(year));
    EXPECT_LT(kBracketLimit3.At(year), kBracketLimit4.At(year));
    EXPECT_LT(kBracketLimit4.At(year), kTopOfTable.At(year));
    for (const auto* table : {&kGeneralCredit, &kElderlyCredit, &kSingleElderlyCredit,
                              &kElderlyCreditIncomeLimit, &kYoungDisabledCredit, &kTableStep,
                              &kDaysWithVouchers2}) {
      EXPECT_GT(table->At(year), 0);
    }
    EXPECT_GT(kMinimumWageJanuaryToJune.At(year), 1000);
    EXPECT_GE(kMinimumWageJulyToDecember.At(year), kMinimumWageJanuaryToJune.At(year));
    for (int month = 1; month <= 12; ++month) {
      // InForce gives the thresholds valid in a given month, so checking all twelve months also
      // covers changes within a year.
      for (int threshold : InForce(kZeroThreshold, kZeroThresholdChanges, year, month)) EXPECT_GT(threshold, 0);
    }
    // Final levies up to 2005 only.
    EXPECT_EQ(kFinalLevyIncomeLimit.At(year) > 0, year <= 2005);
    EXPECT_EQ(kFinalLevyExtraFactor.At(year) > 0, year <= 2005);

    const LabourCreditParameters& credit = kLabourCredit.At(year);
    for (double rate : {credit.p1, credit.p2, credit.q57, credit.q60, credit.q62, credit.r}) {
      // The labour credit rates are fractions below 1 with at most five decimals.
      EXPECT_TRUE(rate >= 0 && rate < 1 && HasAtMostDecimals(rate, 5));
    }
    EXPECT_TRUE(credit.g > 0 && credit.m1 > 0 && credit.max > 0);
    EXPECT_TRUE(credit.x57 > 0 && credit.x60 > 0 && credit.x62 > 0);
    // The phase-out exists from 2009.
    EXPECT_EQ(credit.s > 0 && credit.r > 0 && credit.z > 0, year >= 2009);

    // Up to 2008 a maximum record covers January of the year.
    if (year <= 2008) {
      // January of every year up to 2008 must be covered by a maximum record.
      EXPECT_NO_THROW(MaximumRecordFrom(year, 1));
    }
  }
}

TEST(YearlyTables, NoFiguresOutsideTheCalculationYears) {
  EXPECT_THROW(kGeneralCredit.At(2002), std::out_of_range);
  EXPECT_THROW(kTopOfTable.At(2013), std::out_of_range);
  // No maximum record exists for 2009 or later.
  EXPECT_THROW(MaximumRecordFrom(2009, 1), std::out_of_range);
}

TEST(YearlyTables, ConversionRulesAreUniqueAndUnknownCodesActAsFull) {
  std::set<int> codes;
  // insert reports false for a code already seen, which fails the check.
  for (const ConversionRule& rule : kConversionRules) EXPECT_TRUE(codes.insert(rule.code).second);
  // Code 12 is not among the rules, yet the lookup still returns a rule with all four flags set; a
  // listed code such as 7 returns its own entry.
  const ConversionRule& unknown = ConversionRuleOf(12);
  EXPECT_TRUE(unknown.tax && unknown.old_age && unknown.survivors && unknown.medical);
  EXPECT_EQ(ConversionRuleOf(7).code, 7);
}

TEST(YearlyTables, MaximumRecordsStartWhereTheYearClassesStart) {
  const int starts[][2] = {{2003, 1}, {2003, 7}, {2004, 1}, {2004, 4}, {2004, 7},
                           {2005, 1}, {2006, 1}, {2007, 1}, {2008, 1}};
  // Each listed start must find a record, and the size check leaves no room for extra records.
  for (const auto& start : starts) EXPECT_NO_THROW(MaximumRecordFrom(start[0], start[1]));
  EXPECT_EQ(kMaximumRecords.size(), std::size(starts));
}

}  // namespace
}  // namespace tavinor::calc::tables
