/*
 * Works out the minimum wage of a pay period from the monthly age-23 amount, either read from the
 * year tables by the period end date or given by the caller. Both public routines run the same
 * ForPeriod inside Guarded, so a failure such as a year outside the tables shows the warning and
 * yields 0.
 */
#include "calc/routines/minimum_wage.h"

#include <algorithm>

#include "calc/routines/dates.h"
#include "calc/routines/exact_arithmetic.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/yearly_tables.h"

namespace tavinor::calc {
namespace {

constexpr int64_t kFiveCents = 500;  // in ten-thousandths

int64_t YouthFractionThousandths(int leeftijd) {
  const int age = std::clamp(leeftijd, tables::kYouthFirstAge, tables::kYouthLastAge);
  return ToScaled(tables::kMinimumWageYouthFraction[static_cast<std::size_t>(age - tables::kYouthFirstAge)], 3);
}

// Example: 1335.00 at age 16 (share 0.345) is 460.575, rounded to 460.60; weekly 460.60 × 12 ÷ 52
// = 106.29 becomes 106.30, and the day amount is 21.26.
Currency ForPeriod(int leeftijd, int tijdvak, int64_t monthly23) {
  // fraction (thousandths) × amount (ten-thousandths), to a multiple of 0.05.
  const int64_t monthly =
      Divide(Int128{monthly23} * YouthFractionThousandths(leeftijd), 1000 * kFiveCents,
             Rounding::kHalfUp) * kFiveCents;
  const int64_t weekly = Divide(Int128{monthly} * 12, 52 * kFiveCents, Rounding::kHalfUp) * kFiveCents;
  switch (tijdvak) {
    case 0:
      // The fifth of a week rounds ties to even at ten-thousandths, not to a multiple of 0.05.
      return Currency::FromRaw(Divide(weekly, 5, Rounding::kHalfEven));
    case 1:
      return Currency::FromRaw(weekly);
    case 2:
      return Currency::FromRaw(weekly * 4);
    case 3:
      return Currency::FromRaw(monthly);
    case 4:
      return Currency::FromRaw(monthly * 3);
    case 5:
      return Currency::FromRaw(monthly * 12);
    default:
      return Currency();
  }
}

int64_t TableAmount(Date einddatum) {
  const int jaar = JaarVan(einddatum);
  return ToScaled(MaandVan(einddatum) <= 6 ? tables::kMinimumWageJanuaryToJune.At(jaar)
                                           : tables::kMinimumWageJulyToDecember.At(jaar),
                  4);
}

}  // namespace

Currency BepaalMinimumloon(int leeftijd, int tijdvak, Date einddatum) {
  return Guarded("BepaalMinimumloon", Currency(),
                 [&] { return ForPeriod(leeftijd, tijdvak, TableAmount(einddatum)); });
}

Currency BepaalMinimumloonPar(int leeftijd, int tijdvak, Date einddatum, double maandloon23) {
  return Guarded("BepaalMinimumloonPar", Currency(), [&] {
    static_cast<void>(einddatum);  // the amount is given; the date only picks the table otherwise
    return ForPeriod(leeftijd, tijdvak, ToScaled(maandloon23, 4));
  });
}

}  // namespace tavinor::calc
