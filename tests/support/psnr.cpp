#include "support/psnr.h"

#include <cmath>
#include <limits>

double PsnrFromSquaredErrors(double squaredErrors, std::size_t count, int peak) {
  if (squaredErrors == 0) return std::numeric_limits<double>::infinity();
  const double meanSquaredError = squaredErrors / static_cast<double>(count);
  return 10 * std::log10(static_cast<double>(peak) * peak / meanSquaredError);
}
