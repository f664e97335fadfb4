#pragma once
// Steps the year rules share; each dated rule supplies its own figures. The
// steps throw on failure; the year object catches under the rule's name.

#include "calc/routines/yearly_tables.h"
#include "calc/years/year_rules.h"

namespace tavinor::calc::year_steps {

// The failure value of the time factors: one month.
inline constexpr double kFailedTimeFactor = 1.0 / 12.0;

// Periods per year ÷ 260 × the working days under the voucher regime,
// voucher_days for regime 2; truncated to three decimals unless exact.
double TimeFactor(int tabel, int vakantiebonnen, int voucher_days, bool exact);

// The time factor on 261 days; with vouchers the object's ordinary factor.
double TimeFactor261(const TJaarRekenobject& rules, int tabel, int vakantiebonnen, int jaar,
                     bool exact);

// Whether a conversion rule has a maximum wage tax at all: only the
// premium-only rules 1, 7 and 8 do.
bool HasMaximum(int herleiding);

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

// The bracket (1 … 4) by a year's own bracket widths.
int BracketByWidths(const tables::BracketWidths& widths, Currency loon, Date geboortedatum);

}  // namespace tavinor::calc::year_steps
