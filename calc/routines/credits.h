#pragma once
// Tax credits: the general and elderly credits (heffingskorting) and the
// labour credit (arbeidskorting).

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace tavinor::calc {

// Yearly tax credits in whole euros: the general credit converted to the
// conversion rule (each part rounded up), plus for people over 64 the
// elderly credit (with the single elderly credit when alleenstaand) when the
// yearly wage is below the income limit, converted as for an older person;
// from 2006 a single person at or above the limit keeps the single elderly
// credit. With wajong the young-disabled credit is added unconverted. Without
// metKortingen there are no credits at all: 0. speciaal2003 selects the
// amount of the 2003 final-levy table. Failure: 0.
double BerekenHeffingskorting(int jaar, int maand, int leeftijd, bool speciaal2003, bool alleenstaand,
                              bool metKortingen, bool wajong, int herleiding, Currency jaarloon);

// Yearly labour credit on a yearly wage. From 2009 the year object decides
// (phase-out, rounded down to whole euros); up to 2008 the credit is the
// build-up formula on the year's figures, converted to the rule, without
// phase-out and not rounded. excl12Pct takes the holiday allowance out of the
// threshold and first rate; voorMaxLb converts as the final-levy table does.
// Failure: 0.
double BerekenArbeidskorting(double rekenloon, Date einddatum, Date geboortedatum, int herleiding,
                             bool excl12Pct, bool voorMaxLb);

// The labour credit up to 2008 in euros; throws on failure.
double LabourCreditUpTo2008(double rekenloon, Date einddatum, Date geboortedatum, int herleiding,
                            bool excl12Pct, bool voorMaxLb);

}  // namespace tavinor::calc
