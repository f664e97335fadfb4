#pragma once
// The year rules: the rules that change from one tax year (or half-year) to
// the next and are not plain table look-ups.
//
// The base class holds the rules from before the year tables. The newest
// class, the one the engine uses through JaarRekenobject(), picks for each
// call the dated rule in force (dated_year_rules.h) by the year or the period
// end date it is given. The objects hold no state. The amounts they use live
// in calc/routines/yearly_tables.h.
//
// Every operation catches its own failure, shows the internal-error warning
// naming itself (with the rule's variant where it has one) and returns its
// neutral value: 1/12 for the time factors, 0 for the maximum wage tax and
// the labour credit, 1 for the bracket.

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace tavinor::calc {

// The rules from before the year tables, where a dated rule leaves an
// operation to them.
class TJaarRekenobject {
 public:
  constexpr TJaarRekenobject() = default;
  virtual ~TJaarRekenobject() = default;
  TJaarRekenobject(const TJaarRekenobject&) = delete;
  TJaarRekenobject& operator=(const TJaarRekenobject&) = delete;

  // Periods of the table (Tabel 0 day, 1 week, 2 four weeks, 3 month,
  // 4 quarter, 5 year; other 0) per year, scaled by the working days left
  // under the holiday-voucher regime (1: 245 days, 2: the year's voucher
  // days, otherwise 260); truncated to three decimals unless Exact.
  virtual double BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const;

  // Yearly maximum of wage tax and premiums together. Only the premium-only
  // conversion rules 1, 7 and 8 have one; every other rule, and a group
  // whose entry in the records is empty, gives 999999.
  virtual double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep,
                                      int iTabelkleur, int iHerleiding, bool WajongToepassenJn,
                                      double Rekenloon) const = 0;

  // Percentage for artists and sportsmen: 20 for foreigners, else the
  // bracket-1 percentage of a 25-year-old under rule 0.
  virtual double ArtiestPct(Date Einddatum, bool Buitenlander) const;

  // Yearly labour credit from 2009 (rounded down to whole euros).
  virtual double BerekenArbeidskorting(double Rekenloon, Date Einddatum, Date Geboortedatum,
                                       int Herleiding, bool Excl12Pct, bool VoorMaxLb) const = 0;

  // The bracket a taxable yearly wage falls in (1 … 4).
  virtual int Bepaalschijf(Currency BelastbaarLoon, Date GeboorteDatum, Date Einddatum) const;
};

// The year rules from 2003 on, each operation by the dated rule in force.
class TJaarRekenobject2012Jan final : public TJaarRekenobject {
 public:
  double BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const override;
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
  double BerekenArbeidskorting(double Rekenloon, Date Einddatum, Date Geboortedatum, int Herleiding,
                               bool Excl12Pct, bool VoorMaxLb) const override;
  // Before 2011 the general bracket search; then the year's own bracket
  // widths, by birth before or from 1946. The wage tax calculation itself
  // uses BepaalSchijf.
  int Bepaalschijf(Currency BelastbaarLoon, Date GeboorteDatum, Date Einddatum) const override;
  // With holiday vouchers the ordinary time factor; otherwise the periods of
  // a 261-day year (day 261, week 52.2, four weeks 13.05, month 12,
  // quarter 4, year 1), truncated to three decimals unless Exact.
  double BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const;
};

// The process-wide year object. It exists from the moment the library is
// loaded (it needs no start-up work) and is destroyed when it is unloaded.
const TJaarRekenobject2012Jan& JaarRekenobject();

}  // namespace tavinor::calc
