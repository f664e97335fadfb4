#pragma once
// The year rules: the rules that change from one tax year (or half-year) to
// the next and are not plain table look-ups.
//
// A chain of classes, newest last. Each class covers the periods from its
// start on and overrides only what changed then; for an earlier date (or
// year) it hands the call to the class it derives from. The engine uses one
// instance of the newest class, JaarRekenobject(), and passes the year or the
// period end date. The objects hold no state. The amounts they use live in
// calc/routines/yearly_tables.h.
//
// Every operation catches its own failure, shows the internal-error warning
// naming itself (with the class variant where it has one) and returns its
// neutral value: 1/12 for the time factors, 0 for the maximum wage tax and
// the labour credit, 1 for the bracket.

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace tavinor::calc {

// Base rules, used before 2003 and wherever no later class overrides.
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

class TJaarRekenobject2003Jan : public TJaarRekenobject {
 public:
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
};

class TJaarRekenobject2003Apr : public TJaarRekenobject2003Jan {};

class TJaarRekenobject2003Jul : public TJaarRekenobject2003Apr {
 public:
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
};

class TJaarRekenobject2004Jan : public TJaarRekenobject2003Jul {
 public:
  double BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const override;
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
};

class TJaarRekenobject2004Apr : public TJaarRekenobject2004Jan {
 public:
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
};

class TJaarRekenobject2004Jul : public TJaarRekenobject2004Apr {
 public:
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
};

class TJaarRekenobject2005Jan : public TJaarRekenobject2004Jul {
 public:
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
};

class TJaarRekenobject2006Jan : public TJaarRekenobject2005Jan {
 public:
  double BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const override;
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
};

// From 2007 each class also has the time factor on 261 days. It is not
// virtual: the engine calls it on the newest class, which hands older years
// down the chain like the virtual operations.
class TJaarRekenobject2007Jan : public TJaarRekenobject2006Jan {
 public:
  double BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const override;
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
  // With holiday vouchers the ordinary time factor; otherwise the periods of
  // a 261-day year (day 261, week 52.2, four weeks 13.05, month 12,
  // quarter 4, year 1), truncated to three decimals unless Exact.
  double BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const;
};

class TJaarRekenobject2008Jan : public TJaarRekenobject2007Jan {
 public:
  double BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const override;
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
  double BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const;
};

class TJaarRekenobject2009Jan : public TJaarRekenobject2008Jan {
 public:
  double BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const override;
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
  double BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const;
  double BerekenArbeidskorting(double Rekenloon, Date Einddatum, Date Geboortedatum, int Herleiding,
                               bool Excl12Pct, bool VoorMaxLb) const override;
};

class TJaarRekenobject2010Jan : public TJaarRekenobject2009Jan {
 public:
  double BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const override;
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
  double BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const;
  double BerekenArbeidskorting(double Rekenloon, Date Einddatum, Date Geboortedatum, int Herleiding,
                               bool Excl12Pct, bool VoorMaxLb) const override;
};

class TJaarRekenobject2011Jan : public TJaarRekenobject2010Jan {
 public:
  double BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const override;
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
  double BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const;
  double BerekenArbeidskorting(double Rekenloon, Date Einddatum, Date Geboortedatum, int Herleiding,
                               bool Excl12Pct, bool VoorMaxLb) const override;
  // The year's own bracket widths, by birth before or from 1946. The wage tax
  // calculation itself uses BepaalSchijf.
  int Bepaalschijf(Currency BelastbaarLoon, Date GeboorteDatum, Date Einddatum) const override;
};

class TJaarRekenobject2012Jan final : public TJaarRekenobject2011Jan {
 public:
  double BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const override;
  double MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                              int iHerleiding, bool WajongToepassenJn,
                              double Rekenloon) const override;
  double BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const;
  double BerekenArbeidskorting(double Rekenloon, Date Einddatum, Date Geboortedatum, int Herleiding,
                               bool Excl12Pct, bool VoorMaxLb) const override;
  int Bepaalschijf(Currency BelastbaarLoon, Date GeboorteDatum, Date Einddatum) const override;
};

// The process-wide year object. It exists from the moment the library is
// loaded (it needs no start-up work) and is destroyed when it is unloaded.
const TJaarRekenobject2012Jan& JaarRekenobject();

}  // namespace tavinor::calc
