#include "kit/dsp/resample_polyphase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kit/dsp/resample_dot.h"

namespace {

// A state in caller memory, as a component builds it.
class Filter {
 public:
  Filter(int inRate, int outRate, int length) {
    int bytes = 0;
    EXPECT_EQ(KIT_OK, KitResamplePolyphaseGetSize(inRate, outRate, length, &bytes));
    memory_.resize(static_cast<std::size_t>(bytes));
    EXPECT_EQ(KIT_OK, KitResamplePolyphaseInit(inRate, outRate, length, 0.95f, 9.0f, State()));
  }
  KitResamplePolyphaseState* State() { return reinterpret_cast<KitResamplePolyphaseState*>(memory_.data()); }

 private:
  std::vector<unsigned char> memory_;
};

TEST(ResamplePolyphase, RefusesSizesItCannotServe) {
  int bytes = 0;
  const int refused[][3] = {{0, 48000, 64}, {44100, 0, 64}, {44100, 48000, 0}, {-1, 48000, 64}, {1, 2147483647, 64}};
  for (const auto& c : refused) {
    EXPECT_EQ(KIT_ERR_SIZE, KitResamplePolyphaseGetSize(c[0], c[1], c[2], &bytes)) << c[0] << " " << c[1] << " " << c[2];
  }
  EXPECT_EQ(KIT_ERR_NULL, KitResamplePolyphaseGetSize(44100, 48000, 64, nullptr));
  std::vector<unsigned char> memory(1 << 16);
  auto* state = reinterpret_cast<KitResamplePolyphaseState*>(memory.data());
  EXPECT_EQ(KIT_ERR_RANGE, KitResamplePolyphaseInit(44100, 48000, 64, 0.0f, 9.0f, state));
  EXPECT_EQ(KIT_ERR_RANGE, KitResamplePolyphaseInit(44100, 48000, 64, 0.95f, -1.0f, state));
  // A state never initialised is refused by the filtering call.
  const int16_t src[64] = {};
  int16_t dst[64];
  double time = 40;
  int count = -7;
  EXPECT_EQ(KIT_ERR_CONTEXT, KitResamplePolyphase16s(src, 4, dst, 1.0f, &time, &count, state));
  EXPECT_EQ(-7, count);
}

TEST(ResamplePolyphase, SizeCountsOnePhasePerReducedOutputStep) {
  int small = 0;
  int large = 0;
  ASSERT_EQ(KIT_OK, KitResamplePolyphaseGetSize(44100, 48000, 64, &small));  // 160 phases
  ASSERT_EQ(KIT_OK, KitResamplePolyphaseGetSize(44100, 96000, 64, &large));  // 320 phases
  EXPECT_EQ(160 * 64 * 4, large - small);
  ASSERT_EQ(KIT_OK, KitResamplePolyphaseGetSize(44100, 48000, 61, &large));  // rounded up to 64 taps
  EXPECT_EQ(small, large);
}

TEST(ResamplePolyphase, EmptyLengthChangesNothing) {
  Filter filter(44100, 48000, 64);
  const int16_t src[128] = {};
  int16_t dst[4] = {1, 2, 3, 4};
  double time = 33.25;
  int count = 99;
  for (int len : {0, -5}) {
    EXPECT_EQ(KIT_OK, KitResamplePolyphase16s(src, len, dst, 0.98f, &time, &count, filter.State()));
    EXPECT_EQ(33.25, time);
    EXPECT_EQ(99, count);
    EXPECT_EQ(1, dst[0]);
  }
  time = 2.0;  // too close to the start for the filter's left half
  EXPECT_EQ(KIT_ERR_RANGE, KitResamplePolyphase16s(src, 4, dst, 0.98f, &time, &count, filter.State()));
}

// Output instants step by in / out and stop before trunc(time) + len; the
// time keeps the exact phase across calls.
TEST(ResamplePolyphase, TimeAdvancesByTheReducedRatio) {
  struct Case {
    int in, out;
    double time;
    int len, produced;
    double timeAfter;
  };
  const Case cases[] = {
      {44100, 48000, 33.0, 147, 160, 180.0},
      {48000, 44100, 33.0, 160, 147, 193.0},
      {22050, 44100, 33.5, 10, 19, 43.0},
      {48000, 22050, 33.0, 1, 1, 33.0 + 320.0 / 147},
      {1, 1, 33.0, 479, 479, 512.0},
  };
  for (const Case& c : cases) {
    Filter filter(c.in, c.out, 64);
    std::vector<int16_t> src(4096, 100);
    std::vector<int16_t> dst(4096);
    double time = c.time;
    int count = 0;
    ASSERT_EQ(KIT_OK, KitResamplePolyphase16s(src.data(), c.len, dst.data(), 1.0f, &time, &count, filter.State()));
    EXPECT_EQ(c.produced, count) << c.in << "->" << c.out;
    EXPECT_NEAR(c.timeAfter, time, 1e-9) << c.in << "->" << c.out;
    EXPECT_EQ(100, dst[0]);  // unity DC gain of every phase
  }
}

TEST(ResamplePolyphase, GainScalesAndSaturates) {
  Filter filter(48000, 48000, 64);
  std::vector<int16_t> src(200, 30000);
  int16_t dst[8];
  double time = 33;
  int count = 0;
  ASSERT_EQ(KIT_OK, KitResamplePolyphase16s(src.data(), 8, dst, 0.5f, &time, &count, filter.State()));
  EXPECT_EQ(15000, dst[0]);
  time = 33;
  ASSERT_EQ(KIT_OK, KitResamplePolyphase16s(src.data(), 8, dst, 2.0f, &time, &count, filter.State()));
  EXPECT_EQ(32767, dst[0]);
}

TEST(ResampleDotRows, FastPathsMatchTheReference) {
  std::vector<KitDotRow> fast = {DotS16F32Row_SSE2};
  if (KitDetectCpuLevel() == KitCpuLevel::AVX2) fast.push_back(DotS16F32Row_AVX2);
  std::mt19937 random(3);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::uniform_real_distribution<float> tap(-0.2f, 0.2f);
  std::vector<int16_t> samples(1024);
  std::vector<float> taps(1024);
  for (auto& s : samples) s = static_cast<int16_t>(sample(random));
  for (auto& t : taps) t = tap(random);
  for (int count = 4; count <= 1024; count += 4) {
    const float expected = DotS16F32Row_C(samples.data(), taps.data(), count);
    for (KitDotRow row : fast) {
      // Only the order of the additions differs.
      EXPECT_NEAR(expected, row(samples.data(), taps.data(), count), 1e-5 * 32768 * std::sqrt(count)) << count;
    }
  }
}

}  // namespace
