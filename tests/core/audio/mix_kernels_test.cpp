#include "core/audio/mix_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

template <class Type>
using Samples = std::vector<typename Type::Sample>;

template <class Type>
struct Weights {
  std::array<typename Type::Weight, kMixKernelCount> w{};
};

template <class Type>
const MixKernelTable<Type>& TableOf();
template <>
const MixKernelTable<MixInt16>& TableOf<MixInt16>() { return MixKernelInt16; }
template <>
const MixKernelTable<MixInt32>& TableOf<MixInt32>() { return MixKernelInt32; }
template <>
const MixKernelTable<MixFloat>& TableOf<MixFloat>() { return MixKernelFloat; }

template <class Type>
void RunKernel(int in, int out, int frames, const Samples<Type>& src, Samples<Type>& dst, const Weights<Type>& weights) {
  TableOf<Type>()[(in - 1) + 9 * (out - 1)](frames, src.data(), dst.data(), weights.w.data());
}

// One weight from one input to one output.
template <class Type>
typename Type::Sample MixOne(typename Type::Sample sample, typename Type::Weight weight) {
  Weights<Type> weights;
  weights.w[0] = weight;
  Samples<Type> dst(1);
  RunKernel<Type>(1, 1, 1, {sample}, dst, weights);
  return dst[0];
}

TEST(MixKernels, Int16TermsTruncateTowardZeroAndSumsSaturate) {
  const int16_t cases[][2] = {{32767, 23169}, {-32767, -23169}, {-3, -2}, {-1, 0}, {-32768, -23170}};
  for (const auto& c : cases) EXPECT_EQ(c[1], MixOne<MixInt16>(c[0], 11585)) << c[0];
  for (int16_t s : {int16_t{-32768}, int16_t{32767}, int16_t{-1}}) EXPECT_EQ(s, MixOne<MixInt16>(s, 16384));
  Weights<MixInt16> two;
  two.w[0] = two.w[9] = 11585;
  Samples<MixInt16> dst(1);
  RunKernel<MixInt16>(2, 1, 1, {32767, 32767}, dst, two);
  EXPECT_EQ(32767, dst[0]);  // 46338
  RunKernel<MixInt16>(2, 1, 1, {-32768, -32768}, dst, two);
  EXPECT_EQ(-32768, dst[0]);
}

TEST(MixKernels, Int32TermsTruncateTowardZeroAndSumsSaturate) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(1518500247, MixOne<MixInt32>(kMax, 759250124));
  EXPECT_EQ(-1518500248, MixOne<MixInt32>(kMin, 759250124));
  EXPECT_EQ(kMin, MixOne<MixInt32>(kMin, 1073741824));
  EXPECT_EQ(kMax, MixOne<MixInt32>(kMax, 1073741824));
  Weights<MixInt32> two;
  two.w[0] = two.w[9] = 759250124;
  Samples<MixInt32> dst(1);
  RunKernel<MixInt32>(2, 1, 1, {kMax, kMax}, dst, two);
  EXPECT_EQ(kMax, dst[0]);  // 3037000494
  RunKernel<MixInt32>(2, 1, 1, {kMin, kMin}, dst, two);
  EXPECT_EQ(kMin, dst[0]);
}

TEST(MixKernels, FloatClampsToUnitRangeAndPassesNaN) {
  EXPECT_EQ(0.25f, MixOne<MixFloat>(0.25f, 1.0f));
  EXPECT_EQ(1.0f, MixOne<MixFloat>(1.5f, 1.0f));
  EXPECT_EQ(-1.0f, MixOne<MixFloat>(-2.0f, 1.0f));
  EXPECT_TRUE(std::isnan(MixOne<MixFloat>(std::numeric_limits<float>::quiet_NaN(), 1.0f)));
}

TEST(MixKernels, NoFramesWriteNothing) {
  Weights<MixInt16> weights;
  weights.w[0] = 16384;
  Samples<MixInt16> dst(2, 77);
  for (int frames : {0, -3}) RunKernel<MixInt16>(1, 2, frames, {5}, dst, weights);
  EXPECT_EQ(77, dst[0]);
  EXPECT_EQ(77, dst[1]);
}

// Every member of every table against a plain reference of the same
// arithmetic, with weights of the packers' range and all-zero weights.
template <class Type>
typename Type::Sample RandomSample(std::mt19937& random) {
  if constexpr (std::is_floating_point_v<typename Type::Sample>) {
    return std::uniform_real_distribution<float>(-0.3f, 0.3f)(random);
  } else {
    return static_cast<typename Type::Sample>(std::uniform_int_distribution<int64_t>(
        std::numeric_limits<typename Type::Sample>::min(), std::numeric_limits<typename Type::Sample>::max())(random));
  }
}

template <class Type>
void ExpectEveryMemberMatchesReference(bool zeroWeights) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> weight(0.0, 1.4142135623730951);
  constexpr int kFrames = 5;
  for (int out = 1; out <= 9; ++out) {
    for (int in = 1; in <= 9; ++in) {
      Weights<Type> weights;
      for (auto& w : weights.w) w = zeroWeights ? 0 : Type::Pack(weight(random));
      Samples<Type> src(kFrames * in);
      for (auto& s : src) s = RandomSample<Type>(random);
      Samples<Type> dst(kFrames * out + 1, typename Type::Sample{42});
      RunKernel<Type>(in, out, kFrames, src, dst, weights);
      for (int f = 0; f < kFrames; ++f) {
        for (int j = 0; j < out; ++j) {
          typename Type::Sum sum = 0;
          for (int i = 0; i < in; ++i) sum += Type::Term(src[f * in + i], weights.w[i * 9 + j]);
          const typename Type::Sample expected = zeroWeights ? typename Type::Sample{0} : Type::Store(sum);
          ASSERT_EQ(expected, dst[f * out + j]) << in << " in, " << out << " out, frame " << f << ", output " << j;
        }
      }
      ASSERT_EQ(typename Type::Sample{42}, dst.back()) << in << " in, " << out << " out";
    }
  }
}

TEST(MixKernels, EveryMemberOfEveryTable) {
  for (bool zero : {false, true}) {
    ExpectEveryMemberMatchesReference<MixInt16>(zero);
    ExpectEveryMemberMatchesReference<MixInt32>(zero);
    ExpectEveryMemberMatchesReference<MixFloat>(zero);
  }
}

TEST(MixKernels, NineByNineIdentityCopies) {
  Weights<MixInt32> weights;
  for (int i = 0; i < 9; ++i) weights.w[i * 9 + i] = 1073741824;
  Samples<MixInt32> src(18);
  for (int i = 0; i < 18; ++i) src[i] = (i % 2 ? -1 : 1) * (i * 119304647);
  Samples<MixInt32> dst(18);
  RunKernel<MixInt32>(9, 9, 2, src, dst, weights);
  EXPECT_EQ(src, dst);
}

}  // namespace
