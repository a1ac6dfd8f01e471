#include "engine/sound/morva_video_sound_ds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/sound/sound_outputs.h"
#include "platform/test_hooks.h"
#include "platform/window.h"
#include "sound_test_support.h"
#include "support/disk_audio.h"

namespace {

using std::chrono::milliseconds;
using WallClock = std::chrono::steady_clock;

constexpr LONGLONG kMs = 10000;  // 100 ns units per millisecond

struct OutputRelease {
  void operator()(IMorvaVideoSound* output) const { output->Release(); }
};
using OutputPtr = std::unique_ptr<IMorvaVideoSound, OutputRelease>;

OutputPtr MakeOutput() {
  IMorvaVideoSound* output = CreateMorvaVideoSound_DS();
  if (output != nullptr) output->AddRef();
  return OutputPtr(output);
}

// Plays until the clock passes `until`, then stops and closes the output.
void PlayUntil(IMorvaVideoSound* output, LONGLONG until) {
  ASSERT_EQ(output->Start(), S_OK);
  EXPECT_GE(WaitForClock(output, until), until);
  EXPECT_EQ(output->Stop(), S_OK);
  EXPECT_EQ(output->Close(), S_OK);
}

// The device's output is silence, then exactly the start of what was
// delivered, then silence again: nothing lost, repeated or reordered.
// Returns how many samples were played.
std::size_t ExpectPlayedInOrder(const std::vector<std::int16_t>& received, const std::vector<std::int16_t>& delivered) {
  std::size_t first = 0;
  while (first < received.size() && received[first] == 0) ++first;
  std::size_t played = 0;
  while (first + played < received.size() && received[first + played] != 0) ++played;
  EXPECT_LE(played, delivered.size());
  played = std::min(played, delivered.size());
  for (std::size_t at = 0; at < played; ++at) {
    if (received[first + at] != delivered[at]) {
      ADD_FAILURE() << "sample " << at << " differs";
      break;
    }
  }
  const std::vector<std::int16_t> after(received.begin() + static_cast<std::ptrdiff_t>(first + played), received.end());
  EXPECT_TRUE(WithoutSilence(after).empty()) << "sound after the end of playback";
  return played;
}

class DsOutputTest : public ::testing::Test {
 protected:
  void TearDown() override { DirectSoundFailNextLock(S_OK); }

