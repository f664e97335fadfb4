/*
 * Computes the yearly general, elderly and young-disabled credits, and the labour credit up to
 * 2008. Each credit starts from table amounts, which are converted to the rule through
 * ConvertAmount or a ConversionRatio. From 2009 the labour credit is taken from JaarRekenobject
 * instead. The public routines run inside Guarded and return euros as doubles.
 */
#include "calc/routines/credits.h"

#include "calc/routines/brackets.h"
#include "calc/routines/conversion.h"
#include "calc/routines/dates.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/labour_credit_steps.h"
#include "calc/routines/yearly_tables.h"
#include "calc/years/year_rules.h"

namespace tavinor::calc {
namespace {

// The year object takes over the labour credit from this year on.
constexpr int kFirstYearOfYearObjectCredit = 2009;

// Whole euros to the ten-thousandths that ConvertAmount expects.
int64_t Euros(int euros) { return int64_t{euros} * Currency::kScale; }

int64_t GeneralCredit(int jaar, int maand, int herleiding, bool speciaal2003, int leeftijd) {
  int amount = tables::InForce(tables::kGeneralCredit, tables::kGeneralCreditChanges, jaar, maand);
  int vlaggen = 0;
  // From April 2003 the final-levy choice replaces the amount and also sets the table flag, so the
  // conversion uses the final-levy reference too.
  if (jaar == 2003 && maand >= 4 && speciaal2003) {
    amount = tables::kGeneralCredit2003FromAprilFinalLevy;
    vlaggen = kFlagFinalLevyTable;
  }
  return ConvertAmount(jaar, maand, herleiding, true, vlaggen, Euros(amount), false, leeftijd);
}

int64_t ElderlyCredit(int jaar, int maand, int leeftijd, bool alleenstaand, int herleiding,
                      Currency jaarloon) {
  // Only ages 65 and up get the elderly credit.
  if (leeftijd <= 64) return 0;
  const int single = alleenstaand ? tables::kSingleElderlyCredit.At(jaar) : 0;
  int amount = 0;
  // Below the limit both credits apply. At or above it, only the single credit remains from 2006
  // (0 when not alleenstaand), and nothing before 2006.
  if (jaarloon < Currency::FromEuros(tables::kElderlyCreditIncomeLimit.At(jaar))) {
    amount = tables::kElderlyCredit.At(jaar) + single;
  } else if (jaar >= 2006) {
    amount = single;
  }
  // ouder is true, so the reference percentage is the one at age 65.
  return ConvertAmount(jaar, maand, herleiding, true, 0, Euros(amount), true, leeftijd);
}

}  // namespace

double LabourCreditUpTo2008(double rekenloon, Date einddatum, Date geboortedatum, int herleiding,
                            bool excl12Pct, bool voorMaxLb) {
  const int jaar = JaarVan(einddatum);
  const int maand = MaandVan(einddatum);
  const int age = BepaalLeeftijd(einddatum, geboortedatum);
  const bool from_april_2003 = jaar == 2003 && maand >= 4;
  const tables::LabourCreditParameters& parameters =
      tables::InForce(tables::kLabourCredit, tables::kLabourCreditChanges, jaar, maand);

  LabourCreditTerms terms = TermsOf(parameters);
  ApplyOlderWorkerRates(terms, parameters, LeeftijdEindVorigJaar(einddatum, geboortedatum), age);
  const bool older_2003 = from_april_2003 && age >= 65;
  // This override comes after ApplyOlderWorkerRates, so for 2003 the fixed maximum wins over the
  // table maximum.
  if (older_2003) {
    terms.max = Euros(maand >= 7 ? tables::kLabourCreditMax2003Aged65FromJuly
                                 : tables::kLabourCreditMax2003Aged65AprilToJune);
  }

  const ConversionRatio ratio = HerleidRatio(jaar, maand, herleiding, voorMaxLb, false, age);
  // With a ratio of one, rates and amounts are left exactly as in the table.
  if (!ratio.IsOne()) {
    const int vlaggen = voorMaxLb ? kFlagFinalLevyTable : 0;
    terms.p1 = ConvertRateUp(terms.p1, ratio);
    terms.p2 = ConvertRateUp(terms.p2, ratio);
    terms.m1 = ConvertAmount(jaar, maand, herleiding, true, vlaggen, terms.m1, false, age);
    // Only the maximum is converted as for an older person, and only when the 2003 age-65 maximum
    // applies.
    terms.max = ConvertAmount(jaar, maand, herleiding, true, vlaggen, terms.max, older_2003, age);
  }
  // The holiday allowance is taken out after conversion, so it works on the converted threshold
  // and rate.
  if (excl12Pct) ExcludeHolidayAllowance(terms);

  const Int128 credit = CreditBeforePhaseOut(terms, ToScaled(rekenloon, 4));
  // The credit is truncated to an integer in credit units before being scaled to euros.
  return static_cast<double>(static_cast<int64_t>(credit)) / kCreditUnitsPerEuro;
}

double BerekenArbeidskorting(double rekenloon, Date einddatum, Date geboortedatum, int herleiding,
                             bool excl12Pct, bool voorMaxLb) {
  return Guarded("BerekenArbeidskorting", 0.0, [&] {
    if (JaarVan(einddatum) >= kFirstYearOfYearObjectCredit) {
      return JaarRekenobject().BerekenArbeidskorting(rekenloon, einddatum, geboortedatum, herleiding,
                                                     excl12Pct, voorMaxLb);
    }
    return LabourCreditUpTo2008(rekenloon, einddatum, geboortedatum, herleiding, excl12Pct,
                                voorMaxLb);
  });
}

double BerekenHeffingskorting(int jaar, int maand, int leeftijd, bool speciaal2003, bool alleenstaand,
                              bool metKortingen, bool wajong, int herleiding, Currency jaarloon) {
  return Guarded("BerekenHeffingskorting", 0.0, [&] {
    // Without credits the routine returns before any table read, so a year without figures does
    // not fail here.
    if (!metKortingen) return 0.0;
    int64_t credit = GeneralCredit(jaar, maand, herleiding, speciaal2003, leeftijd) +
                     ElderlyCredit(jaar, maand, leeftijd, alleenstaand, herleiding, jaarloon);
    // The young-disabled credit is added in full, whatever the rule.
    if (wajong) credit += Euros(tables::kYoungDisabledCredit.At(jaar));
    return static_cast<double>(credit) / Currency::kScale;
  });
}

}  // namespace tavinor::calc
