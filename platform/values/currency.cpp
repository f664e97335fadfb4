/*
 * Implements the Currency operations that need rounding, formatting or parsing. FromDouble, Times
 * and DividedBy each funnel through RoundHalfEven, which throws std::range_error when the scaled
 * value is not finite or falls outside int64. ParseDecimalText reads plain decimals exactly as
 * unsigned ten-thousandths, rounding extra digits half to even itself. Only forms with an exponent
 * go through FromDouble.
 */
#include "platform/values/currency.h"

#include <cfenv>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tavinor {
namespace {

// Ties to even regardless of the caller's rounding mode.
int64_t RoundHalfEven(double scaled) {
  // The bound is 2^63: int64 holds -2^63 but not +2^63. Division by zero arrives here as an
  // infinity or NaN.
  if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18) {
    throw std::range_error("Currency overflow");
  }
  double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  // Scaled 2.5 stays 2 and 3.5 goes to 4; -2.5 floors to -3, whose fmod is -1, so it rises to -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<int64_t>(whole);
}

}  // namespace

Currency Currency::FromDouble(double euros) { return Currency(RoundHalfEven(euros * kScale)); }

Currency Currency::Times(double factor) const {
  // This works on the raw count, so the scale is kept: raw 15000 times 0.5 gives 7500.
  return Currency(RoundHalfEven(static_cast<double>(value_) * factor));
}

Currency Currency::DividedBy(double divisor) const {
  return Currency(RoundHalfEven(static_cast<double>(value_) / divisor));
}

std::string Currency::ToString() const {
  const int64_t magnitude = value_ < 0 ? -value_ : value_;
  char buffer[40];
  // Raw -12345 prints as -1.2345, and raw 5 as 0.0005.
  std::snprintf(buffer, sizeof buffer, "%s%" PRId64 ".%04" PRId64, value_ < 0 ? "-" : "",
                magnitude / kScale, magnitude % kScale);
  return buffer;
}

DecimalTextError ParseDecimalText(std::string_view text, Currency& amount) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The sign is already removed, so a '-' still leading here is a second sign.
  if (text.find_first_of("eE") != std::string_view::npos) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || text.front() == '-' || error != std::errc() || end != text.data() + text.size()) {
      return DecimalTextError::NotANumber;  // a second sign among them
    }
    try {
      const int64_t raw = Currency::FromDouble(number).raw();
      // The sign is applied after rounding, so a negative text rounds to the exact negation of its
      // positive.
      amount = Currency::FromRaw(negative ? -raw : raw);
      return DecimalTextError::None;
    } catch (const std::range_error&) {
      return DecimalTextError::TooLarge;
    }
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // "." and the empty text are NotANumber; "5." reads as 5, and ".25" as 0.25.
  if (whole.empty() && fraction.empty()) return DecimalTextError::NotANumber;
  const auto all_digits = [](std::string_view s) {
    for (char c : s) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  if (!all_digits(whole) || !all_digits(fraction)) return DecimalTextError::NotANumber;
  // At most 922337203685477 whole units fit in ten-thousandths.
  constexpr uint64_t kLimit = 9223372036854775807ull;
  uint64_t raw = 0;
  for (char c : whole) {
    // This guard runs before each digit, so raw*10+9 can never pass kLimit.
    if (raw > (kLimit - 9) / 10) return DecimalTextError::TooLarge;
    raw = raw * 10 + static_cast<uint64_t>(c - '0');
  }
  // 922337203685477 whole units still fit after scaling by 10000; 922337203685478 does not.
  if (raw > kLimit / 10000) return DecimalTextError::TooLarge;
  raw *= 10000;
  uint64_t scale = 1000;
  // For ".25" this adds 2*1000 and 5*100, giving 2500.
  for (size_t i = 0; i < fraction.size() && i < 4; ++i, scale /= 10) {
    raw += static_cast<uint64_t>(fraction[i] - '0') * scale;
  }
  if (fraction.size() > 4) {
    const char first = fraction[4];
    const bool rest_nonzero = fraction.substr(5).find_first_not_of('0') != std::string_view::npos;
    // Rounds half to even on the fifth digit: 1234.56785 keeps the even 12345678, while 1234.56795
    // takes the odd 12345679 up to 12345680.
    if (first > '5' || (first == '5' && (rest_nonzero || raw % 2 == 1))) ++raw;
  }
  // The rounding step above can carry raw past the limit.
  if (raw > kLimit) return DecimalTextError::TooLarge;
  const auto value = static_cast<int64_t>(raw);
  amount = Currency::FromRaw(negative ? -value : value);
  return DecimalTextError::None;
}

}  // namespace tavinor
