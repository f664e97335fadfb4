#include <gtest/gtest.h>

#include "calc/routines/wage_tax_table.h"

namespace tavinor::calc {
namespace {

constexpr int kDay = 0;
constexpr int kMonth = 3;

// January 2011's month table with credits, for someone born in 1971.
TableTaxArgs January2011() {
  return {.tijdvak = kMonth,
          .tariefgroep = 1,
          .einddatum = EncodeDate(2011, 1, 31),
          .geboortedatum = EncodeDate(1971, 1, 1)};
}

struct TableCase {
  const char* name;
  int tijdvak, vakantiebonnen, tariefgroep;
  bool anoniem;
  int herleiding, tabelkleur;
  Date einddatum, geboortedatum;
  double dagenSvw;
  double loon;
  double expected_tax;
  double expected_labour_credit;
};

// Hand-worked: the yearly wage J = 54 × whole steps of factor × wage, the
// yearly tax B per bracket, labour credit A, credits H; period tax
// (B − A − H) ÷ factor truncated to cents.
TEST(BerekenLb2001, PeriodTaxFromTheYearlyTable) {
  const Date born1971 = EncodeDate(1971, 1, 1);
  const Date born1963 = EncodeDate(1963, 1, 1);
  const TableCase cases[] = {
      // J 23976, B 6147 + 2243, A 1574, H 1987: 4829 / 12 = 402.416.
      {"2011 month", kMonth, 0, 1, false, 0, 0, EncodeDate(2011, 1, 31), born1971, 0, 2000, 402.41,
       131.16},
      // Excess above 4702.50: 1297.50 × 52 % = 674.70 on top of the table at its top:
      // J 56430, B 22088, A 1574 − 77, H 1987: 18604 / 12 = 1550.333.
      {"2011 month above the top of the table", kMonth, 0, 1, false, 0, 0, EncodeDate(2011, 1, 31),
       born1971, 0, 6000, 1550.33 + 674.70, 124.75},
      {"no credits", kMonth, 0, 0, false, 0, 0, EncodeDate(2011, 1, 31), born1971, 0, 2000, 699.16, 0},
      {"green table: no labour credit", kMonth, 0, 1, false, 0, 1, EncodeDate(2011, 1, 31), born1971,
       0, 2000, 533.58, 0},
      // Rule 1: no excess tax (no top rate). B 5802 + 4612, A 1486 − 73, H 1876: 7125 / 12.
      {"premiums only above the top", kMonth, 0, 1, false, 1, 0, EncodeDate(2011, 1, 31), born1971, 0,
       6000, 593.75, 117.75},
      // Factor 12 / 260 × 245 → 11.307. J 54 × (22614 / 54) → 22572; B 6147 + 1654;
      // 4240 / 11.307 = 374.988.
      {"month with holiday vouchers", kMonth, 1, 1, false, 0, 0, EncodeDate(2011, 1, 31), born1971, 0,
       2000, 374.98, 139.20},
      // Per day 100, factor 260: J 25974, B 6147 + 3081, A 1574, H 1987:
      // 5667 / 260 = 21.796 → 21.79 × 5 days.
      {"day table over five days", kDay, 0, 1, false, 0, 0, EncodeDate(2011, 1, 31), born1971, 5, 500,
       108.95, 30.25},
      // 2003: bracket 2 at 6.75 % before April, 7.35 % from April, medical 12.55 % from July.
      {"2003 January", kMonth, 0, 1, false, 0, 0, EncodeDate(2003, 1, 31), born1963, 0, 2000, 452.50,
       92.41},
      {"2003 April", kMonth, 0, 1, false, 0, 0, EncodeDate(2003, 4, 30), born1963, 0, 2000, 456.00,
       91.91},
      {"2003 July", kMonth, 0, 1, false, 0, 0, EncodeDate(2003, 7, 31), born1963, 0, 2000, 466.00,
       91.91},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    Currency labour_credit = Currency::FromEuros(-1);
    const TableTaxArgs args{.tijdvak = c.tijdvak,
                            .vakantiebonnen = c.vakantiebonnen,
                            .tariefgroep = c.tariefgroep,
                            .anoniem = c.anoniem,
                            .herleiding = c.herleiding,
                            .tabelkleur = c.tabelkleur,
                            .einddatum = c.einddatum,
                            .geboortedatum = c.geboortedatum,
                            .dagenSvw = c.dagenSvw};
    const Currency tax = BerekenLb2001(args, Currency::FromDouble(c.loon), labour_credit);
    EXPECT_EQ(tax, Currency::FromDouble(c.expected_tax));
    EXPECT_EQ(labour_credit, Currency::FromDouble(c.expected_labour_credit));
  }
}

TEST(BerekenLb2001, AnonymousPaysTheAnonymousRateAndLeavesTheCreditAlone) {
  Currency labour_credit = Currency::FromDouble(7.77);
  // 1234.57 × 52 % = 641.9764.
  TableTaxArgs anoniem = January2011();
  anoniem.anoniem = true;
  EXPECT_EQ(BerekenLb2001(anoniem, Currency::FromDouble(1234.57), labour_credit),
            Currency::FromDouble(641.97));
  EXPECT_EQ(labour_credit, Currency::FromDouble(7.77));
  EXPECT_EQ(BerekenLb2001(anoniem, Currency::FromEuros(-100), labour_credit), Currency());
}

TEST(BerekenLb2001, YoungDisabledCreditLowersTheTax) {
  Currency labour_credit;
  // 4829 − 696 = 4133 / 12 = 344.416.
  TableTaxArgs wajong = January2011();
  wajong.wajong = true;
  EXPECT_EQ(BerekenLb2001(wajong, Currency::FromEuros(2000), labour_credit),
            Currency::FromDouble(344.41));
}

TEST(BerekenLb2001, TaxNeverBelowZero) {
  Currency labour_credit;
  EXPECT_EQ(BerekenLb2001(January2011(), Currency::FromEuros(300), labour_credit), Currency());
}

}  // namespace
}  // namespace tavinor::calc
