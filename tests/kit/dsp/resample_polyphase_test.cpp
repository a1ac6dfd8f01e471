#include "kit/dsp/resample_polyphase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "kit/dsp/kaiser_sinc.h"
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
  std::vector<KitDotRows> fast = {DotF32Rows_SSE2};
  if (KitDetectCpuLevel() == KitCpuLevel::AVX2) fast.push_back(DotF32Rows_AVX2);
  std::mt19937 random(3);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::uniform_real_distribution<float> tap(-0.2f, 0.2f);
  // Each row its own stretch; the last row ends at the end of the memory,
  // so a read past `count` shows under the address sanitizer.
  constexpr int kMost = 1024;
  std::vector<float> samples(kMost * kKitDotBatch);
  std::vector<float> taps(kMost * kKitDotBatch);
  for (auto& s : samples) s = static_cast<float>(sample(random));
  for (auto& t : taps) t = tap(random);
  for (int count = 4; count <= kMost; count += 4) {
    KitDotBatch batch;
    for (int k = 0; k < kKitDotBatch; ++k) {
      const std::size_t start = samples.size() - static_cast<std::size_t>(kKitDotBatch - k) * kMost +
                                static_cast<std::size_t>(kMost - count);
      batch.samples[k] = samples.data() + start;
      batch.taps[k] = taps.data() + start;
    }
    float expected[kKitDotBatch];
    DotF32Rows_C(batch, count, expected);
    for (KitDotRows rows : fast) {
      float sums[kKitDotBatch];
      rows(batch, count, sums);
      for (int k = 0; k < kKitDotBatch; ++k) {
        // Only the order of the additions differs.
        EXPECT_NEAR(expected[k], sums[k], 1e-5 * 32768 * std::sqrt(count)) << count << " row " << k;
      }
    }
  }
}

// Each output computed on its own from the 16-bit samples and the designed
// bank, in the C row's order of additions.
std::vector<int16_t> DirectOutputs(const std::vector<int16_t>& src, int inRate, int outRate, int length, float gain,
                                   long long firstSample, long long endSample) {
  const int divisor = std::gcd(inRate, outRate);
  const int phases = outRate / divisor;
  const int step = inRate / divisor;
  const int taps = KitResampleTaps(length);
  std::vector<float> bank(static_cast<std::size_t>(phases) * taps);
  KitDesignKaiserSincBank(bank.data(), phases, taps, 0.5 * 0.95f * std::min(1.0, static_cast<double>(outRate) / inRate),
                          9.0);
  std::vector<int16_t> outputs;
  for (long long position = firstSample * phases; position / phases < endSample; position += step) {
    const long long anchor = position / phases;
    const float* row = bank.data() + (position % phases) * taps;
    float sum = 0.0f;
    for (int i = 0; i < taps; ++i) sum += static_cast<float>(src[anchor - taps / 2 + 1 + i]) * row[i];
    outputs.push_back(static_cast<int16_t>(std::clamp(std::nearbyint(sum * gain), -32768.0f, 32767.0f)));
  }
  return outputs;
}

// One long call crosses several of the filter's conversion windows; the
// scalar path matches the direct computation exactly, the vector paths to
// within the rounding of a differently ordered sum.
TEST(ResamplePolyphase, LongCallsMatchTheDirectFilter) {
  struct Case {
    int in, out, length, len;
  };
  const Case cases[] = {{44100, 48000, 64, 5000}, {48000, 22050, 61, 3333}, {8000, 48000, 128, 2100}};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  for (const Case& c : cases) {
    std::vector<int16_t> src(static_cast<std::size_t>(c.len) + 200);
    for (auto& s : src) s = static_cast<int16_t>(sample(random));
    const std::vector<int16_t> expected = DirectOutputs(src, c.in, c.out, c.length, 0.98f, 70, 70 + c.len);
    for (KitCpuLevel level : {KitCpuLevel::Scalar, KitCpuLevel::SSE2, KitCpuLevel::AVX2}) {
      KitSelectKernels(level);
      Filter filter(c.in, c.out, c.length);
      std::vector<int16_t> dst(expected.size() + 8);
      double time = 70;
      int count = 0;
      ASSERT_EQ(KIT_OK, KitResamplePolyphase16s(src.data(), c.len, dst.data(), 0.98f, &time, &count, filter.State()));
      ASSERT_EQ(static_cast<int>(expected.size()), count) << c.in << "->" << c.out;
      const int tolerance = level == KitCpuLevel::Scalar ? 0 : 1;
      for (int k = 0; k < count; ++k) {
        ASSERT_NEAR(expected[k], dst[k], tolerance) << c.in << "->" << c.out << " output " << k;
      }
    }
    KitInitDispatch();
  }
}

}  // namespace
