#pragma once
// The statutory minimum wage for one pay period.

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace tavinor::calc {

// Minimum wage of the period for the age, from the year's monthly amount at
// age 23 (first or second half-year by einddatum). The monthly amount is the
// youth share of the age-23 amount, the weekly amount monthly × 12 ÷ 52, each
// rounded half-up to a multiple of 0.05. By tijdvak: 0 a fifth of the week,
// 1 the week, 2 four weeks, 3 the month, 4 three months, 5 twelve months,
// any other 0. Failure: 0.
Currency BepaalMinimumloon(int leeftijd, int tijdvak, Date einddatum);

// As BepaalMinimumloon with the monthly age-23 amount given by the caller.
Currency BepaalMinimumloonPar(int leeftijd, int tijdvak, Date einddatum, double maandloon23);

}  // namespace tavinor::calc
