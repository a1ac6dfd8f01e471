// Movies and hosts at the edges of ordinary playback, through the library as
// a host loads it: files without an index, ffmpeg's own MPEG-1 tag, Play sent
// again to the silent output, and a host that stops taking pictures while the
// built-in output plays the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library_host.h"
#include "support/avi_fixtures.h"
#include "support/disk_audio.h"
#include "support/play_to_the_end.h"
#include "support/temp_file.h"
#include "support/wait_for.h"

namespace {

using std::chrono::milliseconds;
using WallClock = std::chrono::steady_clock;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

class PlaybackEdgesTest : public LibraryObjectTest {
 protected:
  // Takes every frame due now; the last one's number, or `last` if none.
  LONGLONG TakeDueFrames(LONGLONG last) {
    std::vector<BYTE> pixels(kWidth * kHeight * 4);
    while (object_->IsNextFrame()) {
      FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
      if (object_->GetFrame(&request, FALSE) == S_OK) last = request.frameNumber;
    }
    return last;
  }
  // Takes frames as they fall due for `duration`.
  LONGLONG PlayFor(milliseconds duration, LONGLONG last) {
    const auto end = WallClock::now() + duration;
    while (WallClock::now() < end) {
      last = TakeDueFrames(last);
      std::this_thread::sleep_for(milliseconds(2));
    }
    return last;
  }
};

// An interrupted recording has no idx1 (nor OpenDML index): nothing of it
// could be played, so it is not opened.
TEST_F(PlaybackEdgesTest, AMovieWithoutAnyIndexIsRefused) {
  const std::string movie = ReadWholeFile(MoviePath("video_only"));
  const std::size_t idx1 = movie.rfind("idx1");
  ASSERT_NE(idx1, std::string::npos);
  std::string junk = movie;
  junk.replace(idx1, 4, "JUNK");
  struct Case {
    const char* what;
    std::string bytes;
    HRESULT opened;
  };
  const Case cases[] = {
      {"the whole movie", movie, S_OK},
      {"its idx1 made junk", junk, MORVA_E_OPEN_FAILED},
      {"cut off before its idx1", movie.substr(0, idx1), MORVA_E_OPEN_FAILED},
  };
  Create(&sound_);
  for (const Case& c : cases) {
    const TempFile file(c.bytes, ".avi");
    EXPECT_EQ(OpenPath(file.path()), c.opened) << c.what;
    EXPECT_EQ(Status(), c.opened == S_OK ? MORVA_STATUS_STOPPED : MORVA_STATUS_ERROR) << c.what;
  }
}

// ffmpeg tags MPEG-1 video "mpg1" unless told otherwise.
TEST_F(PlaybackEdgesTest, AMovieWithFfmpegsOwnMpeg1TagPlays) {
  Create(&sound_);
  ASSERT_EQ(OpenPath(MoviePath("mpeg1_default_tag")), S_OK);
  VideoInfo info{};
  ASSERT_EQ(object_->GetVideoInfo(&info), S_OK);
  EXPECT_EQ(info.frameCount, 25);
  std::vector<LONGLONG> every(25);
  std::iota(every.begin(), every.end(), 0);
  EXPECT_EQ(PlayToTheEnd(object_, sound_, kWidth, kHeight), every);
}

// The silent output's clock counts real time from an instant that the test
// knows only to lie between two wall times.
struct ClockOrigin {
  WallClock::time_point earliest;
  WallClock::time_point latest;

  // The wall time by which the clock has surely passed `time` (100 ns units).
  WallClock::time_point Passes(LONGLONG time) const { return latest + std::chrono::nanoseconds(time * 100); }
  // The most it can read at `now`.
  LONGLONG AtMost(WallClock::time_point now) const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now - earliest).count() / 100;
  }
  // The clock held from a Pause(TRUE) made between `pausing` and `paused`
  // to a resume made between `resuming` and `resumed`.
  void Held(WallClock::time_point pausing, WallClock::time_point paused, WallClock::time_point resuming,
            WallClock::time_point resumed) {
    earliest += resuming - paused;
    latest += resumed - pausing;
  }
};

