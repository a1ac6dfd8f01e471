#include "picture_fit.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  int pictureWidth, pictureHeight, windowWidth, windowHeight;
  FitRect expected;
};

TEST(PictureFit, KeepsTheAspectRatioWithBarsAround) {
  const Case cases[] = {
      {320, 240, 320, 240, {0, 0, 320, 240}},    // same size
      {320, 240, 640, 480, {0, 0, 640, 480}},    // same shape
      {320, 240, 800, 480, {80, 0, 640, 480}},   // wider window: bars left and right
      {320, 240, 640, 800, {0, 160, 640, 480}},  // taller window: bars above and below
      {64, 48, 101, 50, {17, 0, 67, 50}},        // rounded to the nearest pixel, centred
      {320, 240, 0, 480, {0, 0, 0, 0}},          // minimised window
      {0, 0, 640, 480, {0, 0, 0, 0}},            // no picture
  };
  for (const Case& c : cases) {
    const FitRect fit = FitPicture(c.pictureWidth, c.pictureHeight, c.windowWidth, c.windowHeight);
    EXPECT_EQ(fit.x, c.expected.x) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(fit.y, c.expected.y) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(fit.width, c.expected.width) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(fit.height, c.expected.height) << c.windowWidth << "x" << c.windowHeight;
  }
}

}  // namespace
