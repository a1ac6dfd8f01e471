#include "core/audio/channel_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <vector>

#include "support/sole_reference_test.h"
#include "core/audio/audio_component_factories.h"

namespace {

constexpr double r = 0.7071067811865476;
constexpr double sqrt2 = 1.4142135623730951;

enum : uint32_t { FL = 0x1, FR = 0x2, FC = 0x4, LFE = 0x8, BL = 0x10, BR = 0x20, BC = 0x100, SL = 0x200, SR = 0x400 };

// Output speaker -> its weighted sum of input speakers; outputs not listed
// are silent.
using WeightedSums = std::map<uint32_t, std::map<uint32_t, double>>;

struct LayoutCase {
  uint32_t in;
  uint32_t out;
  WeightedSums sums;
};

const LayoutCase kLayouts[] = {
    {0x3, 0x4, {{FC, {{FL, r}, {FR, r}}}}},
    {0x4, 0x3, {{FL, {{FC, r}}}, {FR, {{FC, r}}}}},
    {0x3F, 0x3, {{FL, {{FL, 1}, {FC, 1}, {BL, 1}, {LFE, 1}}}, {FR, {{FR, 1}, {FC, 1}, {BR, 1}, {LFE, 1}}}}},
    {0x60F, 0x3, {{FL, {{FL, 1}, {FC, 1}, {SL, 1}, {LFE, 1}}}, {FR, {{FR, 1}, {FC, 1}, {SR, 1}, {LFE, 1}}}}},
    {0x3F, 0x4, {{FC, {{FL, r}, {FR, r}, {FC, sqrt2}, {BL, r}, {BR, r}, {LFE, 1}}}}},
    {0x63F,
     0x3F,
     {{FL, {{FL, 1}, {SL, r}}},
      {FR, {{FR, 1}, {SR, r}}},
      {FC, {{FC, 1}}},
      {LFE, {{LFE, 1}}},
      {BL, {{BL, 1}, {SL, r}}},
      {BR, {{BR, 1}, {SR, r}}}}},
    {0x3, 0x3F, {{FL, {{FL, 1}}}, {FR, {{FR, 1}}}}},
    {0x63F,
     0x63F,
     {{FL, {{FL, 1}}},
      {FR, {{FR, 1}}},
      {FC, {{FC, 1}}},
      {LFE, {{LFE, 1}}},
      {BL, {{BL, 1}}},
      {BR, {{BR, 1}}},
      {SL, {{SL, 1}}},
      {SR, {{SR, 1}}}}},
    // Equal masks copy, a single front output is whichever the output has,
    // a single front input goes to it whole, and three back inputs fold as
    // the pair and the centre.
    {0x34, 0x34, {{FC, {{FC, 1}}}, {BL, {{BL, 1}}}, {BR, {{BR, 1}}}}},
    {0x3, 0x1, {{FL, {{FL, r}, {FR, r}}}}},
    {0x1, 0x4, {{FC, {{FL, 1}}}}},
    {0x133, 0x3, {{FL, {{FL, 1}, {BL, 1}, {BC, r}}}, {FR, {{FR, 1}, {BR, 1}, {BC, r}}}}},
    {0x13F,
     0x3,
     {{FL, {{FL, 1}, {FC, 1}, {LFE, 1}, {BL, 1}, {BC, r}}}, {FR, {{FR, 1}, {FC, 1}, {LFE, 1}, {BR, 1}, {BC, r}}}}},
    {0x13F,
     0x3F,
     {{FL, {{FL, 1}}},
      {FR, {{FR, 1}}},
      {FC, {{FC, 1}}},
      {LFE, {{LFE, 1}}},
      {BL, {{BL, 1}, {BC, r}}},
      {BR, {{BR, 1}, {BC, r}}}}},
    {0x13F, 0x4, {{FC, {{FL, r}, {FR, r}, {FC, sqrt2}, {LFE, 1}, {BL, r}, {BR, r}, {BC, r}}}}},
    {0x70F, 0x4, {{FC, {{FL, r}, {FR, r}, {FC, sqrt2}, {LFE, 1}, {BC, r}, {SL, r}, {SR, r}}}}},
    {0x3, 0x2, {{FR, {{FL, r}, {FR, r}}}}},
    {0x107, 0x3, {{FL, {{FL, 1}, {FC, 1}, {BC, r}}}, {FR, {{FR, 1}, {FC, 1}, {BC, r}}}}},
    // Three back outputs take no side input: the sides fold to the front.
    {0x637, 0x137, {{FL, {{FL, 1}, {SL, 1}}}, {FR, {{FR, 1}, {SR, 1}}}, {FC, {{FC, 1}}}, {BL, {{BL, 1}}}, {BR, {{BR, 1}}}}},
    // Rules go by counts: two back outputs are taken as BL and BR, so SR,
    // whose BR is missing, goes to the front speaker of its side.
    {0x603, 0x113, {{FL, {{FL, 1}}}, {FR, {{FR, 1}, {SR, 1}}}, {BL, {{SL, 1}}}}},
    // One front output: a single back input folds as BC, sides fold with
    // the front pair, three fronts give the centre sqrt2.
    {0x104, 0x4, {{FC, {{FC, 1}, {BC, r}}}}},
    {0x30, 0x4, {{FC, {{BL, r}, {BR, r}}}}},
    {0x607, 0x4, {{FC, {{FL, r}, {FR, r}, {FC, sqrt2}, {SL, r}, {SR, r}}}}},
    // Three front outputs: no front rule, and LFE goes to the front pair.
    {0x4, 0x7, {{FC, {{FC, 1}}}}},
    {0xF, 0x7, {{FL, {{FL, 1}, {LFE, 1}}}, {FR, {{FR, 1}, {LFE, 1}}}, {FC, {{FC, 1}}}}},
    // Back rules: one back input to two back outputs, two to one.
    {0x107, 0x33, {{FL, {{FL, 1}, {FC, 1}}}, {FR, {{FR, 1}, {FC, 1}}}, {BL, {{BC, r}}}, {BR, {{BC, r}}}}},
    // Side rules with back inputs: shared with the fronts for one back
    // output, to the fronts alone for none.
    {0x633,
     0x103,
     {{FL, {{FL, 1}, {SL, r}}}, {FR, {{FR, 1}, {SR, r}}}, {BC, {{BL, r}, {BR, r}, {SL, r}, {SR, r}}}}},
    {0x633, 0x3, {{FL, {{FL, 1}, {BL, 1}, {SL, 1}}}, {FR, {{FR, 1}, {BR, 1}, {SR, 1}}}}},
    // Side rules without back inputs: all to the back outputs there are.
    {0x603, 0x103, {{FL, {{FL, 1}}}, {FR, {{FR, 1}}}, {BC, {{SL, 1}, {SR, 1}}}}},
    {0x603, 0x33, {{FL, {{FL, 1}}}, {FR, {{FR, 1}}}, {BL, {{SL, 1}}}, {BR, {{SR, 1}}}}},
    // A single side output takes no fold: the other side speaker goes to the
    // front speaker of its side.
    {0x603, 0x203, {{FL, {{FL, 1}}}, {FR, {{FR, 1}, {SR, 1}}}, {SL, {{SL, 1}}}}},
    // Layouts no group rule describes: back speakers without a back or front
    // output of their side, a front pair into back speakers alone.
    {0x3, 0x30, {{BL, {{FL, 1}}}, {BR, {{FR, 1}}}}},
    {0x33, 0x8, {{LFE, {{FL, 1}, {FR, 1}, {BL, 1}, {BR, 1}}}}},
};

// The speakers of a mask in frame order.
std::vector<uint32_t> Speakers(uint32_t mask) {
  std::vector<uint32_t> speakers;
  for (uint32_t bit = 1; bit <= 0x400; bit <<= 1) {
    if (mask & bit) speakers.push_back(bit);
  }
  return speakers;
}

// Small distinct inputs, so that no sum reaches the clamp, in the format's scale.
template <class Sample>
std::vector<Sample> Inputs(uint32_t mask, int frames, double scale) {
  std::vector<Sample> samples;
  const int count = std::popcount(mask);
  for (int f = 0; f < frames; ++f) {
    for (int i = 0; i < count; ++i) samples.push_back(static_cast<Sample>(scale * 0.011 * ((f + 1) * (i + 2)) * (i % 2 ? -1 : 1)));
  }
  return samples;
}

template <class Sample>
void ExpectWeightedSums(IChannelMixer* mixer, int format, double scale, double tolerance, const LayoutCase& c) {
  SCOPED_TRACE(testing::Message() << std::hex << c.in << " -> " << c.out << " format " << format);
  constexpr int kFrames = 3;
  ASSERT_EQ(S_OK, mixer->Init(format, c.in, c.out));
  const std::vector<Sample> src = Inputs<Sample>(c.in, kFrames, scale);
  const std::vector<uint32_t> ins = Speakers(c.in);
  const std::vector<uint32_t> outs = Speakers(c.out);
  std::vector<Sample> dst(kFrames * outs.size() + 1, Sample{99});
  ASSERT_EQ(kFrames, mixer->Mix(src.data(), kFrames, dst.data()));
  for (int f = 0; f < kFrames; ++f) {
    for (std::size_t j = 0; j < outs.size(); ++j) {
      double expected = 0;
      const auto sum = c.sums.find(outs[j]);
      if (sum != c.sums.end()) {
        for (std::size_t i = 0; i < ins.size(); ++i) {
          const auto term = sum->second.find(ins[i]);
          if (term != sum->second.end()) expected += term->second * static_cast<double>(src[f * ins.size() + i]);
        }
      }
      EXPECT_NEAR(expected, static_cast<double>(dst[f * outs.size() + j]), tolerance) << "output " << outs[j];
    }
  }
  EXPECT_EQ(Sample{99}, dst.back());
}

class ChannelMixerTest : public SoleReferenceTest<IChannelMixer, CreateChannelMixer> {
 protected:
  IChannelMixer* const mixer_ = component_.get();
};

TEST_F(ChannelMixerTest, LayoutsAreTheirWeightedSumsInEveryFormat) {
  for (const LayoutCase& c : kLayouts) {
    // Each integer term truncates on its own: at most one unit per term.
    ExpectWeightedSums<int16_t>(mixer_, CORE_SAMPLEFMT_S16, 32768.0, 9.0, c);
    ExpectWeightedSums<int32_t>(mixer_, CORE_SAMPLEFMT_S32, 2147483648.0, 9.0, c);
    ExpectWeightedSums<float>(mixer_, CORE_SAMPLEFMT_FLOAT, 1.0, 1e-6, c);
  }
}

// Every pair of the layouts that matter, and each input speaker sounding
// alone: it reaches some output, and equal layouts copy it to itself.
TEST_F(ChannelMixerTest, EveryInputSpeakerReachesTheOutput) {
  const uint32_t masks[] = {0x1, 0x3, 0x4, 0x34, 0x3F, 0x60F, 0x63F, 0x133, 0x13F, 0x70F};
  for (const uint32_t in : masks)
    for (const uint32_t out : masks) {
      ASSERT_EQ(S_OK, mixer_->Init(CORE_SAMPLEFMT_FLOAT, in, out));
      const int inputs = std::popcount(in);
      const int outputs = std::popcount(out);
      for (int speaker = 0; speaker < inputs; ++speaker) {
        std::vector<float> src(static_cast<std::size_t>(inputs), 0.0f);
        src[static_cast<std::size_t>(speaker)] = 0.5f;
        std::vector<float> dst(static_cast<std::size_t>(outputs), 0.0f);
        mixer_->Mix(src.data(), 1, dst.data());
        SCOPED_TRACE(testing::Message() << std::hex << in << " -> " << out << ", input " << std::dec << speaker);
        if (in == out) {
          EXPECT_EQ(dst, src);
        } else {
          EXPECT_TRUE(std::any_of(dst.begin(), dst.end(), [](float sample) { return sample != 0.0f; }));
        }
      }
    }
}

TEST_F(ChannelMixerTest, PackedWeightsInEachNumberFormat) {
  auto* mixer = static_cast<CChannelMixer*>(mixer_);
  ASSERT_EQ(S_OK, mixer->Init(CORE_SAMPLEFMT_S16, 0x3F, 0x4));  // FL FR FC LFE BL BR -> FC
  const int32_t int16Expected[] = {11585, 11585, 23170, 16384, 11585, 11585};
  for (int q = 0; q < 6; ++q) EXPECT_EQ(int16Expected[q], mixer->Int16State().packedWeights[q * 9]) << q;
  EXPECT_EQ(6, mixer->Int16State().inputCount);
  EXPECT_EQ(1, mixer->Int16State().outputCount);
  EXPECT_EQ(MixKernelInt16[5], mixer->Int16State().kernel);

  ASSERT_EQ(S_OK, mixer->Init(CORE_SAMPLEFMT_S32, 0x3F, 0x4));
  const int64_t int32Expected[] = {759250124, 759250124, 1518500249, 1073741824, 759250124, 759250124};
  for (int q = 0; q < 6; ++q) EXPECT_EQ(int32Expected[q], mixer->Int32State().packedWeights[q * 9]) << q;

  ASSERT_EQ(S_OK, mixer->Init(CORE_SAMPLEFMT_FLOAT, 0x4, 0x63F));  // FC -> 7.1
  EXPECT_EQ(1.0f, mixer->FloatState().packedWeights[2]);
  EXPECT_EQ(MixKernelFloat[9 * 7], mixer->FloatState().kernel);
  for (int p : {0, 1, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(0.0f, mixer->FloatState().packedWeights[p]) << p;
}

TEST_F(ChannelMixerTest, SumsSaturateAtTheEdgesOfEachType) {
  ASSERT_EQ(S_OK, mixer_->Init(CORE_SAMPLEFMT_S16, 0x3F, 0x3));
  const int16_t loud16[6] = {30000, -30000, 0, 0, 30000, -30000};  // FL FR FC LFE BL BR
  int16_t out16[2];
  mixer_->Mix(loud16, 1, out16);
  EXPECT_EQ(32767, out16[0]);   // FL + FC + BL + LFE
  EXPECT_EQ(-32768, out16[1]);  // FR + FC + BR + LFE
  ASSERT_EQ(S_OK, mixer_->Init(CORE_SAMPLEFMT_S32, 0x3F, 0x3));
  const int32_t loud32[6] = {INT32_MIN, INT32_MIN, INT32_MIN, 0, 0, 0};
  int32_t out32[2];
  mixer_->Mix(loud32, 1, out32);
  EXPECT_EQ(INT32_MIN, out32[0]);
  EXPECT_EQ(INT32_MIN, out32[1]);
  ASSERT_EQ(S_OK, mixer_->Init(CORE_SAMPLEFMT_FLOAT, 0x3F, 0x3));
  const float loudF[6] = {0.9f, -0.9f, 0.5f, 0.0f, 0.0f, -0.9f};
  float outF[2];
  mixer_->Mix(loudF, 1, outF);
  EXPECT_EQ(1.0f, outF[0]);
  EXPECT_EQ(-1.0f, outF[1]);
}

TEST_F(ChannelMixerTest, RefusedInitLeavesTheMixerUnset) {
  const struct {
    int format;
    uint32_t in, out;
  } refused[] = {{CORE_SAMPLEFMT_S16, 0x41, 0x3},  {CORE_SAMPLEFMT_S16, 0x800, 0x3}, {CORE_SAMPLEFMT_S16, 0, 0x3},
                 {CORE_SAMPLEFMT_S16, 0x3, 0x80}, {CORE_SAMPLEFMT_S16, 0x3, 0},     {CORE_SAMPLEFMT_U8, 0x3, 0x3},
                 {CORE_SAMPLEFMT_S24, 0x3, 0x3},  {0, 0x3, 0x3},                    {6, 0x3, 0x3}};
  for (const auto& c : refused) {
    ASSERT_EQ(S_OK, mixer_->Init(CORE_SAMPLEFMT_S16, 0x3, 0x3));
    EXPECT_EQ(E_INVALIDARG, mixer_->Init(c.format, c.in, c.out)) << c.format << " " << c.in << " " << c.out;
    const int16_t src[2] = {1, 2};
    int16_t dst[2] = {7, 7};
    EXPECT_EQ(0, mixer_->Mix(src, 1, dst));
    EXPECT_EQ(7, dst[0]);
  }
}

TEST_F(ChannelMixerTest, MixCountsAndReset) {
  const int16_t src[4] = {1, 2, 3, 4};
  int16_t dst[4] = {7, 7, 7, 7};
  EXPECT_EQ(0, mixer_->Mix(src, 2, dst));  // never initialised
  ASSERT_EQ(S_OK, mixer_->Init(CORE_SAMPLEFMT_S16, 0x3, 0x3));
  EXPECT_EQ(0, mixer_->Mix(src, 0, dst));
  EXPECT_EQ(-3, mixer_->Mix(src, -3, dst));
  EXPECT_EQ(2, mixer_->Mix(nullptr, 2, dst));
  EXPECT_EQ(7, dst[0]);
  EXPECT_EQ(S_OK, mixer_->Reset());
  EXPECT_EQ(0, mixer_->Mix(src, 2, dst));
  EXPECT_EQ(7, dst[0]);
}

}  // namespace
