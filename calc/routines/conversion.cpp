/*
 * Converts a credit or maximum to a conversion rule by the ratio of the rule's bracket-1 LbPh
 * percentage to a rule-0 reference percentage at age 64 or 65. HerleidRatio and ConvertAmount work
 * in exact hundredths of a percent and ten-thousandths of a euro. HerleidFactor and HerleidBedrag
 * wrap them in Guarded and pass doubles in and out.
 */
#include "calc/routines/conversion.h"

#include <stdexcept>

#include "calc/routines/brackets.h"
#include "calc/routines/exact_arithmetic.h"
#include "calc/routines/internal_error.h"
#include "platform/values/currency.h"

namespace tavinor::calc {
namespace {

// The reference percentage is that of rule 0 for someone just under the
// old-age premium age, or just over it for an older person.
constexpr int kReferenceAge = 64;
constexpr int kReferenceAgeOlder = 65;

// The reference is used as a divisor, so a zero percentage throws here rather than dividing by
// zero further on.
int64_t ReferenceBasisPoints(int jaar, int maand, int vlaggen, bool ouder) {
  const int64_t reference =
      LbPhBasisPoints(1, 0, jaar, vlaggen, ouder ? kReferenceAgeOlder : kReferenceAge, maand);
  if (reference == 0) throw std::domain_error("referentiepercentage is 0");
  return reference;
}

}  // namespace

ConversionRatio HerleidRatio(int jaar, int maand, int herleiding, bool eindheffing, bool ouder,
                             int leeftijd) {
  const int vlaggen = eindheffing ? kFlagFinalLevyTable : 0;
  return ConversionRatio{LbPhBasisPoints(1, herleiding, jaar, vlaggen, leeftijd, maand),
                         ReferenceBasisPoints(jaar, maand, vlaggen, ouder)};
}

int64_t ConvertAmount(int jaar, int maand, int herleiding, bool apartAfronden, int vlaggen,
                      int64_t bedrag, bool ouder, int leeftijd) {
  // For these cases the rule's percentage equals the reference. Rule 0 at an age above 64 without
  // ouder is still converted against the age-64 reference.
  if (herleiding == 0 && (ouder || leeftijd <= kReferenceAge)) return bedrag;
  const int64_t total = LbPhBasisPoints(1, herleiding, jaar, vlaggen, leeftijd, maand);
  const int64_t premium = PremiumBasisPoints(1, herleiding, jaar, vlaggen, leeftijd, maand);
  const int64_t reference = ReferenceBasisPoints(jaar, maand, vlaggen, ouder);
  // ten-thousandths × percentage ÷ percentage → whole euros, rounded up.
  const auto up_to_euros = [&](int64_t rate) {
    return Divide(Int128{bedrag} * rate, Int128{reference} * Currency::kScale, Rounding::kCeiling);
  };
  // Example: parts of 10.2 and 5.3 euros round up separately to 11 + 6 = 17, while their sum of
  // 15.5 rounds up to 16.
  const int64_t euros =
      apartAfronden ? up_to_euros(total - premium) + up_to_euros(premium) : up_to_euros(total);
  // Converts whole euros back to ten-thousandths, so the result always has a zero fraction.
  return euros * Currency::kScale;
}

double HerleidFactor(int jaar, int maand, int herleiding, bool eindheffing, bool ouder,
                     int leeftijd) {
  return Guarded("HerleidFactor", 0.0, [&] {
    const ConversionRatio ratio = HerleidRatio(jaar, maand, herleiding, eindheffing, ouder, leeftijd);
    return static_cast<double>(ratio.numerator) / static_cast<double>(ratio.denominator);
  });
}

double HerleidBedrag(int jaar, int maand, int herleiding, bool apartAfronden, int vlaggen,
                     double bedrag, bool ouder, int leeftijd) {
  return Guarded("HerleidBedrag", 0.0, [&] {
    const int64_t converted = ConvertAmount(jaar, maand, herleiding, apartAfronden, vlaggen,
                                            ToScaled(bedrag, 4), ouder, leeftijd);
    return static_cast<double>(converted) / Currency::kScale;
  });
}

}  // namespace tavinor::calc
