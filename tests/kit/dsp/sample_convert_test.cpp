#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "kit/dsp/sample_convert.h"
#include "kit/dsp/sample_convert_rows.h"

namespace {

struct FastPath {
  const char* name;
  KitCpuLevel level;
  const SampleConvertRows* rows;
};

std::vector<FastPath> FastPathsOfThisMachine() {
  std::vector<FastPath> paths{{"SSE2", KitCpuLevel::SSE2, &kSampleConvertRowsSSE2}};
  if (KitDetectCpuLevel() == KitCpuLevel::AVX2) paths.push_back({"AVX2", KitCpuLevel::AVX2, &kSampleConvertRowsAVX2});
  return paths;
}

// Random values plus every edge the rounding and saturation care about.
std::vector<float> FloatInputs() {
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.5f / 32768, 1.5f / 32768, 2.5f / 32768,
                               -0.5f / 32768, -1.5f / 32768, 32767.5f / 32768, 0.99999994f, 1e30f, -1e30f,
                               std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), 1e-40f};
  std::mt19937 random(7);
  std::uniform_real_distribution<float> wide(-1.2f, 1.2f);
  while (values.size() < 1003) values.push_back(wide(random));
  return values;
}

template <class T>
std::vector<T> IntegerInputs() {
  std::vector<T> values = {0, 1, -1, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
  std::mt19937 random(11);
  std::uniform_int_distribution<T> any(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  while (values.size() < 1003) values.push_back(any(random));
  return values;
}

// Every ragged length up to a few vectors, then the whole input.
template <class Src, class Dst>
void ExpectSameAsReference(void (*reference)(const Src*, Dst*, std::size_t), void (*fast)(const Src*, Dst*, std::size_t),
                           const std::vector<Src>& input) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  lengths.push_back(input.size());
  for (std::size_t n : lengths) {
    std::vector<Dst> expected(n + 1, Dst{42});
    std::vector<Dst> actual(n + 1, Dst{42});
    reference(input.data(), expected.data(), n);
    fast(input.data(), actual.data(), n);
    ASSERT_EQ(0, std::memcmp(expected.data(), actual.data(), (n + 1) * sizeof(Dst))) << "length " << n;
  }
}

TEST(SampleConvertRows, EveryFastPathMatchesTheReference) {
  const std::vector<float> floats = FloatInputs();
  const std::vector<int16_t> shorts = IntegerInputs<int16_t>();
  const std::vector<int32_t> ints = IntegerInputs<int32_t>();
  for (const FastPath& path : FastPathsOfThisMachine()) {
    SCOPED_TRACE(path.name);
    ExpectSameAsReference(kSampleConvertRowsC.floatToS16, path.rows->floatToS16, floats);
    ExpectSameAsReference(kSampleConvertRowsC.floatToS32, path.rows->floatToS32, floats);
    ExpectSameAsReference(kSampleConvertRowsC.s16ToFloat, path.rows->s16ToFloat, shorts);
    ExpectSameAsReference(kSampleConvertRowsC.s32ToFloat, path.rows->s32ToFloat, ints);
  }
}

TEST(SampleConvertRows, ReferenceRoundsToEvenAndSaturates) {
  struct Case {
    float in;
    int16_t s16;
    int32_t s32;
  };
  constexpr float k15 = 1.0f / 32768;
  constexpr float k31 = 1.0f / 2147483648.0f;
  const Case cases[] = {
      {1.0f, 32767, INT32_MAX},
      {-1.0f, -32768, INT32_MIN},
      {0.5f * k15, 0, 32768},
      {1.5f * k15, 2, 98304},
      {2.5f * k15, 2, 163840},
      {-1.5f * k15, -2, -98304},
      {0.5f * k31, 0, 0},
      {1.5f * k31, 0, 2},
      {2.5f * k31, 0, 2},
      {1e30f, 32767, INT32_MAX},
      {-1e30f, -32768, INT32_MIN},
      {std::numeric_limits<float>::quiet_NaN(), -32768, INT32_MIN},
  };
  for (const Case& c : cases) {
    int16_t s16 = 0;
    int32_t s32 = 0;
    FloatToS16Row_C(&c.in, &s16, 1);
    FloatToS32Row_C(&c.in, &s32, 1);
    EXPECT_EQ(c.s16, s16) << c.in;
    EXPECT_EQ(c.s32, s32) << c.in;
  }
}

TEST(SampleConvertRows, IntegerToFloatIsExactScaling) {
  const int16_t shorts[] = {-32768, -1, 0, 16384, 32767};
  float floats[5];
  S16ToFloatRow_C(shorts, floats, 5);
  EXPECT_EQ(-1.0f, floats[0]);
  EXPECT_EQ(-1.0f / 32768, floats[1]);
  EXPECT_EQ(0.5f, floats[3]);
  EXPECT_EQ(32767.0f / 32768, floats[4]);
  // The integer is rounded to single precision first.
  const int32_t ints[] = {INT32_MIN, INT32_MAX, -1};
  S32ToFloatRow_C(ints, floats, 3);
  EXPECT_EQ(-1.0f, floats[0]);
  EXPECT_EQ(1.0f, floats[1]);
  EXPECT_EQ(-1.0f / 2147483648.0f, floats[2]);
}

TEST(SampleConvertDispatch, PublicCallsFollowTheSelectedPath) {
  for (KitCpuLevel level : {KitCpuLevel::Scalar, KitCpuLevel::SSE2, KitCpuLevel::AVX2}) {
    KitSelectKernels(level);
    const float in[3] = {0.25f, -1.0f, 1.0f};
    int16_t out[3];
    KitConvertFloatToS16(in, out, 3);
    EXPECT_EQ(8192, out[0]);
    EXPECT_EQ(-32768, out[1]);
    EXPECT_EQ(32767, out[2]);
  }
  KitInitDispatch();
}

}  // namespace
