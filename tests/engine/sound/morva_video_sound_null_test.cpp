#include "engine/sound/morva_video_sound_null.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/sound/sound_outputs.h"
#include "platform/com.h"
#include "sound_test_support.h"

namespace {

using std::chrono::milliseconds;
using WallClock = std::chrono::steady_clock;

constexpr LONGLONG kMs = 10000;  // 100 ns units per millisecond

LONGLONG UnitsSince(WallClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(WallClock::now() - start).count() / 100;
}

class NullOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output_ = CreateMorvaVideoSound_NULL();
    ASSERT_NE(output_, nullptr);
    output_->AddRef();
  }
  void TearDown() override { output_->Release(); }

  IMorvaVideoSound* output_ = nullptr;
};

TEST_F(NullOutputTest, ClockCountsWallTimeFromStart) {
  ASSERT_EQ(output_->Open(2, 44100, nullptr), S_OK);
  EXPECT_EQ(ClockOf(output_), 0);
  const auto beforeStart = WallClock::now();
  ASSERT_EQ(output_->Start(), S_OK);
  std::this_thread::sleep_for(milliseconds(300));
  const LONGLONG time = ClockOf(output_);
  EXPECT_GE(time, 300 * kMs);
  EXPECT_LE(time, UnitsSince(beforeStart));
}

TEST_F(NullOutputTest, PauseHoldsTheClockAndResumeGoesOnFromThere) {
  ASSERT_EQ(output_->Open(2, 44100, nullptr), S_OK);
  ASSERT_EQ(output_->Start(), S_OK);
  std::this_thread::sleep_for(milliseconds(100));
  ASSERT_EQ(output_->Pause(TRUE), S_OK);
  const LONGLONG paused = ClockOf(output_);
  EXPECT_GE(paused, 100 * kMs);
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(ClockOf(output_), paused);

  const auto beforeResume = WallClock::now();
  ASSERT_EQ(output_->Pause(FALSE), S_OK);
  std::this_thread::sleep_for(milliseconds(100));
  const LONGLONG resumed = ClockOf(output_);
  EXPECT_GE(resumed, paused + 100 * kMs);
  EXPECT_LE(resumed, paused + UnitsSince(beforeResume));
}

// A Start while started or paused keeps the time: the first goes on
// counting, the second resumes from the paused time.
TEST_F(NullOutputTest, StartWhileStartedOrPausedKeepsTheTime) {
  ASSERT_EQ(output_->Open(2, 44100, nullptr), S_OK);
  ASSERT_EQ(output_->Start(), S_OK);
  std::this_thread::sleep_for(milliseconds(100));
  ASSERT_EQ(output_->Start(), S_OK);
  EXPECT_GE(ClockOf(output_), 100 * kMs);
  ASSERT_EQ(output_->Pause(TRUE), S_OK);
  const LONGLONG paused = ClockOf(output_);
  const auto beforeResume = WallClock::now();
  ASSERT_EQ(output_->Start(), S_OK);
  std::this_thread::sleep_for(milliseconds(50));
  const LONGLONG resumed = ClockOf(output_);
  EXPECT_GE(resumed, paused + 50 * kMs);
  EXPECT_LE(resumed, paused + UnitsSince(beforeResume));
}

TEST_F(NullOutputTest, StopReturnsTheClockToZeroAndStartCountsAgain) {
  ASSERT_EQ(output_->Open(2, 44100, nullptr), S_OK);
  ASSERT_EQ(output_->Start(), S_OK);
  std::this_thread::sleep_for(milliseconds(100));
  ASSERT_EQ(output_->Stop(), S_OK);
  EXPECT_EQ(ClockOf(output_), 0);
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(ClockOf(output_), 0);

  const auto beforeStart = WallClock::now();
  ASSERT_EQ(output_->Start(), S_OK);
  std::this_thread::sleep_for(milliseconds(20));
  const LONGLONG time = ClockOf(output_);
  EXPECT_GE(time, 20 * kMs);
  EXPECT_LE(time, UnitsSince(beforeStart));
}

