#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "kit/dsp/layer3_rows.h"
#include "tests/kit/dsp/layer3_bound.h"

namespace {

std::vector<float> Noise(int count, std::uint32_t seed, float scale) {
  std::vector<float> v(static_cast<std::size_t>(count));
  for (float& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = scale * (static_cast<float>(seed >> 8) / (1 << 23) - 1);
  }
  return v;
}

// A decoder's inverse as the standards give it, with no scale of its own:
// x(i) = w(i) sum over k of X(k) cos(pi / 72 (2i + 19)(2k + 1)).
void InverseMdct(const float* lines, double* samples) {
  for (int i = 0; i < kLayer3MdctIn; ++i) {
    double sum = 0;
    for (int k = 0; k < kLayer3MdctOut; ++k) sum += lines[k] * std::cos(M_PI / 72 * (2 * i + 19) * (2 * k + 1));
    samples[i] = std::sin(M_PI / 36 * (i + 0.5)) * sum;
  }
}

// Granules of 18 samples a sub-band, each transformed with the one before
// it: the decoder's inverse, overlapped and added, gives every sub-band's
// samples back, the aliasing of each half cancelled by its neighbour's.
TEST(Layer3Rows, TheDecodersInverseGivesTheSamplesBack) {
  constexpr int kGranules = 4;
  const std::vector<float> samples = Noise((kGranules + 1) * kLayer3MdctOut * kLayer3RowBands, 5, 0.5f);
  std::vector<double> rebuilt(samples.size() + kLayer3MdctOut * kLayer3RowBands, 0.0);
  for (int granule = 0; granule < kGranules; ++granule) {
    const float* in = samples.data() + granule * kLayer3MdctOut * kLayer3RowBands;
    float out[kLayer3MdctOut * kLayer3RowBands];
    Layer3Mdct_C(in, out);
    for (int band = 0; band < kLayer3RowBands; ++band) {
      float lines[kLayer3MdctOut];
      for (int k = 0; k < kLayer3MdctOut; ++k) lines[k] = out[k * kLayer3RowBands + band];
      double back[kLayer3MdctIn];
      InverseMdct(lines, back);
      for (int i = 0; i < kLayer3MdctIn; ++i) rebuilt[(granule * kLayer3MdctOut + i) * kLayer3RowBands + band] += back[i];
    }
  }
  // The granules in the middle have both their halves.
  for (std::size_t i = kLayer3MdctOut * kLayer3RowBands; i < kGranules * kLayer3MdctOut * kLayer3RowBands; ++i)
    ASSERT_NEAR(rebuilt[i], samples[i], 1e-5) << i;
}

TEST(Layer3Rows, VectorRowsMatchTheCRows) {
  const std::vector<float> in = Noise(kLayer3MdctIn * kLayer3RowBands, 11, 1.0f);
  // Lines from silence to beyond the quantiser's range, signs mixed.
  std::vector<float> lines = Noise(kLayer3RowLines, 12, 1.0f);
  for (int i = 0; i < kLayer3RowLines; ++i) lines[static_cast<std::size_t>(i)] *= std::exp2(static_cast<float>(i % 40 - 30));
  float mdct[kLayer3MdctOut * kLayer3RowBands];
  float powered[kLayer3RowLines];
  int values[kLayer3RowLines];
  Layer3Mdct_C(in.data(), mdct);
  const float peak = Layer3Power_C(lines.data(), powered);
  Layer3Quantize_C(powered, 1000.0f, 0.4054f, values);
  const struct {
    const char* name;
    Layer3MdctRow mdct;
    Layer3PowerRow power;
    Layer3QuantizeRow quantize;
  } rows[] = {{"SSE2", Layer3Mdct_SSE2, Layer3Power_SSE2, Layer3Quantize_SSE2},
              {"AVX2", Layer3Mdct_AVX2, Layer3Power_AVX2, Layer3Quantize_AVX2}};
  for (const auto& row : rows) {
    if (row.mdct == Layer3Mdct_AVX2 && KitDetectCpuLevel() != KitCpuLevel::AVX2) continue;
    float mdctOut[kLayer3MdctOut * kLayer3RowBands];
    row.mdct(in.data(), mdctOut);
    for (int i = 0; i < kLayer3MdctOut * kLayer3RowBands; ++i) EXPECT_NEAR(mdctOut[i], mdct[i], 1e-6) << row.name << " " << i;
    float poweredOut[kLayer3RowLines];
    EXPECT_EQ(row.power(lines.data(), poweredOut), peak) << row.name;
    for (int i = 0; i < kLayer3RowLines; ++i) EXPECT_EQ(poweredOut[i], powered[i]) << row.name << " " << i;
    int valuesOut[kLayer3RowLines];
    row.quantize(powered, 1000.0f, 0.4054f, valuesOut);
    for (int i = 0; i < kLayer3RowLines; ++i) EXPECT_NEAR(valuesOut[i], values[i], 1) << row.name << " " << i;
  }
}

// At every gain, on the largest line that rounding the product and the sum
// apart keeps within the largest value, and one ulp to either side: the C
// and SSE2 rows give the same values, the largest value up to that line and
// one more past it. The AVX2 row rounds once and, at some gains, gives one
// more on that line itself, so the encoder tests the values, not the lines.
TEST(Layer3Rows, AtTheBoundOnlyTheFusedRowPassesTheLargestValue) {
  const bool avx2 = KitDetectCpuLevel() == KitCpuLevel::AVX2;
  int fusedPast = 0;
  for (int gain = 0; gain < 256; ++gain) {
    const float step = Layer3TestStep(gain);
    const float bound = LargestTwiceRoundedWithinBound(step);
    const float around[3] = {std::nextafter(bound, 0.0f), bound, std::nextafter(bound, INFINITY)};
    float powered[kLayer3RowLines];
    for (int i = 0; i < kLayer3RowLines; ++i) powered[i] = around[i % 3];
    int c[kLayer3RowLines], sse2[kLayer3RowLines], fused[kLayer3RowLines];
    Layer3Quantize_C(powered, step, kLayer3TestRounding, c);
    Layer3Quantize_SSE2(powered, step, kLayer3TestRounding, sse2);
    EXPECT_EQ(c[0], kLayer3MaxValue) << gain;
    EXPECT_EQ(c[1], kLayer3MaxValue) << gain;
    EXPECT_EQ(c[2], kLayer3MaxValue + 1) << gain;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sse2[i], c[i]) << gain << " " << i;
    if (!avx2) continue;
    Layer3Quantize_AVX2(powered, step, kLayer3TestRounding, fused);
    EXPECT_EQ(fused[0], c[0]) << gain;
    EXPECT_EQ(fused[2], c[2]) << gain;
    EXPECT_GE(fused[1], c[1]) << gain;
    fusedPast += fused[1] > kLayer3MaxValue;
  }
  if (avx2) {
    EXPECT_GT(fusedPast, 0);
  }
}

TEST(Layer3Rows, TheSelectedRowsFollowTheLevel) {
  KitSelectKernels(KitCpuLevel::Scalar);
  EXPECT_EQ(KitLayer3Mdct(), Layer3Mdct_C);
  EXPECT_EQ(KitLayer3Power(), Layer3Power_C);
  EXPECT_EQ(KitLayer3Quantize(), Layer3Quantize_C);
  KitSelectKernels(KitCpuLevel::SSE2);
  EXPECT_EQ(KitLayer3Mdct(), Layer3Mdct_SSE2);
  EXPECT_EQ(KitLayer3Quantize(), Layer3Quantize_SSE2);
  KitInitDispatch();
}

}  // namespace
