#pragma once
// The engine's rounding rules on amounts held as doubles.
//
// A double cannot hold most decimals exactly: 2.675 is stored a hair below
// 2.675. The rules below treat a scaled value within a relative 1e-13 of a
// whole number or of a half as that whole number or half, so that decimal
// ties and whole results come out as they do on paper. The noise of a few
// double operations is far below that margin; a real difference in money
// (a tenth of a thousandth of a cent on ten million euros) is far above it.

namespace tavinor::calc {

// x × 10^n; when the fraction (with the sign of x) is at least one half, the
// integer part + 1, else the integer part; then ÷ 10^n. No scaling for n <= 0.
// Positive halves round up; negative values round toward zero (-2.7 → -2).
double RondAf(int n, double x);

// Ceiling at n decimals: integer part + 1 whenever a fraction remains
// (for negative values the integer part, which is the ceiling).
double RondAfNaarBoven(int n, double x);

// Truncation toward zero at n decimals after rounding x × 10^n with RondAf at
// four decimals, so 1.23999999 gives 1.24 at two decimals.
double RondAfNaarBeneden(int n, double x);

// stap × integer part of (x ÷ stap). Throws std::domain_error when stap is 0.
double AfrondenOpVeelvoud(double stap, double x);

// Whole cents, halves away from zero (2.675 → 2.68, -2.675 → -2.68).
double RoundToCentsHalfAwayFromZero(double x);

}  // namespace tavinor::calc
