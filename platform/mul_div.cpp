#include "platform/mul_div.h"

#include <cstdlib>
#include <limits>

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const LONGLONG product = static_cast<LONGLONG>(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const ULONGLONG magnitude = static_cast<ULONGLONG>(std::llabs(product));
  const ULONGLONG divisor = static_cast<ULONGLONG>(std::llabs(static_cast<LONGLONG>(denominator)));
  const ULONGLONG rounded = (magnitude + divisor / 2) / divisor;
  if (rounded > static_cast<ULONGLONG>(std::numeric_limits<int>::max())) return -1;
  const int result = static_cast<int>(rounded);
  return negative ? -result : result;
}