  DiskAudioCapture capture_;
};

TEST_F(DsOutputTest, DeviceReceivesWhatFillAudioDeliveredInOrder) {
  RecordingSource source(2, CountingSamples(0));
  OutputPtr output = MakeOutput();
  ASSERT_EQ(output->Open(2, 44100, &source), S_OK);
  PlayUntil(output.get(), 600 * kMs);
  output.reset();

  // An empty staging block of 4,000 bytes holds 1,000 stereo frames.
  ASSERT_FALSE(source.Asked().empty());
  EXPECT_EQ(source.Asked().front(), 1000);
  const std::size_t played = ExpectPlayedInOrder(capture_.Samples(), source.Delivered());
  EXPECT_GE(played, 2u * 44100 * 6 / 10);
}

TEST_F(DsOutputTest, ClockRunsWithPlaybackHoldsWhilePausedAndRestartsAtStop) {
  RecordingSource source(2, CountingSamples(0));
  OutputPtr output = MakeOutput();
  ASSERT_EQ(output->Open(2, 48000, &source), S_OK);
  EXPECT_EQ(ClockOf(output.get()), 0);
  ASSERT_EQ(output->Start(), S_OK);

  const LONGLONG firstTick = WaitForClock(output.get(), 1);
  const auto firstTickWall = WallClock::now();
  LONGLONG last = firstTick;
  while (WallClock::now() - firstTickWall < milliseconds(1000)) {
    const LONGLONG now = ClockOf(output.get());
    ASSERT_GE(now, last) << "the clock ran backwards";
    last = now;
    std::this_thread::sleep_for(milliseconds(3));
  }
  const double wallUnits =
      std::chrono::duration<double>(WallClock::now() - firstTickWall).count() * 10000000.0;
  const double ratio = static_cast<double>(last - firstTick) / wallUnits;
  EXPECT_GT(ratio, 0.5);
  EXPECT_LT(ratio, 1.5);

  ASSERT_EQ(output->Pause(TRUE), S_OK);
  const LONGLONG paused = ClockOf(output.get());
  std::this_thread::sleep_for(milliseconds(150));
  EXPECT_EQ(ClockOf(output.get()), paused);
  ASSERT_EQ(output->Pause(FALSE), S_OK);
  EXPECT_GE(ClockOf(output.get()), paused);
  EXPECT_GT(WaitForClock(output.get(), paused + 100 * kMs), paused + 100 * kMs - 1);

  const LONGLONG beforeStop = ClockOf(output.get());
  ASSERT_EQ(output->Stop(), S_OK);
  EXPECT_EQ(ClockOf(output.get()), 0);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(ClockOf(output.get()), 0);
  ASSERT_EQ(output->Start(), S_OK);
  const LONGLONG restarted = WaitForClock(output.get(), 1);
  EXPECT_GT(restarted, 0);
  EXPECT_LT(restarted, beforeStop) << "the clock went on from before Stop";
  EXPECT_EQ(output->Close(), S_OK);
}

struct Format {
  int channels;
  int samplesPerSecond;
};

TEST_F(DsOutputTest, RefusesFormatsTheFeederCannotServe) {
  const Format refused[] = {
      {1, 8000},    // a 3,200-byte buffer holds no whole unit
      {6, 44100},   // 12-byte frames do not divide a unit
      {3, 44100},   {7, 48000}, {0, 44100}, {2, 0}, {-2, -44100},
      {2, INT_MAX},  // more bytes per second than fit in 32 bits
  };
  for (const Format& format : refused) {
    RecordingSource source(2, CountingSamples(0));
    OutputPtr output = MakeOutput();
    EXPECT_EQ(output->Open(format.channels, format.samplesPerSecond, &source), E_FAIL)
        << format.channels << " x " << format.samplesPerSecond;
    EXPECT_EQ(output->SetVolume(255), E_POINTER);
  }
  const Format accepted[] = {{1, 22050}, {2, 44100}, {2, 32000}, {4, 48000}};
  for (const Format& format : accepted) {
    RecordingSource source(format.channels, CountingSamples(0));
    OutputPtr output = MakeOutput();
    EXPECT_EQ(output->Open(format.channels, format.samplesPerSecond, &source), S_OK)
        << format.channels << " x " << format.samplesPerSecond;
  }
}

TEST_F(DsOutputTest, VolumeReachesTheBufferAsAnAttenuation) {
  constexpr std::int16_t kLoud = 20000;
  RecordingSource source(2, [](std::size_t) { return kLoud; });
  OutputPtr output = MakeOutput();
  EXPECT_EQ(output->SetVolume(128), E_POINTER) << "no buffer before Open";
  ASSERT_EQ(output->Open(2, 44100, &source), S_OK);
  EXPECT_EQ(output->SetVolume(256), DSERR_INVALIDPARAM) << "levels above 0 are refused";
  ASSERT_EQ(output->SetVolume(128), S_OK);
  PlayUntil(output.get(), 300 * kMs);
  output.reset();

  // Volume 128 is -8.97 dB.
  const std::int16_t expected = static_cast<std::int16_t>(std::lrint(kLoud * std::pow(10.0, -897 / 2000.0)));
  const std::vector<std::int16_t> sound = WithoutSilence(capture_.Samples());
  ASSERT_FALSE(sound.empty());
  EXPECT_EQ(std::count(sound.begin(), sound.end(), expected), static_cast<std::ptrdiff_t>(sound.size()));
}

TEST_F(DsOutputTest, PlaybackGoesOnAfterALostBufferOrAFailedLock) {
  for (const HRESULT failure : {DSERR_BUFFERLOST, E_FAIL}) {
    SCOPED_TRACE(failure);
    capture_.Redirect();
    RecordingSource source(2, CountingSamples(3));
    OutputPtr output = MakeOutput();
    ASSERT_EQ(output->Open(2, 44100, &source), S_OK);
    ASSERT_EQ(output->Start(), S_OK);
    const LONGLONG before = WaitForClock(output.get(), 200 * kMs);
    DirectSoundFailNextLock(failure);
    EXPECT_GE(WaitForClock(output.get(), before + 400 * kMs), before + 400 * kMs);
    output->Stop();
    output.reset();

    // A lost buffer stops for a moment; the sound itself stays whole.
    const std::vector<std::int16_t> sound = WithoutSilence(capture_.Samples());
    ASSERT_LE(sound.size(), source.Delivered().size());
    ASSERT_GE(sound.size(), 2u * 44100 / 2);
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), source.Delivered().begin()));
  }
}

