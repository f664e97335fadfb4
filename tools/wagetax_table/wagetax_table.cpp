// Prints the monthly wage tax of a few sample wages for every calculation
// year: white table, tax credits applied, full conversion rule, an employee
// of 40, the January period.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "calc/routines/wage_tax_table.h"
#include "platform/command_line/command_line.h"
#include "calc/routines/yearly_tables.h"
#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace {

using tavinor::Currency;

// Codes for TableTaxArgs, each fixing one of the choices the printed heading names; the heading at
// main's start is fixed text, so changing a code here does not change it.
constexpr int kMonthTable = 3;
constexpr int kNoVouchers = 0;
constexpr int kWithCredits = 1;
constexpr int kFullRule = 0;
constexpr int kWhiteTable = 0;
constexpr int kAge = 40;
// Monthly wages in whole euros, turned into Currency with FromEuros; the heading prints them with
// " %13d", 14 characters wide like each amount column (" " + 10 digits + "." + 2 digits).
constexpr int kSampleWages[] = {1000, 1500, 2000, 3000, 4000, 6000};

// "1234.56" from a Currency truncated to cents (the tax is whole cents).
void PrintAmount(Currency amount) {
  // raw() counts ten-thousandths, so dividing by 100 gives cents and drops the rest: raw 12345678
  // becomes 123456 cents, printed as "1234.56".
  const int64_t cents = amount.raw() / 100;
  std::printf(" %10" PRId64 ".%02" PRId64, cents / 100, cents % 100);
}

constexpr const char* kDescription = R"(wagetax-table: prints the monthly wage tax of a few sample wages for every
calculation year: the white table, tax credits applied, the full conversion
rule, an employee of 40, the January period. It takes no arguments.)";

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(kDescription, "wagetax-table");
  tavinor::command_line::Prepare(app);
  // A status comes back only when main should stop at once, and it becomes the exit code.
  if (const std::optional<int> status = tavinor::command_line::Parse(app, argc, argv)) return *status;
  std::printf("Loonbelasting per maand (witte tabel, met heffingskorting, herleidingsregel 0, 40 jaar)\n");
  std::printf("%-6s", "Jaar");
  for (int wage : kSampleWages) std::printf(" %13d", wage);
  std::printf("\n");
  // One row per calculation year, both ends included.
  for (int year = tavinor::calc::tables::kFirstYear; year <= tavinor::calc::tables::kLastYear; ++year) {
    // An end date of 31 January makes January the period, and a birth on 1 January forty years
    // before makes the employee 40 on that date.
    const tavinor::Date end = tavinor::EncodeDate(year, 1, 31);
    const tavinor::Date birth = tavinor::EncodeDate(year - kAge, 1, 1);
    std::printf("%-6d", year);
    for (int wage : kSampleWages) {
      // Passed to BerekenLb2001 with each call and never printed.
      Currency labour_credit;
      const tavinor::calc::TableTaxArgs args{.tijdvak = kMonthTable,
                                             .vakantiebonnen = kNoVouchers,
                                             .tariefgroep = kWithCredits,
                                             .herleiding = kFullRule,
                                             .tabelkleur = kWhiteTable,
                                             .einddatum = end,
                                             .geboortedatum = birth};
      const Currency tax = tavinor::calc::BerekenLb2001(args, Currency::FromEuros(wage), labour_credit);
      PrintAmount(tax);
    }
    std::printf("\n");
  }
  return EXIT_SUCCESS;
}
