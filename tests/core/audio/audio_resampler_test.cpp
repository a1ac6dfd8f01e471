#include "core/audio/audio_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/sole_reference_test.h"
#include "core/audio/audio_component_factories.h"

namespace {

class AudioResamplerTest : public SoleReferenceTest<IAudioResampler, CreateAudioResampler> {
 protected:
  // Room for `frames` input frames at the rates in force.
  std::vector<short> OutputFor(int frames, int channels, int inRate, int outRate) {
    return std::vector<short>((static_cast<std::size_t>(frames) * outRate / inRate + 2) * channels, -7);
  }

  IAudioResampler* const resampler_ = component_.get();
};

// The first call holds back H = 33 frames of look-ahead; later calls give
// frames x out / in.
TEST_F(AudioResamplerTest, FrameCountsOfSuccessiveCalls) {
  struct Case {
    int inRate, outRate, first, later;
  };
  const Case cases[] = {{48000, 48000, 479, 512}, {22050, 44100, 958, 1024}, {44100, 22050, 240, 256}};
  for (const Case& c : cases) {
    ASSERT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, 2, c.inRate, c.outRate, 64));
    const std::vector<short> in(512 * 2, 1000);
    std::vector<short> out = OutputFor(512, 2, c.inRate, c.outRate);
    EXPECT_EQ(c.first, resampler_->Process(in.data(), 512, out.data())) << c.inRate << "->" << c.outRate;
    for (int call = 0; call < 3; ++call) {
      EXPECT_EQ(c.later, resampler_->Process(in.data(), 512, out.data())) << c.inRate << "->" << c.outRate;
    }
  }
}

// The look-ahead H is half the filter length rounded up to a multiple of 4,
// plus one: equal rates hold back exactly H frames of the first block.
TEST_F(AudioResamplerTest, HistoryFollowsTheRoundedFilterLength) {
  const int cases[][2] = {{1, 3}, {4, 3}, {5, 5}, {61, 33}, {64, 33}, {65, 35}, {1024, 513}};
  const std::vector<short> in(600, 1000);
  std::vector<short> out(600, -7);
  for (const auto& c : cases) {
    ASSERT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, 1, 48000, 48000, c[0])) << c[0];
    EXPECT_EQ(600 - c[1], resampler_->Process(in.data(), 600, out.data())) << "filter length " << c[0];
  }
}

TEST_F(AudioResamplerTest, EqualRatesDelayByTheHistory) {
  ASSERT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, 1, 44100, 44100, 64));
  std::vector<short> in(512);
  for (int i = 0; i < 512; ++i) in[i] = static_cast<short>(i * 50 - 12000);
  std::vector<short> out(600, -7);
  ASSERT_EQ(479, resampler_->Process(in.data(), 512, out.data()));
  // Once the filter has left the silence before the start, output j is
  // input j filtered: on a ramp, 0.98 x input j.
  for (int j = 32; j < 479; ++j) EXPECT_NEAR(0.98 * in[j], out[j], 1.0) << j;
  EXPECT_EQ(-7, out[479]);
}

// 44.1 to 48 kHz: a 1 kHz sine comes out at 1 kHz and at 0.98 of its level.
TEST_F(AudioResamplerTest, SineKeepsItsFrequencyAndLevel) {
  constexpr int kInRate = 44100, kOutRate = 48000;
  constexpr double kHz = 1000.0, kAmplitude = 20000.0;
  ASSERT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, 2, kInRate, kOutRate, 64));
  std::vector<short> produced;
  int inputFrame = 0;
  for (int call = 0; call < 20; ++call) {
    std::vector<short> in(441 * 2);
    for (int i = 0; i < 441; ++i, ++inputFrame) {
      const double v = kAmplitude * std::sin(2 * std::numbers::pi * kHz * inputFrame / kInRate);
      in[2 * i] = static_cast<short>(std::lrint(v));
      in[2 * i + 1] = static_cast<short>(std::lrint(-v));
    }
    std::vector<short> out = OutputFor(441, 2, kInRate, kOutRate);
    const int n = resampler_->Process(in.data(), 441, out.data());
    produced.insert(produced.end(), out.begin(), out.begin() + 2 * n);
  }
  // Output frame j is input instant j x in / out; skip the start-up.
  double worst = 0;
  for (std::size_t j = 200; j < produced.size() / 2; ++j) {
    const double expected = 0.98 * kAmplitude * std::sin(2 * std::numbers::pi * kHz * j / kOutRate);
    worst = std::max({worst, std::abs(produced[2 * j] - expected), std::abs(produced[2 * j + 1] + expected)});
  }
  EXPECT_LT(worst, 2.0);
  EXPECT_GT(produced.size() / 2, 20u * 480 - 40);
}

TEST_F(AudioResamplerTest, BigBlockGrowsEveryChannelAndKeepsTheHistory) {
  auto* resampler = static_cast<CAudioResampler*>(resampler_);
  ASSERT_EQ(S_OK, resampler->Init(CORE_SAMPLEFMT_S16, 3, 48000, 48000, 64));
  EXPECT_EQ(512, resampler->Capacity());
  // A level of its own per channel: a lost history would show as a dip.
  const auto block = [](int frames) {
    std::vector<short> samples(static_cast<std::size_t>(frames) * 3);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>(1000 * (i % 3 + 1));
    return samples;
  };
  const std::vector<short> small = block(100);
  const std::vector<short> big = block(1024);
  std::vector<short> out(1100 * 3, -7);
  ASSERT_EQ(67, resampler->Process(small.data(), 100, out.data()));
  ASSERT_EQ(1024, resampler->Process(big.data(), 1024, out.data()));
  EXPECT_EQ(1024, resampler->Capacity());
  for (int j = 0; j < 1024; ++j) {
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(980 * (c + 1), out[j * 3 + c], 1) << j;
  }
  EXPECT_EQ(1024, resampler->Process(big.data(), 1024, out.data()));
  EXPECT_EQ(512, resampler->Process(big.data(), 512, out.data()));
}

