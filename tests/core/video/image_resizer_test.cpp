#include "core/video/image_resizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "support/component_ref.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

struct Picture {
  int channels;
  int width;
  int height;
  Pixels bytes;
};

Picture Uniform(int channels, int width, int height, std::uint8_t value) {
  return {channels, width, height, Pixels(static_cast<std::size_t>(channels) * width * height, value)};
}

Picture Random(int channels, int width, int height, unsigned seed) {
  Picture picture = Uniform(channels, width, height, 0);
  std::mt19937 generator(seed);
  for (auto& byte : picture.bytes) byte = static_cast<std::uint8_t>(generator());
  return picture;
}

// A one-row picture, or one column when `vertical`.
Picture Line(const Pixels& values, bool vertical) {
  const int length = static_cast<int>(values.size());
  return {1, vertical ? 1 : length, vertical ? length : 1, values};
}

class ImageResizerTest : public ::testing::Test {
 protected:
  HRESULT Init(const Picture& src, int dstWidth, int dstHeight, int interpolation) {
    return resizer_->Init(src.channels, src.width, src.height, dstWidth, dstHeight, interpolation);
  }

  // Resizes with the current Init into a picture of the given size.
  Picture Run(const Picture& src, int dstWidth, int dstHeight) {
    Picture dst = Uniform(src.channels, dstWidth, dstHeight, 0);
    EXPECT_EQ(resizer_->Resize(src.bytes.data(), src.channels * src.width, dst.bytes.data(),
                               dst.channels * dst.width),
              S_OK);
    return dst;
  }

  Picture Scale(const Picture& src, int dstWidth, int dstHeight, int interpolation) {
    EXPECT_EQ(Init(src, dstWidth, dstHeight, interpolation), S_OK);
    return Run(src, dstWidth, dstHeight);
  }

  ComponentRef<IImageResizer> resizer_ = MakeComponent<IImageResizer>(CreateImageResizer);
};

constexpr int kAllInterpolations[] = {IMAGE_RESIZE_NEAREST, IMAGE_RESIZE_LINEAR, IMAGE_RESIZE_CUBIC,
                                      IMAGE_RESIZE_SUPER, IMAGE_RESIZE_LANCZOS};
constexpr int kAllChannels[] = {1, 3, 4};

TEST_F(ImageResizerTest, SameSizeCopiesForEveryInterpolationButTheSmoothingBSpline) {
  for (const int interpolation :
       {IMAGE_RESIZE_NEAREST, IMAGE_RESIZE_LINEAR, IMAGE_RESIZE_SUPER, IMAGE_RESIZE_LANCZOS}) {
    for (const int channels : kAllChannels) {
      const Picture src = Random(channels, 7, 5, 11);
      EXPECT_EQ(Scale(src, 7, 5, interpolation).bytes, src.bytes)
          << "interpolation " << interpolation << ", channels " << channels;
    }
  }
}

TEST_F(ImageResizerTest, UniformPictureStaysUniformAtAnySize) {
  struct Sizes {
    int srcWidth, srcHeight, dstWidth, dstHeight;
  };
  // Up, down, mixed, sources smaller than a filter's taps, one pixel.
  const Sizes cases[] = {{8, 8, 4, 4}, {5, 3, 17, 11}, {9, 2, 4, 7}, {1, 1, 6, 5}, {2, 3, 1, 1}, {31, 17, 3, 2}};
  for (const Sizes& sizes : cases) {
    for (const int interpolation : kAllInterpolations) {
      const bool enlarges = sizes.dstWidth > sizes.srcWidth || sizes.dstHeight > sizes.srcHeight;
      if (interpolation == IMAGE_RESIZE_SUPER && enlarges) continue;
      for (const int channels : kAllChannels) {
        const Picture src = Uniform(channels, sizes.srcWidth, sizes.srcHeight, 201);
        const Picture want = Uniform(channels, sizes.dstWidth, sizes.dstHeight, 201);
        EXPECT_EQ(Scale(src, sizes.dstWidth, sizes.dstHeight, interpolation).bytes, want.bytes)
            << sizes.srcWidth << "x" << sizes.srcHeight << " to " << sizes.dstWidth << "x" << sizes.dstHeight
            << ", interpolation " << interpolation << ", channels " << channels;
      }
    }
  }
}

