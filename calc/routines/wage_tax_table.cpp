#include "calc/routines/wage_tax_table.h"

#include <algorithm>
#include <cstdint>

#include "calc/routines/brackets.h"
#include "calc/routines/credits.h"
#include "calc/routines/dates.h"
#include "calc/routines/exact_arithmetic.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/yearly_tables.h"
#include "calc/years/year_rules.h"

namespace tavinor::calc {
namespace {

constexpr int kDayTable = 0;
constexpr int64_t kCent = 100;  // in ten-thousandths
constexpr int kFactorDecimals = 3;
constexpr int kDaysDecimals = 4;

// amount × rate% truncated to whole cents.
Currency PercentOfTruncatedToCents(Currency amount, double percent) {
  const int64_t cents = Divide(Int128{amount.raw()} * ToScaled(percent, 2), 10000 * kCent,
                               Rounding::kTowardZero);
  return Currency::FromRaw(cents * kCent);
}

// euros ÷ factor (three decimals) truncated to whole cents.
Currency PerPeriodTruncatedToCents(int64_t euros, int64_t factor_thousandths) {
  const int64_t cents = Divide(Int128{euros} * 100 * 1000, factor_thousandths, Rounding::kTowardZero);
  return Currency::FromRaw(cents * kCent);
}

// Currency × a day count, as the automation Currency arithmetic does it.
Currency TimesDays(Currency amount, int64_t days_scaled) {
  return Currency::FromRaw(
      Divide(Int128{amount.raw()} * days_scaled, PowerOfTen(kDaysDecimals), Rounding::kHalfEven));
}

Currency Compute(const TableTaxArgs& args, Currency loon, Currency& arbeidskorting) {
  const auto& [tijdvak, vakantiebonnen, tariefgroep, wajong, anoniem, herleiding, tabelkleur, einddatum,
               geboortedatum, dagenSvw] = args;
  const int jaar = JaarVan(einddatum);
  if (anoniem) {
    return std::max(Currency(), PercentOfTruncatedToCents(loon, tables::kAnonymousRate.At(jaar)));
  }
  const int maand = MaandVan(einddatum);
  const int leeftijd = BepaalLeeftijd(einddatum, geboortedatum);
  const double top_rate = BepaalLbPhpercentage(4, herleiding, jaar, 0, leeftijd, maand);

  // The factor is truncated to three decimals, so it is exact in thousandths.
  const int64_t factor = ToScaled(
      JaarRekenobject().BerekenTijdFactor(tijdvak, vakantiebonnen, jaar, false), kFactorDecimals);
  const bool per_day = tijdvak == kDayTable && dagenSvw > 1;
  const int64_t days = per_day ? ToScaled(dagenSvw, kDaysDecimals) : 0;
  Currency wage = loon;
  if (per_day) {
    // Per day, rounded half-up to cents.
    wage = Currency::FromRaw(
        Divide(Int128{loon.raw()} * PowerOfTen(kDaysDecimals), Int128{days} * kCent,
               Rounding::kHalfUp) * kCent);
  }

  // Top of the table for the period: the yearly top ÷ factor in cents,
  // plus 0.999 cent, truncated to whole cents.
  const int64_t top_cents =
      Divide(Int128{tables::kTopOfTable.At(jaar)} * 100 * 1000 * 1000 + 999 * Int128{factor},
             Int128{factor} * 1000, Rounding::kFloor);
  const Currency excess = std::max(Currency(), wage - Currency::FromRaw(top_cents * kCent));

  // Yearly wage on the table step: factor × table wage in Currency (rounded
  // to ten-thousandths, ties to even), then whole steps.
  const int64_t step = int64_t{tables::kTableStep.At(jaar)} * Currency::kScale;
  const int64_t yearly_raw =
      Divide(Int128{(wage - excess).raw()} * factor, 1000, Rounding::kHalfEven);
  const Currency yearly = Currency::FromRaw(step * Divide(yearly_raw, step, Rounding::kTowardZero));

  const int64_t tax = BerekenLbPh(herleiding, false, geboortedatum, einddatum, yearly)
                          .TruncatedToEuros().raw() / Currency::kScale;
  int64_t labour_credit = 0;
  if (tariefgroep >= 1 && tabelkleur == 0) {
    labour_credit = static_cast<int64_t>(BerekenArbeidskorting(
        yearly.ToDouble(), einddatum, geboortedatum, herleiding, false, false));
  }
  arbeidskorting = PerPeriodTruncatedToCents(labour_credit, factor);
  if (per_day) arbeidskorting = TimesDays(arbeidskorting, days);

  // Credits are whole euros.
  const int64_t credits = ToScaled(
      BerekenHeffingskorting(jaar, maand, leeftijd, false, false, tariefgroep > 0, wajong,
                             herleiding, yearly), 0);

  Currency period_tax =
      PerPeriodTruncatedToCents(std::max<int64_t>(0, tax - labour_credit - credits), factor);
  if (top_rate != 0) {
    period_tax += PercentOfTruncatedToCents(excess, tables::kTaxRate.At(jaar)[3]);
  }
  if (per_day) period_tax = TimesDays(period_tax, days);
  return period_tax;
}

}  // namespace

Currency BerekenLb2001(const TableTaxArgs& args, Currency loon, Currency& arbeidskorting) {
  return Guarded("BerekenLb2001", Currency(), [&] { return Compute(args, loon, arbeidskorting); });
}

}  // namespace tavinor::calc
