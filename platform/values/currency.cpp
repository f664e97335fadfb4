#include "platform/values/currency.h"

#include <cfenv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tavinor {
namespace {

// Ties to even regardless of the caller's rounding mode.
int64_t RoundHalfEven(double scaled) {
  if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18) {
    throw std::range_error("Currency overflow");
  }
  double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<int64_t>(whole);
}

}  // namespace

Currency Currency::FromDouble(double euros) { return Currency(RoundHalfEven(euros * kScale)); }

Currency Currency::Times(double factor) const {
  return Currency(RoundHalfEven(static_cast<double>(value_) * factor));
}

Currency Currency::DividedBy(double divisor) const {
  return Currency(RoundHalfEven(static_cast<double>(value_) / divisor));
}

std::string Currency::ToString() const {
  const int64_t magnitude = value_ < 0 ? -value_ : value_;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%s%" PRId64 ".%04" PRId64, value_ < 0 ? "-" : "",
                magnitude / kScale, magnitude % kScale);
  return buffer;
}

}  // namespace tavinor