TEST_F(AudioResamplerTest, ShortFirstBlocksAreHeld) {
  ASSERT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, 1, 48000, 48000, 64));
  std::vector<short> in(40, 100);
  std::vector<short> out(64, -7);
  EXPECT_EQ(0, resampler_->Process(in.data(), 33, out.data()));
  EXPECT_EQ(-7, out[0]);
  EXPECT_EQ(0, resampler_->Process(in.data(), 0, out.data()));
  EXPECT_EQ(7, resampler_->Process(in.data(), 7, out.data()));  // 2H + 7 held
}

TEST_F(AudioResamplerTest, InitRefusalsAndEmptyStates) {
  std::vector<short> in(64, 1);
  std::vector<short> out(128, -7);
  EXPECT_EQ(0, resampler_->Process(in.data(), 64, out.data()));  // before Init
  EXPECT_EQ(E_INVALIDARG, resampler_->Init(CORE_SAMPLEFMT_FLOAT, 2, 44100, 48000, 64));
  EXPECT_EQ(E_INVALIDARG, resampler_->Init(CORE_SAMPLEFMT_S16, 9, 44100, 48000, 64));
  const int failing[][3] = {{0, 48000, 64}, {44100, -1, 64}, {44100, 48000, 0}};
  for (const auto& f : failing) EXPECT_EQ(E_FAIL, resampler_->Init(CORE_SAMPLEFMT_S16, 2, f[0], f[1], f[2]));
  EXPECT_EQ(0, resampler_->Process(in.data(), 32, out.data()));
  EXPECT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, 0, 44100, 48000, 64));
  EXPECT_EQ(0, resampler_->Process(in.data(), 64, out.data()));
  ASSERT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, 1, 48000, 48000, 64));
  EXPECT_EQ(0, resampler_->Process(in.data(), -1, out.data()));
  EXPECT_EQ(0, resampler_->Process(nullptr, 64, out.data()));
  EXPECT_EQ(0, resampler_->Process(in.data(), 64, nullptr));
  EXPECT_EQ(S_OK, resampler_->Reset());
  EXPECT_EQ(0, resampler_->Process(in.data(), 64, out.data()));
  EXPECT_EQ(-7, out[0]);
}

TEST_F(AudioResamplerTest, SecondInitStartsAFreshStream) {
  ASSERT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, 1, 44100, 48000, 64));
  std::vector<short> in(512, 9000);
  std::vector<short> out(600);
  resampler_->Process(in.data(), 512, out.data());
  ASSERT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, 1, 48000, 48000, 64));
  std::vector<short> silence(512, 0);
  ASSERT_EQ(479, resampler_->Process(silence.data(), 512, out.data()));
  for (int j = 0; j < 479; ++j) ASSERT_EQ(0, out[j]) << j;
}

// A step longer than the held input: the next instant lies in input still
// to come, and the stream goes on at the right rate.
TEST_F(AudioResamplerTest, RatioBeyondTheHistoryKeepsStreaming) {
  ASSERT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, 1, 96000, 1000, 4));  // H = 3, step 96
  std::vector<short> in(50, 1000);
  std::vector<short> out(8, -7);
  int total = 0;
  for (int call = 0; call < 192; ++call) total += resampler_->Process(in.data(), 50, out.data());
  EXPECT_NEAR(100, total, 1);  // 9600 input frames
}

// Output k stands at input position k x in / out and needs H frames after
// it, so after n input frames exactly ceil((n - H) x out / in) outputs are
// out, whatever the blocks were. Each destination is exactly the size the
// interface promises, so a call that writes more is caught.
TEST_F(AudioResamplerTest, OutputsFollowTheInputPositionWithinTheDestinationGiven) {
  struct Case {
    int inRate, outRate, filterLength, history;
  };
  const Case cases[] = {{44100, 48000, 64, 33}, {48000, 44100, 64, 33}, {8000, 48000, 64, 33},
                        {48000, 8000, 61, 33},  {11025, 8000, 65, 35},  {96000, 1000, 4, 3},
                        // More history than the first capacity of 512 frames.
                        {48000, 48000, 2000, 1001}};
  const int blocks[] = {1, 7, 100, 441, 513, 1500, 3, 512, 33, 2};
  constexpr int kChannels = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inRate << " -> " << c.outRate << ", filter " << c.filterLength);
    ASSERT_EQ(S_OK, resampler_->Init(CORE_SAMPLEFMT_S16, kChannels, c.inRate, c.outRate, c.filterLength));
    long long inputFrames = 0;
    long long outputFrames = 0;
    for (int round = 0; round < 3; ++round) {
      for (int frames : blocks) {
        const std::vector<short> in(static_cast<std::size_t>(frames) * kChannels, 500);
        const long long room = (static_cast<long long>(frames) * c.outRate + c.inRate - 1) / c.inRate;
        std::vector<short> out(static_cast<std::size_t>(room) * kChannels);
        const int produced = resampler_->Process(in.data(), frames, out.data());
        ASSERT_LE(produced, room) << "block of " << frames;
        inputFrames += frames;
        outputFrames += produced;
        const long long ahead = inputFrames - c.history;
        const long long expected = ahead > 0 ? (ahead * c.outRate + c.inRate - 1) / c.inRate : 0;
        ASSERT_EQ(expected, outputFrames) << "after " << inputFrames << " input frames";
      }
    }
  }
}

}  // namespace
