/*
 * Computes the factor that scales a yearly amount to one pay period, plus a few per-year lookups
 * on TJaarRekenobject. A tabel code gives a period count per year. TimeFactor scales that count by
 * the days the voucher setting allows. TimeFactor261 does the same on the 261-day basis, but
 * passes any voucher case to BerekenTijdFactor. The class variants and the member functions run
 * their work inside Guarded, under a label and a fallback value.
 */
#include "calc/years/year_rules.h"

#include <string>

#include "calc/routines/brackets.h"
#include "calc/routines/dates.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/rounding.h"
#include "calc/routines/yearly_tables.h"
#include "calc/years/year_rule_steps.h"

namespace tavinor::calc {
namespace year_steps {
namespace {

// Tabel codes 0 to 5 map to a period count per year. Any other code gives 0, which makes every
// factor built on it 0.
double PeriodsPerYear(int tabel) {
  switch (tabel) {
    case 0: return tables::kDaysPerYear;
    case 1: return 52;
    case 2: return 13;
    case 3: return 12;
    case 4: return 4;
    case 5: return 1;
    default: return 0;
  }
}

double PeriodsPerYear261(int tabel) {
  switch (tabel) {
    case 0: return tables::kDaysPerYear261;
    case 1: return 52.2;
    case 2: return 13.05;
    case 3: return 12;
    case 4: return 4;
    case 5: return 1;
    default: return 0;
  }
}

}  // namespace

double TimeFactor(int tabel, int vakantiebonnen, int voucher_days, bool exact) {
  // Days counted: vakantiebonnen 1 takes a fixed table value, 2 takes the voucher_days passed in,
  // and any other value takes the full kDaysPerYear.
  const double days = vakantiebonnen == 1   ? tables::kDaysWithVouchers1
                      : vakantiebonnen == 2 ? voucher_days
                                            : tables::kDaysPerYear;
  // With the full year the division cancels, so tabel 3 gives 12 before rounding. A smaller day
  // count lowers the factor in proportion.
  const double factor = PeriodsPerYear(tabel) / tables::kDaysPerYear * days;
  return exact ? factor : RondAfNaarBeneden(3, factor);
}

double TimeFactor261(const TJaarRekenobject& rules, int tabel, int vakantiebonnen, int jaar,
                     bool exact) {
  // Any voucher setting leaves the 261-day basis and uses the ordinary factor for that year.
  if (vakantiebonnen != 0) return rules.BerekenTijdFactor(tabel, vakantiebonnen, jaar, exact);
  const double factor =
      PeriodsPerYear261(tabel) / tables::kDaysPerYear261 * tables::kDaysPerYear261;
  return exact ? factor : RondAfNaarBeneden(3, factor);
}

// True when einddatum falls before the first day of the given month.
bool StartsBefore(Date einddatum, int year, int month) {
  return einddatum < EncodeDate(year, month, 1);
}

double ClassTimeFactor(const char* variant, int class_year, int tabel, int vakantiebonnen,
                       bool exact) {
  return Guarded(std::string("BerekenTijdFactor.") + variant, kFailedTimeFactor, [&] {
    return TimeFactor(tabel, vakantiebonnen, tables::kDaysWithVouchers2.At(class_year), exact);
  });
}

double ClassTimeFactor261(const TJaarRekenobject& rules, const char* variant, int tabel,
                          int vakantiebonnen, int jaar, bool exact) {
  return Guarded(std::string("BerekenTijdFactor261.") + variant, kFailedTimeFactor,
                 [&] { return TimeFactor261(rules, tabel, vakantiebonnen, jaar, exact); });
}

}  // namespace year_steps

double TJaarRekenobject::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar, bool Exact) const {
  return Guarded("BerekenTijdFactor.0", year_steps::kFailedTimeFactor, [&] {
    // Voucher days depend on the year: one value before 2000, one for 2000 and one after. Only
    // vakantiebonnen 2 uses them.
    const int voucher_days = Jaar < 2000    ? tables::kDaysWithVouchers2Before2000
                             : Jaar == 2000 ? tables::kDaysWithVouchers2In2000
                                            : tables::kDaysWithVouchers2After2000;
    return year_steps::TimeFactor(Tabel, Vakantiebonnen, voucher_days, Exact);
  });
}

double TJaarRekenobject::ArtiestPct(Date Einddatum, bool Buitenlander) const {
  return Guarded("ArtiestPct", 0.0, [&] {
    if (Buitenlander) return tables::kForeignArtistRate;
    // For other artists the rate comes from the wage-tax table for the year and month of
    // Einddatum.
    return BepaalLbPhpercentage(1, 0, JaarVan(Einddatum), 0, 25, MaandVan(Einddatum));
  });
}

int TJaarRekenobject::Bepaalschijf(Currency BelastbaarLoon, Date GeboorteDatum, Date Einddatum) const {
  // Same lookup, with the arguments reordered to match BepaalSchijf.
  return BepaalSchijf(GeboorteDatum, Einddatum, BelastbaarLoon);
}

}  // namespace tavinor::calc
