#pragma once
// Currency: a fixed-point amount with four decimals, held as a signed 64-bit
// count of ten-thousandths of a euro (the automation type CY carries the same
// integer). Addition and subtraction are exact; conversion from a double
// rounds to the nearest ten-thousandth, ties to even.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavinor {

class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;

  static constexpr Currency FromRaw(int64_t ten_thousandths) { return Currency(ten_thousandths); }
  static constexpr Currency FromEuros(int64_t euros) { return Currency(euros * kScale); }
  // Nearest ten-thousandth, ties to even. Throws std::range_error when the
  // value does not fit (not finite or beyond the 64-bit range).
  static Currency FromDouble(double euros);

  constexpr int64_t raw() const { return value_; }
  double ToDouble() const { return static_cast<double>(value_) / kScale; }

  // Whole euros, truncated toward zero.
  constexpr Currency TruncatedToEuros() const { return Currency(value_ / kScale * kScale); }
  // Whole cents, truncated toward zero.
  constexpr Currency TruncatedToCents() const { return Currency(value_ / 100 * 100); }

  constexpr Currency operator+(Currency o) const { return Currency(value_ + o.value_); }
  constexpr Currency operator-(Currency o) const { return Currency(value_ - o.value_); }
  constexpr Currency operator-() const { return Currency(-value_); }
  constexpr Currency& operator+=(Currency o) { value_ += o.value_; return *this; }
  constexpr Currency& operator-=(Currency o) { value_ -= o.value_; return *this; }
  constexpr Currency operator*(int64_t factor) const { return Currency(value_ * factor); }

  // Product or quotient with a double, converted back with ties to even, as
  // the automation Currency arithmetic does.
  Currency Times(double factor) const;
  Currency DividedBy(double divisor) const;

  constexpr auto operator<=>(const Currency&) const = default;

  // "1234.5600" style, classic locale, four decimals.
  std::string ToString() const;

 private:
  constexpr explicit Currency(int64_t raw) : value_(raw) {}
  int64_t value_ = 0;
};

enum class DecimalTextError { None, NotANumber, TooLarge };

// Reads a decimal text in the classic locale ("1234.56", "-0.5", "+12",
// ".25", "1.5e3") as an amount: exact ten-thousandths, further digits rounded
// half to even ("1234.56785" gives 1234.5678); a text with an exponent goes
// through a double. No blanks around it. Sets amount only on success.
DecimalTextError ParseDecimalText(std::string_view text, Currency& amount);

}  // namespace tavinor