TEST_F(NullOutputTest, ResumeWithoutStartRunsFromZero) {
  ASSERT_EQ(output_->Open(2, 44100, nullptr), S_OK);
  ASSERT_EQ(output_->Pause(TRUE), S_OK);
  EXPECT_EQ(ClockOf(output_), 0);
  const auto beforeResume = WallClock::now();
  ASSERT_EQ(output_->Pause(FALSE), S_OK);
  std::this_thread::sleep_for(milliseconds(50));
  const LONGLONG time = ClockOf(output_);
  EXPECT_GE(time, 50 * kMs);
  EXPECT_LE(time, UnitsSince(beforeResume));
}

// The drain thread pulls 1,024 frames a turn while started, at any channel
// count, and never writes past its own block.
TEST_F(NullOutputTest, DrainThreadEmptiesTheCallbackOnlyWhileStarted) {
  for (const int channels : {1, 2, 6, 8}) {
    SCOPED_TRACE(channels);
    RecordingSource source(channels, CountingSamples(0));
    ASSERT_EQ(output_->Open(channels, 48000, &source), S_OK);
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_EQ(source.Calls(), 0) << "pulled before Start";

    ASSERT_EQ(output_->Start(), S_OK);
    const auto giveUp = WallClock::now() + std::chrono::seconds(30);
    while (source.Calls() < 5 && WallClock::now() < giveUp) std::this_thread::sleep_for(milliseconds(5));
    ASSERT_EQ(output_->Stop(), S_OK);
    const int callsAtStop = source.Calls();
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_EQ(source.Calls(), callsAtStop) << "pulled after Stop";
    ASSERT_EQ(output_->Close(), S_OK);

    EXPECT_GE(source.Asked().size(), 5u);
    for (const int asked : source.Asked()) EXPECT_EQ(asked, CMorvaVideoSound_NULL::kDrainFrames);
  }
}

TEST_F(NullOutputTest, ReopeningAStartedOutputStopsItsClockAtZero) {
  RecordingSource first(2, CountingSamples(0));
  ASSERT_EQ(output_->Open(2, 44100, &first), S_OK);
  ASSERT_EQ(output_->Start(), S_OK);
  std::this_thread::sleep_for(milliseconds(30));

  RecordingSource second(2, CountingSamples(1));
  ASSERT_EQ(output_->Open(2, 44100, &second), S_OK);
  EXPECT_EQ(ClockOf(output_), 0);
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_EQ(ClockOf(output_), 0) << "the clock runs before Start";
  EXPECT_EQ(second.Calls(), 0) << "pulled before Start";
  EXPECT_EQ(output_->Close(), S_OK);
  EXPECT_EQ(ClockOf(output_), 0) << "a closed output has no clock running";
}

TEST_F(NullOutputTest, VolumeIsNotImplemented) {
  for (const int volume : {-1, 0, 128, 255, 256}) EXPECT_EQ(output_->SetVolume(volume), E_NOTIMPL);
  ASSERT_EQ(output_->Open(2, 44100, nullptr), S_OK);
  EXPECT_EQ(output_->SetVolume(255), E_NOTIMPL);
}

TEST_F(NullOutputTest, UnopenedOrClosedOutputAnswersHarmlessly) {
  EXPECT_EQ(output_->Close(), S_OK);
  EXPECT_EQ(output_->Close(), S_OK);
  EXPECT_EQ(output_->GetTime(nullptr), E_POINTER);
  void* answer = &answer;
  EXPECT_EQ(output_->QueryInterface(IID_IUnknown, &answer), E_NOTIMPL);
  EXPECT_EQ(answer, &answer);

  // A second Open replaces the first opening instead of leaking its thread.
  RecordingSource source(2, CountingSamples(0));
  ASSERT_EQ(output_->Open(2, 44100, nullptr), S_OK);
  ASSERT_EQ(output_->Open(2, 44100, &source), S_OK);
  ASSERT_EQ(output_->Start(), S_OK);
  const auto giveUp = WallClock::now() + std::chrono::seconds(30);
  while (source.Calls() == 0 && WallClock::now() < giveUp) std::this_thread::sleep_for(milliseconds(5));
  EXPECT_GT(source.Calls(), 0);
  output_->Stop();
  EXPECT_EQ(output_->Close(), S_OK);
}

}  // namespace
