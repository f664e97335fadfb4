#pragma once
// Exact decimal arithmetic for the engine's truncations and roundings.
//
// The engine's figures are decimals: amounts in ten-thousandths (Currency),
// percentages in hundredths of a percent, rates with five decimals, time
// factors with three. A truncation "to whole cents" of a product of such
// figures is done on integers here, so that a result that is exactly a whole
// cent is never cut to the cent below by binary rounding noise.

#include <cstdint>

namespace tavinor::calc {

__extension__ typedef __int128 Int128;

// The nearest integer to value × 10^decimals. Throws std::range_error when
// the value is not finite or the result does not fit comfortably in 64 bits.
int64_t ToScaled(double value, int decimals);

// 10^exponent for 0 <= exponent <= 18.
int64_t PowerOfTen(int exponent);

enum class Rounding {
  kFloor,          // toward minus infinity
  kCeiling,        // toward plus infinity
  kTowardZero,     // truncation
  kHalfUp,         // half up for positive values, truncation for negative ones (RondAf)
  kHalfAwayFromZero,
  kHalfEven,       // as the automation Currency arithmetic converts
};

// numerator ÷ denominator rounded to an integer. Throws std::domain_error on
// a zero denominator and std::range_error when the result leaves 64 bits.
int64_t Divide(Int128 numerator, Int128 denominator, Rounding rounding);

// value (with from_decimals decimals) expressed with to_decimals decimals.
int64_t Rescale(int64_t value, int from_decimals, int to_decimals, Rounding rounding);

}  // namespace tavinor::calc
