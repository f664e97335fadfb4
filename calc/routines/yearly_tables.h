#pragma once
// Every yearly figure of the wage tax engine, calculation years 2003 to 2012.
//
// One table per quantity, one entry per year from 2003 on; the engine reads a
// table with the year of the period end date. There are no figures outside
// 2003 … 2012: a look-up for another year throws, and callers clamp their
// dates into the range first. The routines and the year rules hold the
// behaviour; the amounts live here.

#include <array>
#include <stdexcept>
#include <string>

namespace tavinor::calc::tables {

inline constexpr int kFirstYear = 2003;
inline constexpr int kLastYear = 2012;
inline constexpr int kYearCount = kLastYear - kFirstYear + 1;

// A table with one value per calculation year.
template <typename T>
struct ByYear {
  std::array<T, kYearCount> values;

  constexpr const T& At(int year) const {
    if (year < kFirstYear || year > kLastYear) {
      throw std::out_of_range("geen tabelwaarde voor jaar " + std::to_string(year));
    }
    return values[static_cast<std::size_t>(year - kFirstYear)];
  }
};

// A figure that changed during a year: from the first day of `from_month` of
// `year` on, until the next change or the end of the year.
template <typename T>
struct MidYearChange {
  int year;
  int from_month;
  T value;
};

// The figure in force in `month` of `year`: the last of that year's changes
// (listed in date order) that has begun by then, or else the year's own value.
template <typename T, std::size_t N>
constexpr const T& InForce(const ByYear<T>& yearly, const std::array<MidYearChange<T>, N>& changes, int year,
                           int month) {
  const T* value = &yearly.At(year);
  for (const MidYearChange<T>& change : changes) {
    if (change.year == year && change.from_month <= month) value = &change.value;
  }
  return *value;
}

// ---------------------------------------------------------------------------
// Wage tax and national insurance premiums (percent).

// Tax percentage of brackets 1 … 4.
inline constexpr ByYear<std::array<double, 4>> kTaxRate{{{
    {1.7, 6.75, 42, 52},    // 2003 (bracket 2 changes in April, see below)
    {1.0, 7.95, 42, 52},    // 2004
    {1.8, 9.35, 42, 52},    // 2005
    {2.45, 9.75, 42, 52},   // 2006
    {2.5, 10.25, 42, 52},   // 2007
    {2.45, 10.7, 42, 52},   // 2008
    {2.35, 10.85, 42, 52},  // 2009
    {2.3, 10.8, 42, 52},    // 2010
    {1.85, 10.8, 42, 52},   // 2011
    {1.95, 10.8, 42, 52},   // 2012
}}};

// Bracket 2 rose in April 2003; the final levies (special tariff and
// final-levy table) used their own bracket 2 percentage all that year.
inline constexpr std::array<MidYearChange<std::array<double, 4>>, 1> kTaxRateChanges{{
    {2003, 4, {1.7, 7.35, 42, 52}},
}};
inline constexpr double kTaxRateBracket2In2003FinalLevy = 7.2;

// Old-age premium (AOW).                    2003  2004  2005  2006  2007  2008  2009  2010  2011  2012
inline constexpr ByYear<double> kOldAgeRate{{17.9, 17.9, 17.9, 17.9, 17.9, 17.9, 17.9, 17.9, 17.9, 17.9}};
// Survivors premium (ANW).
inline constexpr ByYear<double> kSurvivorsRate{{1.25, 1.25, 1.25, 1.25, 1.25, 1.1, 1.1, 1.1, 1.1, 1.1}};
// Exceptional medical expenses premium (AWBZ), first half-year.
inline constexpr ByYear<double> kMedicalRate{{12.05, 13.25, 13.45, 12.55, 12.0, 12.15, 12.15, 12.15, 12.15, 12.15}};

// The medical premium changed in July 2003 and July 2004; the final-levy
// table used a lower rate for those half-years.
inline constexpr std::array<MidYearChange<double>, 2> kMedicalRateChanges{{{2003, 7, 12.55}, {2004, 7, 13.55}}};
inline constexpr std::array<MidYearChange<double>, 2> kMedicalRateChangesFinalLevy{{{2003, 7, 12.3}, {2004, 7, 13.4}}};

// Old-age premium stops at this age.
inline constexpr int kOldAgePremiumEndAge = 65;

// ---------------------------------------------------------------------------
// Brackets (whole euros per year). Bracket limit k is the lower end of
// bracket k; limit 1 is 0 in every year.

// Limits 2, 3 and 4.                       2003   2004   2005   2006   2007   2008   2009   2010   2011   2012
inline constexpr ByYear<int> kBracketLimit2{{15883, 16265, 16893, 17046, 17319, 17579, 17878, 18218, 18628, 18945}};
inline constexpr ByYear<int> kBracketLimit3{{28850, 29543, 30357, 30631, 31122, 31589, 32127, 32738, 33485, 34055}};
inline constexpr ByYear<int> kBracketLimit4{{49464, 50652, 51762, 52228, 53064, 53860, 54776, 54367, 55694, 56491}};
// Taken off limit 3 for people born on or after 1 January 1946.
inline constexpr ByYear<int> kBracketLimit3Reduction{{0, 0, 0, 0, 0, 0, 0, 0, 49, 192}};

// Bracket widths of the year object's own bracket search (2011 and 2012):
// born on or after 1 January 1946, and born before.
struct BracketWidths {
  int year;
  std::array<int, 3> born_1946_or_later;
  std::array<int, 3> born_before_1946;
};
inline constexpr std::array<BracketWidths, 2> kBracketWidths{{
    {2011, {18628, 14808, 22258}, {18628, 14857, 22209}},
    {2012, {18946, 14918, 22628}, {18946, 15110, 22436}},
}};

// ---------------------------------------------------------------------------
// Tax credits (whole euros per year).
//                                              2003  2004  2005  2006  2007  2008  2009  2010  2011  2012
inline constexpr ByYear<int> kGeneralCredit{{1757, 1827, 1894, 1990, 2043, 2074, 2007, 1987, 1987, 2033}};
inline constexpr ByYear<int> kElderlyCredit{{346, 418, 454, 374, 380, 486, 661, 684, 739, 762}};
inline constexpr ByYear<int> kSingleElderlyCredit{{242, 248, 287, 562, 571, 555, 410, 418, 421, 429}};
inline constexpr ByYear<int> kElderlyCreditIncomeLimit{{29593, 30304, 30729, 31257, 31757, 32235, 34282, 34934, 34857, 35450}};
inline constexpr ByYear<int> kYoungDisabledCredit{{518, 531, 639, 645, 656, 666, 678, 691, 696, 708}};

// The general credit changed from April in 2003 and 2004; the final-levy
// table of 2003 used its own amount from April.
inline constexpr std::array<MidYearChange<int>, 2> kGeneralCreditChanges{{{2003, 4, 1769}, {2004, 4, 1825}}};
inline constexpr int kGeneralCredit2003FromAprilFinalLevy = 1766;

// Labour credit (arbeidskorting). Rates are fractions with five decimals,
// amounts whole euros; the phase-out (start, rate, maximum) exists from 2009.
struct LabourCreditParameters {
  double p1;   // build-up rate up to the threshold
  double p2;   // build-up rate above the threshold
  int g;       // threshold
  int m1;      // maximum of the first part
  int max;     // overall maximum
  double q57, q60, q62;  // rate above the threshold for older workers, by age at 31 December
  int x57, x60, x62;     // their maxima
  int s;       // phase-out start
  double r;    // phase-out rate
  int z;       // phase-out maximum
};
inline constexpr ByYear<LabourCreditParameters> kLabourCredit{{{
    // p1      p2       g     m1   max   q57      q60      q62      x57   x60   x62   s      r       z
    {0.01863, 0.11556, 7408, 138, 1109, 0.14796, 0.18036, 0.21168, 1344, 1579, 1814, 0, 0, 0},  // 2003
    {0.01894, 0.12111, 7500, 142, 1213, 0.14836, 0.1755, 0.20275, 1454, 1694, 1935, 0, 0, 0},   // 2004
    {0.01921, 0.12817, 7500, 144, 1287, 0.15563, 0.18288, 0.21024, 1532, 1775, 2019, 0, 0, 0},  // 2005
    {0.01939, 0.13415, 7529, 146, 1357, 0.16151, 0.18865, 0.2159, 1604, 1849, 2095, 0, 0, 0},   // 2006
    {0.01924, 0.13343, 7696, 148, 1392, 0.16023, 0.18683, 0.21343, 1642, 1890, 2138, 0, 0, 0},  // 2007
    {0.01899, 0.13425, 7950, 151, 1443, 0.16064, 0.18682, 0.21301, 1697, 1949, 2201, 0, 0, 0},  // 2008
    {0.01878, 0.13372, 8202, 154, 1504, 0.15927, 0.18463, 0.20998, 1762, 2018, 2274, 39360, 0.0135, 24},  // 2009
    {0.01876, 0.1284, 8371, 157, 1489, 0.15374, 0.1788, 0.20395, 1752, 2012, 2273, 40171, 0.0135, 56},    // 2010
    {0.01854, 0.13125, 8526, 158, 1574, 0.15572, 0.18001, 0.20429, 1838, 2100, 2362, 40857, 0.0135, 77},  // 2011
    {0.01872, 0.13306, 8606, 161, 1611, 0.13306, 0.13306, 0.13306, 1611, 1611, 1611, 41832, 0.0135, 78},  // 2012
}}};
// The maxima fell in April 2003.
inline constexpr std::array<MidYearChange<LabourCreditParameters>, 1> kLabourCreditChanges{{
    {2003, 4, {0.01863, 0.11556, 7408, 138, 1103, 0.14796, 0.18036, 0.21168, 1338, 1573, 1808, 0, 0, 0}},
}};
// 2003 maximum for people aged 65 or older: April to June, and from July.
inline constexpr int kLabourCreditMax2003Aged65AprilToJune = 826;
inline constexpr int kLabourCreditMax2003Aged65FromJuly = 841;
// Phase-out rate for people over 65 under the full conversion rule.
inline constexpr double kLabourCreditPhaseOutRateOver65 = 0.00619;
// The credit's threshold and first rate "excluding the 8 percent holiday allowance".
inline constexpr double kHolidayAllowanceFactor = 1.08;

// ---------------------------------------------------------------------------
// The wage tax table.
//                                          2003   2004   2005   2006   2007   2008   2009   2010   2011   2012
inline constexpr ByYear<int> kTopOfTable{{56430, 56430, 56430, 56430, 56430, 56430, 56430, 56430, 56430, 56700}};
inline constexpr ByYear<int> kTableStep{{54, 54, 54, 54, 54, 54, 54, 54, 54, 54}};

// ---------------------------------------------------------------------------
// Special tariff and final levies (percent, whole euros).
//                                             2003 2004 2005 2006 2007 2008 2009 2010 2011 2012
inline constexpr ByYear<double> kAnonymousRate{{52, 52, 52, 52, 52, 52, 52, 52, 52, 52}};
inline constexpr ByYear<int> kFinalLevyIncomeLimit{{29994, 30534, 30789, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr ByYear<double> kFinalLevyExtraFactor{{0.0914, 0.0861, 0.0885, 0, 0, 0, 0, 0, 0, 0}};

// Yearly wage below which the special tariff is 0 %: white table under 65,
// white 65 or older, green under 65, green 65 or older. They changed in
// April and July of 2003 and 2004.
using ZeroThresholds = std::array<int, 4>;
inline constexpr ByYear<ZeroThresholds> kZeroThreshold{{{
    {5636, 8078, 5341, 7654},   // 2003
    {5774, 8628, 5471, 8175},   // 2004
    {5806, 8718, 5506, 8267},   // 2005
    {6151, 9180, 5828, 8136},   // 2006
    {6411, 9818, 6072, 8489},   // 2007
    {6514, 11361, 6173, 9274},  // 2008
    {6319, 13229, 5992, 10231}, // 2009
    {6266, 13134, 5941, 10348}, // 2010
    {6352, 14353, 6022, 10921}, // 2011
    {6482, 13039, 6142, 11158}, // 2012
}}};
inline constexpr std::array<MidYearChange<ZeroThresholds>, 4> kZeroThresholdChanges{{
    {2003, 4, {5675, 8120, 5377, 7694}},
    {2003, 7, {5585, 7947, 5297, 7536}},
    {2004, 4, {5767, 8621, 5465, 8168}},
    {2004, 7, {5713, 8513, 5416, 8070}},
}};
// The 2003 final-levy threshold: before July, and from July.
inline constexpr int kFinalLevyThreshold2003BeforeJuly = 5368;
inline constexpr int kFinalLevyThreshold2003FromJuly = 5288;

// Percentage for foreign artists and sportsmen.
inline constexpr double kForeignArtistRate = 20;

// ---------------------------------------------------------------------------
// Statutory minimum wage at age 23, per month (euros).
//                                                  2003    2004    2005    2006    2007    2008    2009    2010    2011    2012
inline constexpr ByYear<double> kMinimumWageJanuaryToJune{{1249.2, 1264.8, 1264.8, 1272.6, 1300.8, 1335.0, 1381.2, 1407.6, 1424.4, 1446.6}};
inline constexpr ByYear<double> kMinimumWageJulyToDecember{{1264.8, 1264.8, 1264.8, 1284.6, 1317.0, 1356.6, 1398.6, 1416.0, 1435.2, 1446.6}};

// Share of the age-23 minimum wage by age, ages 14 … 23 (younger counts as
// 14, older as 23).
inline constexpr int kYouthFirstAge = 14;
inline constexpr int kYouthLastAge = 23;
inline constexpr std::array<double, 10> kMinimumWageYouthFraction{
    0, 0.30, 0.345, 0.395, 0.455, 0.525, 0.615, 0.725, 0.85, 1.0};

// ---------------------------------------------------------------------------
// Conversion rules (herleidingsregels): which parts make up a bracket's
// percentage. Codes not listed behave as code 0.
struct ConversionRule {
  int code;
  bool tax;
  bool old_age;
  bool survivors;
  bool medical;
};
inline constexpr std::array<ConversionRule, 10> kConversionRules{{
    // code tax    old-age survivors medical
    {0, true, true, true, true},
    {1, false, true, true, true},
    {2, true, false, false, false},
    {3, true, false, false, false},
    {4, true, true, true, false},
    {5, true, false, false, true},
    {6, true, false, false, false},
    {7, false, true, true, false},
    {8, false, false, false, true},
    {9, true, true, true, false},
}};

constexpr const ConversionRule& ConversionRuleOf(int code) {
  for (const ConversionRule& rule : kConversionRules) {
    if (rule.code == code) return rule;
  }
  return kConversionRules[0];
}

// ---------------------------------------------------------------------------
// Time factors: working days in a year, and the days left when holiday
// vouchers (vakantiebonnen) cover part of the year.
inline constexpr int kDaysPerYear = 260;
inline constexpr int kDaysPerYear261 = 261;
inline constexpr int kDaysWithVouchers1 = 245;
// Days with vouchers regime 2, before the year tables start.
inline constexpr int kDaysWithVouchers2Before2000 = 235;
inline constexpr int kDaysWithVouchers2In2000 = 230;
inline constexpr int kDaysWithVouchers2After2000 = 229;
//                                               2003 2004 2005 2006 2007 2008 2009 2010 2011 2012
inline constexpr ByYear<int> kDaysWithVouchers2{{229, 231, 231, 230, 229, 230, 230, 230, 231, 229}};

// ---------------------------------------------------------------------------
// Yearly maximum of wage tax and premiums together up to 2008, for the
// premium-only conversion rules. Nine amounts per rule, by slot:
//   1 under 65, no credits          7 65 or older, no credits
//   2 under 65, credits             8 65 or older, credits
//   3 under 65, white table, credits, age 56 or less at 31 December before
//   4, 5, 6 as 3 at 57–59, 60–61, 62–64
//   9 65 or older, white table, credits
struct MaximumRecord {
  int from_year;
  int from_month;
  std::array<int, 9> rule1;
  std::array<int, 9> rule7;
  std::array<int, 9> rule8;
};
inline constexpr std::array<MaximumRecord, 9> kMaximumRecords{{
    {2003, 1,
     {9000, 7325, 6278, 6055, 5832, 5609, 3836, 3122, 2390},
     {5524, 4496, 0, 0, 0, 0, 360, 292, 0},
     {3475, 2828, 0, 0, 0, 0, 3547, 2828, 0}},
    {2003, 7,
     {9073, 7397, 6349, 6126, 5903, 5680, 3909, 3187, 2447},
     {5524, 4503, 0, 0, 0, 0, 360, 293, 0},
     {3547, 2891, 0, 0, 0, 0, 3547, 2891, 0}},
    {2004, 1,
     {9571, 7798, 6621, 6387, 6154, 5920, 4283, 3489, 2648},
     {5656, 4608, 0, 0, 0, 0, 368, 299, 0},
     {3914, 3189, 0, 0, 0, 0, 3914, 3189, 0}},
    {2004, 4,
     {9571, 7800, 6623, 6389, 6156, 5922, 4283, 3490, 2649},
     {5656, 4609, 0, 0, 0, 0, 368, 299, 0},
     {3914, 3191, 0, 0, 0, 0, 3914, 3190, 0}},
    {2004, 7,
     {9615, 7844, 6667, 6433, 6200, 5966, 4327, 3530, 2685},
     {5656, 4614, 0, 0, 0, 0, 368, 300, 0},
     {3958, 3229, 0, 0, 0, 0, 3958, 3229, 0}},
    {2005, 1,
     {9896, 8101, 6881, 6649, 6418, 6187, 4462, 3652, 2789},
     {5813, 4758, 0, 0, 0, 0, 379, 310, 0},
     {4082, 3341, 0, 0, 0, 0, 4082, 3341, 0}},
    {2006, 1,
     {9709, 7861, 6601, 6372, 6144, 5916, 4226, 3421, 2943},
     {5865, 4749, 0, 0, 0, 0, 382, 309, 0},
     {3843, 3111, 0, 0, 0, 0, 3843, 3111, 0}},
    {2007, 1,
     {9693, 7801, 6512, 6280, 6051, 5821, 4226, 3421, 2943},
     {5959, 4796, 0, 0, 0, 0, 388, 312, 0},
     {3734, 3005, 0, 0, 0, 0, 3734, 3005, 0}},
    {2008, 1,
     {9839, 7916, 6578, 6342, 6109, 5875, 4185, 3367, 2499},
     {6001, 4828, 0, 0, 0, 0, 347, 279, 0},
     {3837, 3087, 0, 0, 0, 0, 3837, 3087, 0}},
}};

// The maximum record that starts in the given month. Throws
// std::out_of_range when there is none.
constexpr const MaximumRecord& MaximumRecordFrom(int year, int month) {
  for (const MaximumRecord& record : kMaximumRecords) {
    if (record.from_year == year && record.from_month == month) return record;
  }
  throw std::out_of_range("geen maximumrecord voor " + std::to_string(year) + "-" +
                          std::to_string(month));
}

// "No maximum" answer of the maximum wage tax.
inline constexpr double kNoMaximum = 999999;

// ---------------------------------------------------------------------------
// Wage components and special components.

// Default yearly cap of a relative component's LB value (a cap of -1 means
// this figure).                                   2003  2004  2005  2006  2007  2008  2009  2010  2011  2012
inline constexpr ByYear<double> kLbWageCapDefault{{2688, 2580, 2580, 2580, 2580, 2580, 2580, 2580, 2580, 2580}};

// Savings scheme (spaarloon): yearly maximum and final-levy percentage.
inline constexpr ByYear<double> kSavingsMaximum{{788, 613, 613, 613, 613, 613, 613, 613, 613, 0}};
inline constexpr ByYear<double> kSavingsFinalLevyRate{{15, 15, 25, 25, 25, 25, 25, 25, 25, 0}};
// Allowance with code 109 (from 2004): maximum per period and final-levy percentage.
inline constexpr ByYear<double> kCode109Maximum{{0, 35, 35, 35, 70, 70, 70, 70, 70, 70}};
inline constexpr ByYear<double> kCode109FinalLevyRate{{0, 15, 15, 15, 20, 20, 20, 20, 20, 20}};
// Allowance with code 110 (from 2005): untaxed yearly maximum.
inline constexpr ByYear<double> kCode110YearlyMaximum{{0, 0, 2400, 2400, 2400, 2400, 2400, 2400, 2400, 2400}};

// Small-jobs scheme (2010 and 2011): monthly maximum of the SVW wage by age
// 17 or younger, 18, 19, 20, 21, 22.
inline constexpr ByYear<std::array<double, 6>> kSmallJobsMonthlyMaximum{{{
    {0, 0, 0, 0, 0, 0},              // 2003
    {0, 0, 0, 0, 0, 0},              // 2004
    {0, 0, 0, 0, 0, 0},              // 2005
    {0, 0, 0, 0, 0, 0},              // 2006
    {0, 0, 0, 0, 0, 0},              // 2007
    {0, 0, 0, 0, 0, 0},              // 2008
    {0, 0, 0, 0, 0, 0},              // 2009
    {275, 325, 375, 425, 500, 600},  // 2010
    {275, 325, 375, 425, 500, 600},  // 2011
    {0, 0, 0, 0, 0, 0},              // 2012
}}};
inline constexpr int kSmallJobsFirstAge = 17;
inline constexpr int kSmallJobsLastAge = 22;

// ---------------------------------------------------------------------------
// Payment reductions (afdrachtverminderingen), euros.
//                                                   2003     2004     2005     2006     2007     2008     2009    2010     2011     2012
inline constexpr ByYear<double> kLowWageLimitMonthly{{1464.67, 1483.84, 1483.75, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr ByYear<double> kLowWageMaximumYearly{{1687, 1093, 530, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr ByYear<double> kUnemployedLimitMonthly{{1648, 1668.92, 1668.75, 1675.92, 0, 0, 0, 0, 0, 0}};
inline constexpr ByYear<double> kEducationLimitMonthly{{1711.09, 1732.75, 1732.59, 1740.17, 1785.17, 1845.17, 1919.5, 1958.92, 1995.25, 2014.17}};
inline constexpr ByYear<double> kUnemployed50PlusLimitMonthly{{1892.42, 1917.92, 1917.67, 1926.5, 0, 0, 0, 0, 0, 0}};
inline constexpr ByYear<double> kUnemployedMaximumYearly{{2400, 2352, 2352, 2352, 0, 0, 0, 0, 0, 0}};
inline constexpr ByYear<double> kEducationBaseAmount{{2485, 2500, 2500, 2500, 2500, 2566, 2655, 2706, 2738, 2753}};
// The 2012 base amount when the age-25 limit is not asked for.
inline constexpr double kEducationBaseAmount2012WithoutAgeLimit = 2781;
inline constexpr ByYear<double> kEducationAmountA{{1583, 1500, 1500, 3000, 3000, 3079, 3186, 3247, 3286, 3337}};
inline constexpr ByYear<double> kEducationAmountB{{0, 0, 0, 1200, 1200, 1232, 1275, 1299, 1315, 1322}};
inline constexpr ByYear<double> kAmountPerEvcProcedure{{0, 0, 0, 0, 300, 308, 319, 325, 329, 334}};
inline constexpr ByYear<double> kJointMaximumYearly{{3363, 3405, 3405, 0, 0, 0, 0, 0, 0, 0}};

// Seafaring reduction: share of the test wage for codes 1 and 2.
inline constexpr double kSeafaringRate1 = 0.10;
inline constexpr double kSeafaringRate2 = 0.40;

}  // namespace tavinor::calc::tables
