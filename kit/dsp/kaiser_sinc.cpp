#include "kit/dsp/kaiser_sinc.h"

#include <cmath>
#include <numbers>

namespace {

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
  const double quarterSquare = x * x / 4.0;
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; term > sum * 1e-17; ++k) {
    term *= quarterSquare / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double angle = std::numbers::pi * x;
  return std::sin(angle) / angle;
}

// The window over [-halfWidth, halfWidth].
double Kaiser(double distance, double halfWidth, double alpha) {
  const double x = distance / halfWidth;
  if (x < -1.0 || x > 1.0) return 0.0;
  return BesselI0(alpha * std::sqrt(1.0 - x * x)) / BesselI0(alpha);
}

}  // namespace

void KitDesignKaiserSincBank(float* bank, int phases, int taps, double cutoff, double alpha) {
  const int half = taps / 2;
  for (int phase = 0; phase < phases; ++phase) {
    const double offset = static_cast<double>(phase) / phases;
    const auto coefficient = [&](int tap) {
      const double distance = (tap - (half - 1)) - offset;
      return 2.0 * cutoff * Sinc(2.0 * cutoff * distance) * Kaiser(distance, half, alpha);
    };
    double sum = 0.0;
    for (int tap = 0; tap < taps; ++tap) sum += coefficient(tap);
    float* row = bank + static_cast<long>(phase) * taps;
    for (int tap = 0; tap < taps; ++tap) row[tap] = static_cast<float>(coefficient(tap) / sum);
  }
}