// Hand-computed rows; each runs along a row and down a column, so both
// passes are checked. Centres map as (d + 0.5) * src / dst - 0.5 and values
// round half up.
TEST_F(ImageResizerTest, LinesGiveTheirHandComputedValues) {
  struct Case {
    const char* what;
    int interpolation;
    Pixels src;
    Pixels want;
  };
  const Case cases[] = {
      {"nearest doubles each pixel", IMAGE_RESIZE_NEAREST, {0, 255}, {0, 0, 255, 255}},
      {"nearest halves to the pixel under each centre", IMAGE_RESIZE_NEAREST, {10, 20, 30, 40}, {20, 40}},
      // 63.75 and 191.25; the edge taps repeat the edge pixels.
      {"linear step edge", IMAGE_RESIZE_LINEAR, {0, 255}, {0, 64, 191, 255}},
      {"linear halving averages pairs", IMAGE_RESIZE_LINEAR, {10, 20, 30, 41}, {15, 36}},
      // Weights 1/6, 4/6, 1/6 at whole positions: 42.5 and 170.
      {"cubic B-spline blurs an impulse", IMAGE_RESIZE_CUBIC, {0, 0, 255, 0, 0}, {0, 43, 170, 43, 0}},
      {"super-sampling 2:1 box average", IMAGE_RESIZE_SUPER, {10, 21, 30, 30, 0, 1}, {16, 30, 1}},
      // Boxes of 1.5 pixels: (30 + 45) / 1.5 and (45 + 150) / 1.5.
      {"super-sampling 3:2 partial pixels", IMAGE_RESIZE_SUPER, {30, 90, 150}, {50, 130}},
      {"Lanczos at whole positions copies", IMAGE_RESIZE_LANCZOS, {0, 9, 255, 3}, {0, 9, 255, 3}},
  };
  for (const Case& c : cases) {
    for (const bool vertical : {false, true}) {
      const Picture src = Line(c.src, vertical);
      const int length = static_cast<int>(c.want.size());
      const Picture got = Scale(src, vertical ? 1 : length, vertical ? length : 1, c.interpolation);
      EXPECT_EQ(got.bytes, c.want) << c.what << (vertical ? " (column)" : " (row)");
    }
  }
}

// Lanczos rings around a step: the undershoot and overshoot must saturate,
// never wrap, and the two sides mirror each other.
TEST_F(ImageResizerTest, LanczosStepEdgeSaturatesAndStaysSymmetric) {
  const Picture src = Line({0, 0, 0, 0, 255, 255, 255, 255}, false);
  const Picture got = Scale(src, 16, 1, IMAGE_RESIZE_LANCZOS);
  EXPECT_EQ(got.bytes.front(), 0);
  EXPECT_EQ(got.bytes.back(), 255);
  for (int i = 0; i < 8; ++i) {
    const int sum = got.bytes[i] + got.bytes[15 - i];
    EXPECT_NEAR(sum, 255, 1) << "pixel " << i;
  }
  EXPECT_LT(got.bytes[6], got.bytes[7]);
  EXPECT_LT(got.bytes[7], got.bytes[8]);
}

TEST_F(ImageResizerTest, SuperSamplingHalvesToTheRoundedBoxAverage) {
  for (const int channels : kAllChannels) {
    const Picture src = Random(channels, 8, 8, 5);
    const Picture got = Scale(src, 4, 4, IMAGE_RESIZE_SUPER);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        for (int c = 0; c < channels; ++c) {
          const auto at = [&](int sx, int sy) { return src.bytes[(sy * 8 + sx) * channels + c]; };
          const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
          EXPECT_EQ(got.bytes[(y * 4 + x) * channels + c], (sum + 2) / 4) << x << "," << y << " channel " << c;
        }
      }
    }
  }
}

// Interleaved channels are filtered independently: an n-channel resize
// equals n one-channel resizes.
TEST_F(ImageResizerTest, ChannelsDoNotMix) {
  for (const int interpolation : kAllInterpolations) {
    for (const int channels : {3, 4}) {
      const Picture src = Random(channels, 9, 6, 3);
      const Picture got = Scale(src, 5, 4, interpolation);
      for (int c = 0; c < channels; ++c) {
        Picture plane = Uniform(1, 9, 6, 0);
        for (std::size_t i = 0; i < plane.bytes.size(); ++i) plane.bytes[i] = src.bytes[i * channels + c];
        const Picture planeGot = Scale(plane, 5, 4, interpolation);
        for (std::size_t i = 0; i < planeGot.bytes.size(); ++i) {
          ASSERT_EQ(got.bytes[i * channels + c], planeGot.bytes[i])
              << "interpolation " << interpolation << ", channels " << channels << ", channel " << c;
        }
      }
    }
  }
}

TEST_F(ImageResizerTest, RowStepsBeyondTheRowAreHonoured) {
  const Picture src = Random(3, 6, 4, 9);
  const Picture want = Scale(src, 3, 5, IMAGE_RESIZE_LINEAR);
  const int srcStep = 6 * 3 + 5;
  const int dstStep = 3 * 3 + 7;
  Pixels paddedSrc(static_cast<std::size_t>(srcStep) * 4, 0xEE);
  for (int y = 0; y < 4; ++y) std::copy_n(&src.bytes[y * 18], 18, &paddedSrc[y * srcStep]);
  Pixels paddedDst(static_cast<std::size_t>(dstStep) * 5, 0xAB);
  ASSERT_EQ(resizer_->Resize(paddedSrc.data(), srcStep, paddedDst.data(), dstStep), S_OK);
  for (int y = 0; y < 5; ++y) {
    EXPECT_TRUE(std::equal(&want.bytes[y * 9], &want.bytes[y * 9 + 9], &paddedDst[y * dstStep])) << "row " << y;
    EXPECT_EQ(paddedDst[y * dstStep + 9], 0xAB) << "padding of row " << y;
  }
}

