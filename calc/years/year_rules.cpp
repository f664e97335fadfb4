/*
 * Implements the year-rule operations: the base class's time factor, artist percentage and
 * bracket, and the dated-rule dispatch of TJaarRekenobject2012Jan. For the time factors, each
 * 2012Jan operation fetches a year_rules::DatedYearRule by calendar year. For the other operations
 * it uses the year and month of the period end date. It then either falls back to the base class
 * or hands the work to a year_steps routine. Calculations run inside Guarded with a failure name
 * and a neutral value, so a thrown error ends as that value. No object state is read; the amounts
 * come from the tables and the dated rule.
 */
#include "calc/years/year_rules.h"

#include <cstdio>
#include <stdexcept>

#include "calc/routines/brackets.h"
#include "calc/routines/dates.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/yearly_tables.h"
#include "calc/years/dated_year_rules.h"
#include "calc/years/year_rule_steps.h"

namespace tavinor::calc {
namespace {

// Uses both the year and the month of the end date, so a rule that starts mid-year is found. The
// maximum, labour credit and bracket operations use this lookup.
const year_rules::DatedYearRule& RuleOn(Date datum) {
  return year_rules::RuleFor(JaarVan(datum), MaandVan(datum));
}

// The time factors change only at the start of a year.
const year_rules::DatedYearRule& RuleOfYear(int jaar) { return year_rules::RuleFor(jaar, 1); }

}  // namespace

// Picks the voucher-day count by year alone: one constant before 2000, one for 2000 itself, and
// one for every later year. Scaling and truncation are left to year_steps::TimeFactor. Any failure
// gives kFailedTimeFactor under the name BerekenTijdFactor.0.
double TJaarRekenobject::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const {
  return Guarded("BerekenTijdFactor.0", year_steps::kFailedTimeFactor, [&] {
    const int voucher_days = Jaar < 2000    ? tables::kDaysWithVouchers2Before2000
                             : Jaar == 2000 ? tables::kDaysWithVouchers2In2000
                                            : tables::kDaysWithVouchers2After2000;
    return year_steps::TimeFactor(Tabel, Vakantiebonnen, voucher_days, Exact);
  });
}

// Foreigners get tables::kForeignArtistRate whatever the date. Everyone else gets
// BepaalLbPhpercentage with the literal arguments 1, 0, 0 and 25 around the end date's year and
// month.
double TJaarRekenobject::ArtiestPct(Date Einddatum, bool Buitenlander) const {
  return Guarded("ArtiestPct", 0.0, [&] {
    if (Buitenlander) return tables::kForeignArtistRate;
    return BepaalLbPhpercentage(1, 0, JaarVan(Einddatum), 0, 25, MaandVan(Einddatum));
  });
}

// Only reorders the arguments so the wage comes last. There is no Guarded wrapper at this level.
int TJaarRekenobject::Bepaalschijf(Currency BelastbaarLoon, Date GeboorteDatum, Date Einddatum) const {
  return BepaalSchijf(GeboorteDatum, Einddatum, BelastbaarLoon);
}

// The rule is fetched by January of Jaar, because time factors change only at a year start.
double TJaarRekenobject2012Jan::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar,
                                                  bool Exact) const {
  const year_rules::DatedYearRule& rule = RuleOfYear(Jaar);
  // A zero voucher_days_year means the dated rule has no voucher-day entry of its own. The base
  // class's fixed constants for before, in and after 2000 then apply. Otherwise the count comes
  // from tables::kDaysWithVouchers2 at that entry, under the rule's own failure name.
  if (rule.voucher_days_year == 0) {
    return TJaarRekenobject::BerekenTijdFactor(Tabel, Vakantiebonnen, Jaar, Exact);
  }
  return Guarded(rule.time_factor_failure, year_steps::kFailedTimeFactor, [&] {
    return year_steps::TimeFactor(Tabel, Vakantiebonnen,
                                  tables::kDaysWithVouchers2.At(rule.voucher_days_year), Exact);
  });
}

double TJaarRekenobject2012Jan::BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar,
                                                     bool Exact) const {
  // Only the failure name comes from the year's dated rule. TimeFactor261 receives this object,
  // the year and every other argument unchanged.
  return Guarded(RuleOfYear(Jaar).time_factor_261_failure, year_steps::kFailedTimeFactor,
                 [&] { return year_steps::TimeFactor261(*this, Tabel, Vakantiebonnen, Jaar, Exact); });
}

double TJaarRekenobject2012Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool, double Rekenloon) const {
  const year_rules::DatedYearRule& rule = RuleOn(Einddatum);
  // rule.record is dereferenced only when the method is kRecord. The formula path uses the year's
  // fixed bracket-3 limit, or, for kFormulaReducedLimit, the limit derived from birth and end
  // date. The unnamed bool argument is ignored.
  return Guarded(rule.maximum_failure, 0.0, [&] {
    if (rule.maximum == year_rules::MaximumMethod::kRecord) {
      return year_steps::MaximumFromRecord(*rule.record, GeboorteDatum, Einddatum, Tariefgroep,
                                           iTabelkleur, iHerleiding);
    }
    return year_steps::MaximumByFormula(*this,
                                        rule.maximum == year_rules::MaximumMethod::kFormulaReducedLimit,
                                        GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                                        iHerleiding, Rekenloon);
  });
}

double TJaarRekenobject2012Jan::BerekenArbeidskorting(double Rekenloon, Date Einddatum,
                                                      Date Geboortedatum, int Herleiding,
                                                      bool Excl12Pct, bool VoorMaxLb) const {
  return Guarded("BerekenArbeidskorting", 0.0, [&] {
    // A date whose rule lacks the labour_credit flag throws, and Guarded turns that into 0. The
    // message prints the end date's year into a 100-byte buffer.
    if (!RuleOn(Einddatum).labour_credit) {
      char text[100];
      std::snprintf(text, sizeof text,
                    "BerekenArbeidskorting2009, parameter jaar is ongeldig (%d), verwacht >= 2009",
                    JaarVan(Einddatum));
      throw std::invalid_argument(text);
    }
    return year_steps::LabourCreditFrom2009(Rekenloon, Einddatum, Geboortedatum, Herleiding,
                                            Excl12Pct, VoorMaxLb);
  });
}

int TJaarRekenobject2012Jan::Bepaalschijf(Currency BelastbaarLoon, Date GeboorteDatum,
                                          Date Einddatum) const {
  const tables::BracketWidths* widths = RuleOn(Einddatum).bracket_widths;
  // A rule without bracket widths (null) leaves the bracket to the general search, outside
  // Guarded. With widths, a failure yields bracket 1.
  if (widths == nullptr) return TJaarRekenobject::Bepaalschijf(BelastbaarLoon, GeboorteDatum, Einddatum);
  return Guarded("Bepaalschijf", 1,
                 [&] { return year_steps::BracketByWidths(*widths, BelastbaarLoon, GeboorteDatum); });
}

}  // namespace tavinor::calc
