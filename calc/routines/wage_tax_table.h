#pragma once
// The table calculation of wage tax and premiums for one pay period.

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace tavinor::calc {

// Who and which period the table calculation is for.
//
// tijdvak: 0 day, 1 week, 2 four weeks, 3 month, 4 quarter, 5 year.
// vakantiebonnen: holiday-voucher regime 0, 1 or 2. tariefgroep ≥ 1 applies
// the tax credits; tabelkleur 0 is the white table (with labour credit),
// 1 the green one. herleiding: the conversion rule. dagenSvw: days of a day
// table; the tax is worked out per day and multiplied back.
struct TableTaxArgs {
  int tijdvak = 0;
  int vakantiebonnen = 0;
  int tariefgroep = 0;
  bool wajong = false;
  bool anoniem = false;
  int herleiding = 0;
  int tabelkleur = 0;
  Date einddatum = 0;
  Date geboortedatum = 0;
  double dagenSvw = 0;
};

// Wage tax and premiums of one period on the period wage loon, as the
// published wage tax tables give it.
//
// The wage is brought to a yearly wage on the table step, the yearly tax
// less the credits is brought back to the period and truncated to cents;
// above the table's top the excess pays the top rate on top of that.
// Anonymous employees pay the anonymous rate on the whole wage, and then
// arbeidskorting is left as it was; otherwise arbeidskorting receives the
// period's labour credit.
//
// Failure (for instance a tijdvak outside 0 … 5): the internal-error
// warning and 0.
Currency BerekenLb2001(const TableTaxArgs& args, Currency loon, Currency& arbeidskorting);

}  // namespace tavinor::calc