TEST_F(DsOutputTest, TwoOutputsPlayAtOnceAndShareTheWindowClass) {
  DiskAudioCapture secondCapture;
  RecordingSource firstSource(2, CountingSamples(1));
  RecordingSource secondSource(2, CountingSamples(2));
  OutputPtr first = MakeOutput();
  OutputPtr second = MakeOutput();
  capture_.Redirect();
  ASSERT_EQ(first->Open(2, 44100, &firstSource), S_OK);
  secondCapture.Redirect();
  ASSERT_EQ(second->Open(2, 44100, &secondSource), S_OK);
  ASSERT_EQ(first->Start(), S_OK);
  ASSERT_EQ(second->Start(), S_OK);
  EXPECT_GE(WaitForClock(first.get(), 400 * kMs), 400 * kMs);
  EXPECT_GE(WaitForClock(second.get(), 400 * kMs), 400 * kMs);

  first->Stop();
  first->Close();
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"CMorvaVideoSound_DS";
  EXPECT_EQ(RegisterClassW(&windowClass), 0) << "the class must stay while the second window exists";
  const LONGLONG secondAfterFirstClosed = ClockOf(second.get());
  EXPECT_GE(WaitForClock(second.get(), secondAfterFirstClosed + 200 * kMs), secondAfterFirstClosed + 200 * kMs);
  second->Stop();
  second->Close();
  const ATOM again = RegisterClassW(&windowClass);
  EXPECT_NE(again, 0) << "the last Close unregisters the class";
  if (again != 0) UnregisterClassW(windowClass.lpszClassName, nullptr);

  first.reset();
  second.reset();
  ExpectPlayedInOrder(capture_.Samples(), firstSource.Delivered());
  ExpectPlayedInOrder(secondCapture.Samples(), secondSource.Delivered());
}

TEST_F(DsOutputTest, StagingFillsOverSeveralTurnsBeforeAnythingIsWritten) {
  RecordingSource source(2, CountingSamples(0), 250);
  OutputPtr output = MakeOutput();
  ASSERT_EQ(output->Open(2, 44100, &source), S_OK);
  PlayUntil(output.get(), 50 * kMs);
  output.reset();

  const std::vector<int> expected = {1000, 750, 500, 250, 1000};
  ASSERT_GE(source.Asked().size(), expected.size());
  EXPECT_EQ(std::vector<int>(source.Asked().begin(), source.Asked().begin() + 5), expected);
  ExpectPlayedInOrder(capture_.Samples(), source.Delivered());
}

