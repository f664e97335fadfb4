#pragma once
// The year rules as dated data: each row holds what is in force from its
// start month on, until the next row starts. A date before the first row
// takes the first row, a date after the last the last. A change within a
// year is simply a row that starts in a later month.

#include <array>

#include "calc/routines/yearly_tables.h"

namespace tavinor::calc::year_rules {

// How a period's maximum wage tax is found.
enum class MaximumMethod {
  kRecord,               // the nine-slot record that starts with the row
  kFormula,              // the tax up to the end of bracket 2 less the credits
  kFormulaReducedLimit,  // the same, with the birth-date reduction of that limit
};

struct DatedYearRule {
  int from_year;
  int from_month;
  MaximumMethod maximum;
  const tables::MaximumRecord* record;  // for kRecord
  const char* maximum_failure;          // routine name a failed maximum shows
  // Voucher days of the time factor are the ones of this year; 0 leaves the
  // time factor to the rule from before the year tables.
  int voucher_days_year;
  const char* time_factor_failure;
  const char* time_factor_261_failure;
  bool labour_credit;                        // the year object's labour credit applies
  const tables::BracketWidths* bracket_widths;  // null: the general bracket search
};

constexpr const tables::BracketWidths* WidthsOf(int year) {
  for (const tables::BracketWidths& widths : tables::kBracketWidths) {
    if (widths.year == year) return &widths;
  }
  return nullptr;
}

using enum MaximumMethod;

// clang-format off
inline constexpr std::array<DatedYearRule, 13> kDatedYearRules{{
  // from      maximum               record                                  failure of the maximum            days  time factor               261 factor                   credit brackets
  {2003, 1, kRecord,              &tables::MaximumRecordFrom(2003, 1), "MaximumLoonbelasting.2003_07", 0,    nullptr,                  "BerekenTijdFactor261.2007", false, nullptr},
  {2003, 7, kRecord,              &tables::MaximumRecordFrom(2003, 7), "MaximumLoonbelasting.2003_07", 0,    nullptr,                  "BerekenTijdFactor261.2007", false, nullptr},
  {2004, 1, kRecord,              &tables::MaximumRecordFrom(2004, 1), "MaximumLoonbelasting.2003_07", 2004, "BerekenTijdFactor.2004", "BerekenTijdFactor261.2007", false, nullptr},
  {2004, 4, kRecord,              &tables::MaximumRecordFrom(2004, 4), "MaximumLoonbelasting.2003_07", 2004, "BerekenTijdFactor.2004", "BerekenTijdFactor261.2007", false, nullptr},
  {2004, 7, kRecord,              &tables::MaximumRecordFrom(2004, 7), "MaximumLoonbelasting.2004_07", 2004, "BerekenTijdFactor.2004", "BerekenTijdFactor261.2007", false, nullptr},
  {2005, 1, kRecord,              &tables::MaximumRecordFrom(2005, 1), "MaximumLoonbelasting.2004_07", 2004, "BerekenTijdFactor.2004", "BerekenTijdFactor261.2007", false, nullptr},
  {2006, 1, kRecord,              &tables::MaximumRecordFrom(2006, 1), "MaximumLoonbelasting.2006_01", 2006, "BerekenTijdFactor.2006", "BerekenTijdFactor261.2007", false, nullptr},
  {2007, 1, kRecord,              &tables::MaximumRecordFrom(2007, 1), "MaximumLoonbelasting.2007_01", 2007, "BerekenTijdFactor.2007", "BerekenTijdFactor261.2007", false, nullptr},
  {2008, 1, kRecord,              &tables::MaximumRecordFrom(2008, 1), "MaximumLoonbelasting.2008_01", 2008, "BerekenTijdFactor.2008", "BerekenTijdFactor261.2008", false, nullptr},
  {2009, 1, kFormula,             nullptr,                             "MaximumLoonbelasting.2009_01", 2009, "BerekenTijdFactor.2009", "BerekenTijdFactor261.2009", true,  nullptr},
  {2010, 1, kFormula,             nullptr,                             "MaximumLoonbelasting.2010_01", 2010, "BerekenTijdFactor.2010", "BerekenTijdFactor261.2010", true,  nullptr},
  {2011, 1, kFormulaReducedLimit, nullptr,                             "MaximumLoonbelasting.2011_01", 2011, "BerekenTijdFactor.2011", "BerekenTijdFactor261.2011", true,  WidthsOf(2011)},
  // The 2012 time factor has always named itself after 2011.
  {2012, 1, kFormulaReducedLimit, nullptr,                             "MaximumLoonbelasting.2012_01", 2012, "BerekenTijdFactor.2011", "BerekenTijdFactor261.2012", true,  WidthsOf(2012)},
}};
// clang-format on

// The row in force in the given month.
constexpr const DatedYearRule& RuleFor(int year, int month) {
  const int wanted = year * 12 + month;
  for (auto row = kDatedYearRules.rbegin(); row != kDatedYearRules.rend(); ++row) {
    if (row->from_year * 12 + row->from_month <= wanted) return *row;
  }
  return kDatedYearRules.front();
}

}  // namespace tavinor::calc::year_rules
