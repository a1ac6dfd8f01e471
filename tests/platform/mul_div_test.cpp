#include "platform/mul_div.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(MulDivTest, RoundsToNearestThroughA64BitProduct) {
  const struct {
    int number, numerator, denominator, result;
  } cases[] = {
      {176400, 200, 1000, 35280}, {176400, 20, 1000, 3528}, {5, 1, 2, 3},  {-5, 1, 2, -3}, {5, -1, 2, -3},
      {5, 1, -2, -3},             {4, 1, 3, 1},             {-4, 1, 3, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {7, 3, 0, -1},                // no denominator
      {INT_MAX, 2, 1, -1},          // the result does not fit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

}  // namespace
