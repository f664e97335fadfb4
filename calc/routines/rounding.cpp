#include "calc/routines/rounding.h"

#include <cmath>
#include <stdexcept>

namespace tavinor::calc {
namespace {

// Binary noise allowed around a whole number or a half, relative to the value.
constexpr double kRelativeNoise = 1e-13;

double Noise(double scaled) { return kRelativeNoise * std::fmax(1.0, std::fabs(scaled)); }

double Scale(int n) { return n > 0 ? std::pow(10.0, n) : 1.0; }

// The integer part of a scaled value, where a value a hair below a whole
// number counts as that whole number (toward zero otherwise).
double WholePart(double scaled) {
  const double nearest = std::nearbyint(scaled);
  if (std::fabs(scaled - nearest) <= Noise(scaled)) return nearest;
  return std::trunc(scaled);
}

}  // namespace

double RondAf(int n, double x) {
  const double scale = Scale(n);
  const double scaled = x * scale;
  const double whole = WholePart(scaled);
  const double fraction = scaled - whole;
  const double rounded = fraction >= 0.5 - Noise(scaled) ? whole + 1.0 : whole;
  return rounded / scale;
}

double RondAfNaarBoven(int n, double x) {
  const double scale = Scale(n);
  const double scaled = x * scale;
  const double whole = WholePart(scaled);
  const double fraction = scaled - whole;
  return (fraction > Noise(scaled) ? whole + 1.0 : whole) / scale;
}

double RondAfNaarBeneden(int n, double x) {
  const double scale = Scale(n);
  return std::trunc(RondAf(4, x * scale)) / scale;
}

double AfrondenOpVeelvoud(double stap, double x) {
  if (stap == 0.0) throw std::domain_error("AfrondenOpVeelvoud: stap is 0");
  return stap * WholePart(x / stap);
}

double RoundToCentsHalfAwayFromZero(double x) {
  const double scaled = x * 100.0;
  const double magnitude = std::fabs(scaled);
  const double whole = WholePart(magnitude);
  const double rounded = magnitude - whole >= 0.5 - Noise(magnitude) ? whole + 1.0 : whole;
  if (rounded == 0.0) return 0.0;
  return std::copysign(rounded, x) / 100.0;
}

}  // namespace tavinor::calc