// Play while playing, and Play to resume from a pause, keep the silent
// output's clock: once it has passed the next frame's start that frame is
// due at once, not as late as the movie had played, and no frame is due
// before its time.
TEST_F(PlaybackEdgesTest, PlayAgainKeepsTheSilentOutputsClock) {
  Create(nullptr);
  ASSERT_EQ(OpenPath(MoviePath("video_only")), S_OK);
  VideoInfo info{};
  ASSERT_EQ(object_->GetVideoInfo(&info), S_OK);
  // The player rounds frame times down to a multiple of 256.
  const auto frameStart = [&](LONGLONG frame) { return (frame * 10000000 * info.scale / info.rate) & ~LONGLONG{255}; };
  ClockOrigin origin{WallClock::now(), {}};
  ASSERT_EQ(object_->Play(), S_OK);
  origin.latest = WallClock::now();
  LONGLONG last = -1;
  ASSERT_TRUE(WaitFor([&] { return (last = TakeDueFrames(last)) >= 5; }));
  const auto expectTheFramesDue = [&](const char* after) {
    const LONGLONG before = last;
    ASSERT_TRUE(WaitFor([&] { return WallClock::now() >= origin.Passes(frameStart(before + 1)); })) << after;
    last = TakeDueFrames(before);
    EXPECT_GT(last, before) << after;
    EXPECT_LE(frameStart(last), origin.AtMost(WallClock::now())) << after;
  };
  ASSERT_EQ(object_->Play(), S_OK);
  expectTheFramesDue("Play while playing");
  const auto pausing = WallClock::now();
  ASSERT_EQ(object_->Pause(TRUE), S_OK);
  const auto paused = WallClock::now();
  last = TakeDueFrames(last);
  // Time that a resume must not count.
  std::this_thread::sleep_for(milliseconds(100));
  const auto resuming = WallClock::now();
  ASSERT_EQ(object_->Play(), S_OK);
  origin.Held(pausing, paused, resuming, WallClock::now());
  EXPECT_EQ(Status(), MORVA_STATUS_PLAYING);
  expectTheFramesDue("Play while paused");
}

// Restores SDL's audio driver choice, which a disk capture changes for the
// whole process.
class AudioDriverRestore {
 public:
  AudioDriverRestore() {
    if (const char* driver = std::getenv("SDL_AUDIODRIVER")) saved_ = driver;
  }
  ~AudioDriverRestore() {
    if (saved_) {
      setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  std::optional<std::string> saved_;
};

// A host that stops taking pictures fills the video queue, so decoding
// stops and the sound runs dry: the built-in output then plays silence,
// never its looping buffer's old sound again (200 ms of 44.1 kHz stereo:
// a replay repeats the samples 17,640 samples earlier).
TEST_F(PlaybackEdgesTest, AHostThatStallsHearsSilenceNotARepeat) {
  const AudioDriverRestore restore;
  const DiskAudioCapture capture;
  Create(nullptr);
  ASSERT_EQ(OpenPath(MoviePath("mpeg1_noise")), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  LONGLONG last = PlayFor(milliseconds(500), -1);
  std::this_thread::sleep_for(milliseconds(2500));
  EXPECT_TRUE(WaitFor([&] {
    last = TakeDueFrames(last);
    return Status() == MORVA_STATUS_ENDED && !object_->IsNextFrame();
  }, 15000));
  EXPECT_GE(last, 90);
  object_->Release();
  object_ = nullptr;

  const std::vector<std::int16_t> received = capture.Samples();
  constexpr std::size_t kLoopSamples = 17640;
  constexpr std::size_t kRepeatRun = 64;
  std::size_t run = 0;
  std::size_t longestRepeat = 0;
  for (std::size_t at = kLoopSamples; at < received.size(); ++at) {
    run = received[at] != 0 && received[at] == received[at - kLoopSamples] ? run + 1 : 0;
    longestRepeat = std::max(longestRepeat, run);
  }
  EXPECT_LT(longestRepeat, kRepeatRun) << "earlier sound played again";
  EXPECT_GE(LongestSilenceWithin(received), 2u * 44100) << "no silence while the sound ran dry";
}

}  // namespace