// A source that runs dry: the device plays silence, never the buffer's old
// contents again, and the clock holds until the sound comes back; then the
// sound goes on where it stopped.
TEST_F(DsOutputTest, AnUnderrunPlaysSilenceAndHoldsTheClock) {
  RecordingSource source(2, CountingSamples(4));
  OutputPtr output = MakeOutput();
  ASSERT_EQ(output->Open(2, 44100, &source), S_OK);
  ASSERT_EQ(output->Start(), S_OK);
  EXPECT_GE(WaitForClock(output.get(), 300 * kMs), 300 * kMs);
  source.SetDry(true);
  // The 200 ms buffer runs out well within this.
  std::this_thread::sleep_for(milliseconds(400));
  const LONGLONG held = ClockOf(output.get());
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(ClockOf(output.get()), held) << "the clock ran through the silence";
  source.SetDry(false);
  EXPECT_GE(WaitForClock(output.get(), held + 300 * kMs), held + 300 * kMs);
  output->Stop();
  output.reset();

  const std::vector<std::int16_t> received = capture_.Samples();
  const std::vector<std::int16_t> sound = WithoutSilence(received);
  ASSERT_LE(sound.size(), source.Delivered().size());
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), source.Delivered().begin()))
      << "sound repeated, lost or out of order";
  EXPECT_GE(sound.size(), 2u * 44100 * 6 / 10);
  EXPECT_GE(LongestSilenceWithin(received), 2u * 44100 * 3 / 10);
  // Held at the end of the sound before the silence.
  EXPECT_LE(held * 44100 / 10000000, static_cast<LONGLONG>(source.Delivered().size() / 2));
}

TEST_F(DsOutputTest, NothingPlaysWhileTheSourceHasNothingOrThereIsNoSource) {
  RecordingSource empty(2, CountingSamples(0), 0);
  for (IMorvaVideoSoundCB* source : {static_cast<IMorvaVideoSoundCB*>(&empty), static_cast<IMorvaVideoSoundCB*>(nullptr)}) {
    OutputPtr output = MakeOutput();
    ASSERT_EQ(output->Open(2, 44100, source), S_OK);
    ASSERT_EQ(output->Start(), S_OK);
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(ClockOf(output.get()), 0);
    output->Stop();
  }
  EXPECT_GT(empty.Calls(), 0);
  EXPECT_TRUE(WithoutSilence(capture_.Samples()).empty());
}

TEST_F(DsOutputTest, OpenOnAnOpenedOutputClosesItFirst) {
  RecordingSource first(2, CountingSamples(1));
  RecordingSource second(1, CountingSamples(2));
  OutputPtr output = MakeOutput();
  ASSERT_EQ(output->Open(2, 44100, &first), S_OK);
  ASSERT_EQ(output->Start(), S_OK);
  EXPECT_GE(WaitForClock(output.get(), 50 * kMs), 50 * kMs);

  ASSERT_EQ(output->Open(1, 22050, &second), S_OK);
  const int firstCalls = first.Calls();
  EXPECT_EQ(ClockOf(output.get()), 0) << "a new opening starts its clock at 0";
  ASSERT_EQ(output->Start(), S_OK);
  EXPECT_GE(WaitForClock(output.get(), 100 * kMs), 100 * kMs);
  output->Stop();
  output->Close();
  EXPECT_EQ(first.Calls(), firstCalls) << "the first opening's feeder still runs";
  // An empty staging block holds 2,000 mono frames.
  ASSERT_FALSE(second.Asked().empty());
  EXPECT_EQ(second.Asked().front(), 2000);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"CMorvaVideoSound_DS";
  const ATOM registered = RegisterClassW(&windowClass);
  EXPECT_NE(registered, 0) << "a window of the first opening was left behind";
  if (registered != 0) UnregisterClassW(windowClass.lpszClassName, nullptr);
}

TEST(DsOutputLifecycleTest, UnopenedOutputAnswersHarmlessly) {
  OutputPtr output = MakeOutput();
  EXPECT_EQ(output->Close(), S_OK);
  EXPECT_EQ(output->Close(), S_OK);
  EXPECT_EQ(output->Start(), S_OK);
  EXPECT_EQ(output->Pause(TRUE), S_OK);
  EXPECT_EQ(output->Pause(FALSE), S_OK);
  EXPECT_EQ(output->Stop(), S_OK);
  EXPECT_EQ(ClockOf(output.get()), 0);
  EXPECT_EQ(output->GetTime(nullptr), E_POINTER);

  void* answer = &answer;
  EXPECT_EQ(output->QueryInterface(IID_IUnknown, &answer), E_NOTIMPL);
  EXPECT_EQ(answer, &answer) << "the out pointer is left untouched";
  EXPECT_EQ(output->AddRef(), 2u);
  EXPECT_EQ(output->Release(), 1u);
}

}  // namespace
