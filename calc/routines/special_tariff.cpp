/*
 * Works out the special tariff percentage and the final-levy percentages derived from it.
 * BepaalByzTar picks zero below the year's zero threshold or else the bracket percentage;
 * BerekenEindheffingspercentages calls it for the green table and grosses the result up with exact
 * integer arithmetic. Each public routine runs inside GuardedAction, so a failure shows the
 * warning and leaves its outputs as written so far.
 */
#include "calc/routines/special_tariff.h"

#include "calc/routines/brackets.h"
#include "calc/routines/dates.h"
#include "calc/routines/exact_arithmetic.h"
#include "calc/routines/internal_error.h"
#include "calc/routines/yearly_tables.h"

namespace tavinor::calc {
namespace {

constexpr int kOlderAge = 65;

int ZeroThreshold(int jaar, int maand, int tabelkleur, int leeftijd) {
  const tables::ZeroThresholds& set =
      tables::InForce(tables::kZeroThreshold, tables::kZeroThresholdChanges, jaar, maand);
  // Columns run white under 65, white 65 or older, green under 65, green 65 or older; any colour
  // other than white reads the green pair. Example: green at age 70 reads column 3.
  const std::size_t column = (tabelkleur == kWhiteTable ? 0u : 2u) + (leeftijd >= kOlderAge ? 1u : 0u);
  return set[column];
}

// p ÷ (100 − p) × 100 for p = percent × (1 + extra), truncated to one
// decimal after rounding at four more (as RondAfNaarBeneden does).
double GrossedUp(double percent, double extra_factor) {
  // percent in hundredths, (1 + extra) in ten-thousandths: p in 10^-6 percent.
  const int64_t p = ToScaled(percent, 2) * (10000 + ToScaled(extra_factor, 4));
  const Int128 hundred = Int128{100} * 1'000'000;
  // Value × 10 (one decimal), pre-rounded at four decimals.
  const int64_t pre = Divide(Int128{p} * 100 * 10 * 10000, hundred - p, Rounding::kHalfUp);
  return static_cast<double>(Divide(pre, 10000, Rounding::kTowardZero)) / 10.0;
}

}  // namespace

void BepaalByzTar(int tariefgroep, int tabelkleur, int herleiding, bool voorEindheffing, double& pct,
                  bool anoniem, Date geboortedatum, Date einddatum, Currency jaarloon) {
  GuardedAction("BepaalByzTar", [&] {
    const int jaar = JaarVan(einddatum);
    if (anoniem) {
      pct = tables::kAnonymousRate.At(jaar);
      return;
    }
    if (jaar < tables::kFirstYear) return;
    const int maand = MaandVan(einddatum);
    const int leeftijd = BepaalLeeftijd(einddatum, geboortedatum);
    const int threshold = jaar == 2003 && voorEindheffing
                              ? (maand < 7 ? tables::kFinalLevyThreshold2003BeforeJuly
                                           : tables::kFinalLevyThreshold2003FromJuly)
                              : ZeroThreshold(jaar, maand, tabelkleur, leeftijd);
    // Without credits (tariefgroep 0) the threshold never applies.
    if (tariefgroep >= 1 && jaarloon < Currency::FromEuros(threshold)) {
      pct = 0;
      return;
    }
    const int schijf = BracketOf(geboortedatum, einddatum, jaarloon);
    const int vlaggen = voorEindheffing ? kFlagFinalLevyTariff : kFlagPremiumsAboveBracket2;
    pct = static_cast<double>(LbPhBasisPoints(schijf, herleiding, jaar, vlaggen, leeftijd, maand)) /
          100.0;
  });
}

void BerekenEindheffingspercentages(int tariefgroep, int herleiding, double& bruto, double& enkel,
                                    bool anoniem, Currency jaarloon, bool zfw, Date geboortedatum,
                                    Date einddatum) {
  GuardedAction("BerekenEindheffingspercentages", [&] {
    const int jaar = JaarVan(einddatum);
    if (jaar <= 2000) {
      bruto = 0;
      enkel = 0;
      return;
    }
    double p = 0;
    // Conversion codes 4 and up are passed as 0. p starts at 0, so when BepaalByzTar leaves it
    // untouched (in 2001 and 2002, or after its own warning) both outputs become 0.
    BepaalByzTar(tariefgroep, kGreenTable, herleiding < 4 ? herleiding : 0, true, p, anoniem,
                 geboortedatum, einddatum, jaarloon);
    enkel = p;
    bruto = GrossedUp(p, 0);
    if (jaar < 2006 && zfw && BepaalLeeftijd(einddatum, geboortedatum) <= 64 &&
        jaarloon < Currency::FromEuros(tables::kFinalLevyIncomeLimit.At(jaar))) {
      bruto = GrossedUp(p, tables::kFinalLevyExtraFactor.At(jaar));
    }
  });
}

}  // namespace tavinor::calc