TEST_F(ImageResizerTest, UnsupportedChannelCountIsRefusedAndKeepsTheEarlierState) {
  const Picture src = Line({0, 255}, false);
  ASSERT_EQ(Init(src, 4, 1, IMAGE_RESIZE_LINEAR), S_OK);
  for (const int channels : {0, 2, 5, -1}) {
    EXPECT_EQ(resizer_->Init(channels, 2, 1, 4, 1, IMAGE_RESIZE_NEAREST), E_INVALIDARG) << channels;
  }
  EXPECT_EQ(Run(src, 4, 1).bytes, (Pixels{0, 64, 191, 255}));
}

TEST_F(ImageResizerTest, UnknownInterpolationCodeKeepsThePreviousOne) {
  const Picture src = Line({0, 0, 0, 255, 255, 255}, false);
  const Picture nearest = Scale(src, 11, 1, IMAGE_RESIZE_NEAREST);
  const Picture lanczos = Scale(src, 11, 1, IMAGE_RESIZE_LANCZOS);
  ASSERT_NE(nearest.bytes, lanczos.bytes);
  for (const int code : {0, 6}) {
    EXPECT_EQ(Scale(src, 11, 1, code).bytes, lanczos.bytes) << "after Lanczos, code " << code;
    auto fresh = MakeComponent<IImageResizer>(CreateImageResizer);
    ASSERT_EQ(fresh->Init(1, 6, 1, 11, 1, code), S_OK);
    Pixels got(11);
    ASSERT_EQ(fresh->Resize(src.bytes.data(), 6, got.data(), 11), S_OK);
    EXPECT_EQ(got, nearest.bytes) << "new resizer, code " << code;
  }
}

TEST_F(ImageResizerTest, SizesThePrimitiveRefusesFailInitAndLeaveNothingToResizeWith) {
  struct Case {
    const char* what;
    int srcWidth, srcHeight, dstWidth, dstHeight, interpolation;
  };
  const Case cases[] = {
      {"zero destination width", 4, 4, 0, 4, IMAGE_RESIZE_LINEAR},
      {"zero source height", 4, 0, 4, 4, IMAGE_RESIZE_NEAREST},
      {"negative destination height", 4, 4, 4, -2, IMAGE_RESIZE_LANCZOS},
      {"super-sampling that would enlarge", 4, 4, 5, 4, IMAGE_RESIZE_SUPER},
  };
  const Picture src = Uniform(4, 4, 4, 7);
  for (const Case& c : cases) {
    ASSERT_EQ(Init(src, 2, 2, IMAGE_RESIZE_LINEAR), S_OK);
    EXPECT_EQ(resizer_->Init(4, c.srcWidth, c.srcHeight, c.dstWidth, c.dstHeight, c.interpolation), E_FAIL)
        << c.what;
    Pixels dst(64, 0x5A);
    EXPECT_EQ(resizer_->Resize(src.bytes.data(), 16, dst.data(), 16), E_FAIL) << c.what;
    EXPECT_EQ(dst, Pixels(64, 0x5A)) << c.what;
  }
}

TEST_F(ImageResizerTest, ResizeBeforeInitOrAfterResetFailsAndLeavesTheDestination) {
  const Picture src = Uniform(1, 4, 4, 9);
  Pixels dst(16, 0x33);
  EXPECT_EQ(resizer_->Resize(src.bytes.data(), 4, dst.data(), 4), E_FAIL);
  ASSERT_EQ(Init(src, 4, 4, IMAGE_RESIZE_NEAREST), S_OK);
  EXPECT_EQ(resizer_->Reset(), S_OK);
  EXPECT_EQ(resizer_->Resize(src.bytes.data(), 4, dst.data(), 4), E_FAIL);
  EXPECT_EQ(dst, Pixels(16, 0x33));
}

TEST_F(ImageResizerTest, ResizeRefusesNullPicturesAndStepsShorterThanARow) {
  const Picture src = Uniform(3, 4, 2, 9);
  ASSERT_EQ(Init(src, 2, 2, IMAGE_RESIZE_LINEAR), S_OK);
  Pixels dst(12);
  EXPECT_EQ(resizer_->Resize(nullptr, 12, dst.data(), 6), E_FAIL);
  EXPECT_EQ(resizer_->Resize(src.bytes.data(), 12, nullptr, 6), E_FAIL);
  EXPECT_EQ(resizer_->Resize(src.bytes.data(), 11, dst.data(), 6), E_FAIL);
  EXPECT_EQ(resizer_->Resize(src.bytes.data(), 12, dst.data(), 5), E_FAIL);
  EXPECT_EQ(resizer_->Resize(src.bytes.data(), -12, dst.data(), 6), E_FAIL);
}

TEST_F(ImageResizerTest, SecondInitReplacesTheFirst) {
  const Picture small = Uniform(1, 2, 2, 40);
  const Picture large = Uniform(4, 16, 12, 90);
  ASSERT_EQ(Init(small, 3, 3, IMAGE_RESIZE_CUBIC), S_OK);
  EXPECT_EQ(Scale(large, 20, 24, IMAGE_RESIZE_LANCZOS).bytes, Uniform(4, 20, 24, 90).bytes);
}

}  // namespace
