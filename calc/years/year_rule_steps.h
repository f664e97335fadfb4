#pragma once
// Steps the year-rule classes share; each class supplies its own figures and
// failure name. The steps throw on failure, except the Class… ones, which
// catch under the name they are given.

#include <string>

#include "calc/routines/yearly_tables.h"
#include "calc/years/year_rules.h"

namespace tavinor::calc::year_steps {

// The failure value of the time factors: one month.
inline constexpr double kFailedTimeFactor = 1.0 / 12.0;

// True when the period end date lies before the first day of the month.
bool StartsBefore(Date einddatum, int year, int month);

// The time factor of a class year (its voucher days), failing under
// "BerekenTijdFactor." + variant.
double ClassTimeFactor(const char* variant, int class_year, int tabel, int vakantiebonnen,
                       bool exact);

// The 261-day time factor, failing under "BerekenTijdFactor261." + variant.
double ClassTimeFactor261(const TJaarRekenobject& rules, const char* variant, int tabel,
                          int vakantiebonnen, int jaar, bool exact);

// Periods per year ÷ 260 × the working days under the voucher regime,
// voucher_days for regime 2; truncated to three decimals unless exact.
double TimeFactor(int tabel, int vakantiebonnen, int voucher_days, bool exact);

// The time factor on 261 days; with vouchers the object's ordinary factor.
double TimeFactor261(const TJaarRekenobject& rules, int tabel, int vakantiebonnen, int jaar,
                     bool exact);

// Maximum wage tax from a nine-slot record.
double MaximumFromRecord(const tables::MaximumRecord& record, Date geboortedatum, Date einddatum,
                         int tariefgroep, int tabelkleur, int herleiding);

// The slot (1 … 9) of the maximum records.
int MaximumSlot(int age, int age_end_of_previous_year, int tariefgroep, int tabelkleur);

// Maximum wage tax from 2009: the tax up to the end of bracket 2, less the
// general credit and the labour credit. reduce_limit_3 applies the birth-date
// reduction of the bracket limit.
double MaximumByFormula(const TJaarRekenobject& rules, bool reduce_limit_3, Date geboortedatum,
                        Date einddatum, int tariefgroep, int tabelkleur, int herleiding,
                        double rekenloon);

// Labour credit from 2009, with the phase-out, rounded down to whole euros.
double LabourCreditFrom2009(double rekenloon, Date einddatum, Date geboortedatum, int herleiding,
                            bool excl12pct, bool voor_max_lb);

// The bracket by the 2011/2012 widths of the year.
int BracketByWidths(int year, Currency loon, Date geboortedatum);

}  // namespace tavinor::calc::year_steps
