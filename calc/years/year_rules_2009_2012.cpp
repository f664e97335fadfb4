// Year rules 2009 to 2012: the maximum wage tax by formula, the labour credit
// with its phase-out, and (2011, 2012) the year's own bracket widths.

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "calc/routines/brackets.h"
#include "calc/routines/conversion.h"
#include "calc/routines/dates.h"
#include "calc/routines/exact_arithmetic.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/labour_credit_steps.h"
#include "calc/routines/rounding.h"
#include "calc/routines/yearly_tables.h"
#include "calc/years/year_rule_steps.h"
#include "calc/years/year_rules.h"

namespace tavinor::calc {
namespace year_steps {
namespace {

// The wage at which the labour credit is fully phased out.
constexpr double kHighestWage = 999999;

// Scales a whole-euro amount by Currency::kScale, the same factor that raw() is divided by in
// MaximumByFormula.
int64_t Euros(int64_t euros) { return euros * Currency::kScale; }

}  // namespace

// Computes the wage tax on the bracket limit. For a tariff group above 0 it subtracts the general
// credit, converted by the herleiding ratio. For colour 0 it also subtracts a labour credit: the
// one at kHighestWage once rekenloon reaches the rounded phase-out start, otherwise the one at the
// limit. Both credits come through rules' virtual BerekenArbeidskorting, so the calling class's
// version applies.
double MaximumByFormula(const TJaarRekenobject& rules, bool reduce_limit_3, Date geboortedatum,
                        Date einddatum, int tariefgroep, int tabelkleur, int herleiding,
                        double rekenloon) {
  // As with the records, only conversion rules 1, 7 and 8 have a maximum.
  if (herleiding != 1 && herleiding != 7 && herleiding != 8) return tables::kNoMaximum;
  const int jaar = JaarVan(einddatum);
  const int maand = MaandVan(einddatum);
  const int age = BepaalLeeftijd(einddatum, geboortedatum);

  const ConversionRatio ratio = HerleidRatio(jaar, maand, herleiding, false, false, age);
  // The product is formed in 128 bits before dividing by the denominator. kCeiling rounds the
  // converted credit up to a whole unit.
  const int64_t general_credit = Divide(Int128{ratio.numerator} * tables::kGeneralCredit.At(jaar),
                                        ratio.denominator, Rounding::kCeiling);
  // End of bracket 2.
  const int limit = reduce_limit_3 ? BracketLimit(3, geboortedatum, einddatum)
                                   : tables::kBracketLimit3.At(jaar);
  // Both credits are computed before any branch, so both calls run, and may throw, even when
  // neither is subtracted.
  const double credit_at_limit =
      rules.BerekenArbeidskorting(limit, einddatum, geboortedatum, herleiding, false, false);
  const double credit_at_top =
      rules.BerekenArbeidskorting(kHighestWage, einddatum, geboortedatum, herleiding, false, false);
  // The year's phase-out start s, put on a multiple of the year's table step. Only the comparison
  // with rekenloon uses it.
  const double phase_out_start =
      AfrondenOpVeelvoud(tables::kTableStep.At(jaar), tables::kLabourCredit.At(jaar).s);

  // raw() divided by kScale drops the fractional part, so the wage tax becomes whole euros before
  // the cast to double.
  double maximum = static_cast<double>(
      YearlyWageTax(herleiding, false, geboortedatum, einddatum, Currency::FromEuros(limit)).raw() /
      Currency::kScale);
  if (tariefgroep > 0) {
    maximum -= static_cast<double>(general_credit);
    if (tabelkleur == 0) maximum -= rekenloon >= phase_out_start ? credit_at_top : credit_at_limit;
  }
  return maximum;
}

// Works in scaled integers. Rates are held to kRateDecimals, amounts in Currency units, and the
// credit in units that kCreditUnitsPerEuro turns back into euros, rounded down.
double LabourCreditFrom2009(double rekenloon, Date einddatum, Date geboortedatum, int herleiding,
                            bool excl12pct, bool voor_max_lb) {
  const int jaar = JaarVan(einddatum);
  const int maand = MaandVan(einddatum);
  const int age = BepaalLeeftijd(einddatum, geboortedatum);
  const tables::LabourCreditParameters& parameters = tables::kLabourCredit.At(jaar);

  LabourCreditTerms terms = TermsOf(parameters);
  // Older-worker rates depend on both the age at the end of the previous year and the current age.
  ApplyOlderWorkerRates(terms, parameters, LeeftijdEindVorigJaar(einddatum, geboortedatum), age);
  int64_t phase_out_rate = ToScaled(parameters.r, kRateDecimals);
  int64_t phase_out_max = Euros(parameters.z);

  const ConversionRatio ratio = HerleidRatio(jaar, maand, herleiding, voor_max_lb, false, age);
  // A ratio other than one rescales the terms. Both rates are converted up, and the maximum and
  // phase-out maximum go through ConvertAmount. m1 is recomputed from the converted p1 and g, and
  // the phase-out rate is scaled by the ratio and truncated.
  if (!ratio.IsOne()) {
    // With voor_max_lb the amount conversions use the final-levy table flag.
    const int vlaggen = voor_max_lb ? kFlagFinalLevyTable : 0;
    terms.p1 = ConvertRateUp(terms.p1, ratio);
    terms.p2 = ConvertRateUp(terms.p2, ratio);
    terms.max = ConvertAmount(jaar, maand, herleiding, false, vlaggen, terms.max, false, age);
    // rate (10^-5) × threshold (10^-4) truncated to whole euros.
    terms.m1 = Euros(Divide(Int128{terms.p1} * terms.g, Int128{100'000} * Currency::kScale,
                            Rounding::kTowardZero));
    phase_out_rate =
        Divide(Int128{phase_out_rate} * ratio.numerator, ratio.denominator, Rounding::kTowardZero);
    phase_out_max = ConvertAmount(jaar, maand, herleiding, true, vlaggen, phase_out_max, false, age);
    // This applies only inside the converted branch, and only above 65 exactly, so age 65 is
    // excluded. The phase-out maximum loses one euro and the over-65 rate replaces the converted
    // rate.
    if (age > 65 && herleiding == 0) {
      phase_out_max -= Euros(1);
      phase_out_rate = ToScaled(tables::kLabourCreditPhaseOutRateOver65, kRateDecimals);
    }
  }
  // This runs after conversion, so the holiday allowance is removed from the converted terms.
  if (excl12pct) ExcludeHolidayAllowance(terms);

  // The wage goes to four decimals, the same scale as phase_out_start, so the two compare
  // directly.
  const int64_t wage = ToScaled(rekenloon, 4);
  Int128 credit = CreditBeforePhaseOut(terms, wage);
  const int64_t phase_out_start = Euros(parameters.s);
  // The phase-out is (wage − start) × rate, capped at phase_out_max × 100 000 so both sides are in
  // credit units. Example: rate 0.04 and cap 1000 euros; an excess of 30 000 euros would cost 1200
  // euros, but the cap holds it at 1000. A wage at or below the start loses nothing.
  if (wage > phase_out_start) {
    credit -= std::min(Int128{wage - phase_out_start} * phase_out_rate,
                       Int128{phase_out_max} * 100'000);
  }
  // Rounded down to whole euros.
  return static_cast<double>(Divide(credit, kCreditUnitsPerEuro, Rounding::kFloor));
}

// Finds the year's entry and takes the widths for people born from 1946 or before it. It sums them
// into bracket ends; the first end the wage does not exceed gives the bracket. Example widths 18
// 000, 15 000, 22 000 give ends 18 000, 33 000, 55 000. A wage of 33 000 is then bracket 2, 33
// 000.01 is bracket 3, and anything above 55 000 is bracket 4.
int BracketByWidths(int year, Currency loon, Date geboortedatum) {
  for (const tables::BracketWidths& widths : tables::kBracketWidths) {
    if (widths.year != year) continue;
    const std::array<int, 3>& w =
        GeborenVanaf1946(geboortedatum) ? widths.born_1946_or_later : widths.born_before_1946;
    int64_t end = 0;
    for (int k = 0; k < 3; ++k) {
      end += w[static_cast<std::size_t>(k)];
      if (loon <= Currency::FromEuros(end)) return k + 1;
    }
    return 4;
  }
  // A year without a width entry throws; the Guarded callers below turn that into bracket 1.
  throw std::out_of_range("geen schijfbreedtes voor jaar " + std::to_string(year));
}

}  // namespace year_steps

namespace {

// Shared by the 2009–2012 classes. rules is the calling object, so its own labour credit feeds the
// maximum.
double FormulaMaximum(const TJaarRekenobject& rules, const char* variant, bool reduce_limit_3,
                      Date GeboorteDatum, Date Einddatum, int Tariefgroep, int iTabelkleur,
                      int iHerleiding, double Rekenloon) {
  return Guarded(std::string("MaximumLoonbelasting.") + variant, 0.0, [&] {
    return year_steps::MaximumByFormula(rules, reduce_limit_3, GeboorteDatum, Einddatum, Tariefgroep,
                                        iTabelkleur, iHerleiding, Rekenloon);
  });
}

double LabourCredit(double Rekenloon, Date Einddatum, Date Geboortedatum, int Herleiding,
                    bool Excl12Pct, bool VoorMaxLb) {
  // No year check here. The classes from 2010 test the year first and pass earlier years down.
  return Guarded("BerekenArbeidskorting", 0.0, [&] {
    return year_steps::LabourCreditFrom2009(Rekenloon, Einddatum, Geboortedatum, Herleiding,
                                            Excl12Pct, VoorMaxLb);
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// 2009

double TJaarRekenobject2009Jan::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar,
                                                  bool Exact) const {
  // From 2009 the class computes with 2009's values whatever later Jaar it gets.
  if (Jaar < 2009) return TJaarRekenobject2008Jan::BerekenTijdFactor(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor("2009", 2009, Tabel, Vakantiebonnen, Exact);
}

double TJaarRekenobject2009Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // Before 2009 the record-based chain applies. From 2009 the maximum is by formula, with the
  // year's fixed bracket-3 limit.
  if (year_steps::StartsBefore(Einddatum, 2009, 1)) {
    return TJaarRekenobject2008Jan::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  return FormulaMaximum(*this, "2009_01", false, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                        iHerleiding, Rekenloon);
}

double TJaarRekenobject2009Jan::BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar,
                                                     bool Exact) const {
  if (Jaar < 2009) return TJaarRekenobject2008Jan::BerekenTijdFactor261(Tabel, Vakantiebonnen, Jaar, Exact);
  // 2009 and later years compute with 2009's 261-day values; earlier years go to the 2008 chain.
  return year_steps::ClassTimeFactor261(*this, "2009", Tabel, Vakantiebonnen, Jaar, Exact);
}

// The first labour credit of the year objects: earlier years are an error.
double TJaarRekenobject2009Jan::BerekenArbeidskorting(double Rekenloon, Date Einddatum,
                                                      Date Geboortedatum, int Herleiding,
                                                      bool Excl12Pct, bool VoorMaxLb) const {
  return Guarded("BerekenArbeidskorting", 0.0, [&] {
    const int jaar = JaarVan(Einddatum);
    // This is the bottom of the labour-credit chain: end dates before 2009 throw, and Guarded
    // turns that into 0.
    if (jaar < 2009) {
      char text[100];
      std::snprintf(text, sizeof text,
                    "BerekenArbeidskorting2009, parameter jaar is ongeldig (%d), verwacht >= 2009",
                    jaar);
      throw std::invalid_argument(text);
    }
    return year_steps::LabourCreditFrom2009(Rekenloon, Einddatum, Geboortedatum, Herleiding,
                                            Excl12Pct, VoorMaxLb);
  });
}

// ---------------------------------------------------------------------------
// 2010

double TJaarRekenobject2010Jan::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar,
                                                  bool Exact) const {
  // Years before 2010 go to the 2009 class.
  if (Jaar < 2010) return TJaarRekenobject2009Jan::BerekenTijdFactor(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor("2010", 2010, Tabel, Vakantiebonnen, Exact);
}

double TJaarRekenobject2010Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // From January 2010 the formula maximum is named 2010_01; it still uses the fixed year limit.
  if (year_steps::StartsBefore(Einddatum, 2010, 1)) {
    return TJaarRekenobject2009Jan::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  return FormulaMaximum(*this, "2010_01", false, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                        iHerleiding, Rekenloon);
}

double TJaarRekenobject2010Jan::BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar,
                                                     bool Exact) const {
  // Years before 2010 go down to the 2009 version.
  if (Jaar < 2010) return TJaarRekenobject2009Jan::BerekenTijdFactor261(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor261(*this, "2010", Tabel, Vakantiebonnen, Jaar, Exact);
}

double TJaarRekenobject2010Jan::BerekenArbeidskorting(double Rekenloon, Date Einddatum,
                                                      Date Geboortedatum, int Herleiding,
                                                      bool Excl12Pct, bool VoorMaxLb) const {
  // End-date years before 2010 go to the 2009 version, which rejects years before 2009.
  if (JaarVan(Einddatum) < 2010) {
    return TJaarRekenobject2009Jan::BerekenArbeidskorting(Rekenloon, Einddatum, Geboortedatum,
                                                          Herleiding, Excl12Pct, VoorMaxLb);
  }
  return LabourCredit(Rekenloon, Einddatum, Geboortedatum, Herleiding, Excl12Pct, VoorMaxLb);
}

// ---------------------------------------------------------------------------
// 2011

double TJaarRekenobject2011Jan::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar,
                                                  bool Exact) const {
  // Years before 2011 go to the 2010 class.
  if (Jaar < 2011) return TJaarRekenobject2010Jan::BerekenTijdFactor(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor("2011", 2011, Tabel, Vakantiebonnen, Exact);
}

double TJaarRekenobject2011Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  if (year_steps::StartsBefore(Einddatum, 2011, 1)) {
    return TJaarRekenobject2010Jan::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  // From 2011 reduce_limit_3 is true, so the limit comes from BracketLimit(3, ...) by birth and
  // end date rather than the year table.
  return FormulaMaximum(*this, "2011_01", true, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                        iHerleiding, Rekenloon);
}

double TJaarRekenobject2011Jan::BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar,
                                                     bool Exact) const {
  // Years before 2011 go down to the 2010 version.
  if (Jaar < 2011) return TJaarRekenobject2010Jan::BerekenTijdFactor261(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor261(*this, "2011", Tabel, Vakantiebonnen, Jaar, Exact);
}

double TJaarRekenobject2011Jan::BerekenArbeidskorting(double Rekenloon, Date Einddatum,
                                                      Date Geboortedatum, int Herleiding,
                                                      bool Excl12Pct, bool VoorMaxLb) const {
  // End-date years before 2011 go to the 2010 version; from 2011 LabourCredit applies.
  if (JaarVan(Einddatum) < 2011) {
    return TJaarRekenobject2010Jan::BerekenArbeidskorting(Rekenloon, Einddatum, Geboortedatum,
                                                          Herleiding, Excl12Pct, VoorMaxLb);
  }
  return LabourCredit(Rekenloon, Einddatum, Geboortedatum, Herleiding, Excl12Pct, VoorMaxLb);
}

int TJaarRekenobject2011Jan::Bepaalschijf(Currency BelastbaarLoon, Date GeboorteDatum,
                                          Date Einddatum) const {
  // Before 2011 the previous class's bracket search applies. From 2011 the 2011 width table is
  // used for every later end date, failing to bracket 1.
  if (JaarVan(Einddatum) < 2011) {
    return TJaarRekenobject2010Jan::Bepaalschijf(BelastbaarLoon, GeboorteDatum, Einddatum);
  }
  return Guarded("Bepaalschijf", 1,
                 [&] { return year_steps::BracketByWidths(2011, BelastbaarLoon, GeboorteDatum); });
}

// ---------------------------------------------------------------------------
// 2012

// This class's time factor names itself after 2011, as it always has.
double TJaarRekenobject2012Jan::BerekenTijdFactor(int Tabel, int Vakantiebonnen, int Jaar,
                                                  bool Exact) const {
  // Years before 2012 go down the chain; 2012 and later compute with 2012.
  if (Jaar < 2012) return TJaarRekenobject2011Jan::BerekenTijdFactor(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor("2011", 2012, Tabel, Vakantiebonnen, Exact);
}

double TJaarRekenobject2012Jan::MaximumLoonbelasting(Date GeboorteDatum, Date Einddatum,
                                                     int Tariefgroep, int iTabelkleur,
                                                     int iHerleiding, bool WajongToepassenJn,
                                                     double Rekenloon) const {
  // From January 2012 the formula maximum uses the reduced limit, like 2011, under the name
  // 2012_01.
  if (year_steps::StartsBefore(Einddatum, 2012, 1)) {
    return TJaarRekenobject2011Jan::MaximumLoonbelasting(GeboorteDatum, Einddatum, Tariefgroep,
                                                         iTabelkleur, iHerleiding,
                                                         WajongToepassenJn, Rekenloon);
  }
  return FormulaMaximum(*this, "2012_01", true, GeboorteDatum, Einddatum, Tariefgroep, iTabelkleur,
                        iHerleiding, Rekenloon);
}

double TJaarRekenobject2012Jan::BerekenTijdFactor261(int Tabel, int Vakantiebonnen, int Jaar,
                                                     bool Exact) const {
  // Years before 2012 go to the 2011 version.
  if (Jaar < 2012) return TJaarRekenobject2011Jan::BerekenTijdFactor261(Tabel, Vakantiebonnen, Jaar, Exact);
  return year_steps::ClassTimeFactor261(*this, "2012", Tabel, Vakantiebonnen, Jaar, Exact);
}

double TJaarRekenobject2012Jan::BerekenArbeidskorting(double Rekenloon, Date Einddatum,
                                                      Date Geboortedatum, int Herleiding,
                                                      bool Excl12Pct, bool VoorMaxLb) const {
  // End-date years before 2012 go to the 2011 version.
  if (JaarVan(Einddatum) < 2012) {
    return TJaarRekenobject2011Jan::BerekenArbeidskorting(Rekenloon, Einddatum, Geboortedatum,
                                                          Herleiding, Excl12Pct, VoorMaxLb);
  }
  return LabourCredit(Rekenloon, Einddatum, Geboortedatum, Herleiding, Excl12Pct, VoorMaxLb);
}

int TJaarRekenobject2012Jan::Bepaalschijf(Currency BelastbaarLoon, Date GeboorteDatum,
                                          Date Einddatum) const {
  // Before 2012 the 2011 class decides; from 2012 the 2012 widths apply.
  if (JaarVan(Einddatum) < 2012) {
    return TJaarRekenobject2011Jan::Bepaalschijf(BelastbaarLoon, GeboorteDatum, Einddatum);
  }
  return Guarded("Bepaalschijf", 1,
                 [&] { return year_steps::BracketByWidths(2012, BelastbaarLoon, GeboorteDatum); });
}

}  // namespace tavinor::calc
