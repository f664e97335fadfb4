/*
 * Rounds and rescales fixed-point decimals on integers. ToScaled turns a double into a scaled
 * integer, Divide does the one rounded division that every step ends in, and Rescale moves a value
 * between decimal counts through Divide. Products are 128-bit, so a 64-bit figure times a scale
 * cannot overflow before the final range check.
 */
#include "calc/routines/exact_arithmetic.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tavinor::calc {

int64_t PowerOfTen(int exponent) {
  // 18 is the largest exponent whose power still fits in int64_t.
  if (exponent < 0 || exponent > 18) throw std::range_error("power of ten out of range");
  int64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= 10;
  return result;
}

int64_t ToScaled(double value, int decimals) {
  const double scaled = value * static_cast<double>(PowerOfTen(decimals));
  // 2^53: beyond it a double no longer holds every integer.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9007199254740992.0) {
    throw std::range_error("value out of range for exact arithmetic");
  }
  return std::llround(scaled);
}

int64_t Divide(Int128 numerator, Int128 denominator, Rounding rounding) {
  if (denominator == 0) throw std::domain_error("division by zero");
  // With a positive denominator the numerator's sign is the result's sign, which the rounding
  // cases below rely on.
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  Int128 quotient = numerator / denominator;  // toward zero
  const Int128 remainder = numerator % denominator;
  if (remainder != 0) {
    const bool negative = numerator < 0;
    const Int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    switch (rounding) {
      case Rounding::kFloor:
        if (negative) --quotient;
        break;
      case Rounding::kCeiling:
        if (!negative) ++quotient;
        break;
      case Rounding::kTowardZero:
        break;
      case Rounding::kHalfUp:
        if (!negative && twice >= denominator) ++quotient;
        break;
      case Rounding::kHalfAwayFromZero:
        if (twice >= denominator) quotient += negative ? -1 : 1;
        break;
      case Rounding::kHalfEven:
        // Example: −7 ÷ 2 gives −3 remainder −1; twice 1 equals the denominator and −3 is odd, so
        // the result is −4.
        if (twice > denominator || (twice == denominator && quotient % 2 != 0)) {
          quotient += negative ? -1 : 1;
        }
        break;
    }
  }
  if (quotient > std::numeric_limits<int64_t>::max() ||
      quotient < std::numeric_limits<int64_t>::min()) {
    throw std::range_error("result out of range for exact arithmetic");
  }
  return static_cast<int64_t>(quotient);
}

int64_t Rescale(int64_t value, int from_decimals, int to_decimals, Rounding rounding) {
  if (to_decimals >= from_decimals) {
    return Divide(Int128{value} * PowerOfTen(to_decimals - from_decimals), 1, rounding);
  }
  // Example: 12345 from four to two decimals with kHalfUp divides by 100, giving 123 remainder 45,
  // below half, so 123.
  return Divide(value, PowerOfTen(from_decimals - to_decimals), rounding);
}

}  // namespace tavinor::calc
