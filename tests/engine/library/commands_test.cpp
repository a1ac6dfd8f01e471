// Commands as a host expects them: Stop rewinds to where Open leaves the
// movie, a seek that cannot be done changes nothing, a Play whose sound
// output cannot start changes nothing, the movie ends once its sound has
// been heard, and Close drops a posted open that has not run.
#include <chrono>
#include <thread>

#include "host_playback.h"
#include "support/wait_for.h"

namespace {

constexpr std::size_t kSoundStart = 4 * 441 * 10;  // 0.1 s of stereo sound

// In the middle and after the end: the frames and the sound after Stop and
// Play are those after Open and Play, and the movie ends again.
TEST_F(HostPlaybackTest, StopRewindsTheMovieToWhereOpenLeavesIt) {
  struct Case {
    const char* movie;
    std::size_t pcmBytes;
  };
  for (const Case& c : {Case{"vp8_mp2", kSoundStart}, Case{"video_only", 0}}) {
    SCOPED_TRACE(c.movie);
    Create();
    ASSERT_EQ(Open(c.movie), S_OK);
    const Played opened = PlayFor(12, c.pcmBytes);
    ASSERT_EQ(opened.frames.size(), 12u);
    ASSERT_EQ(opened.pcm.size(), c.pcmBytes);
    ASSERT_EQ(object_->Stop(), S_OK);
    EXPECT_EQ(Status(), MORVA_STATUS_STOPPED);
    const Played stopped = PlayFor(12, c.pcmBytes);
    EXPECT_EQ(stopped.frames, opened.frames);
    EXPECT_EQ(stopped.pcm, opened.pcm);
    EXPECT_EQ(Status(), MORVA_STATUS_PLAYING);

    PlayToTheEnd();
    ASSERT_EQ(Status(), MORVA_STATUS_ENDED);
    ASSERT_EQ(object_->Stop(), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Status(), MORVA_STATUS_STOPPED);
    const Played again = PlayFor(12, c.pcmBytes);
    EXPECT_EQ(again.frames, opened.frames);
    EXPECT_EQ(again.pcm, opened.pcm);
    const Played rest = PlayToTheEnd();
    EXPECT_EQ(Status(), MORVA_STATUS_ENDED);
    EXPECT_FALSE(rest.frames.empty());
    Release();
  }
}

// A movie without video frames cannot seek by frame: the sound is not
// stopped, and the movie plays on and ends.
TEST_F(HostPlaybackTest, ASeekByFrameInAMovieWithoutVideoChangesNothing) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    Create();
    ASSERT_EQ(Open("audio_only"), S_OK);
    const Played begun = PlayFor(0, kSoundStart);
    ASSERT_EQ(begun.pcm.size(), kSoundStart);
    if (paused) {
      ASSERT_EQ(object_->Pause(TRUE), S_OK);
    }
    const LONG status = Status();
    const std::size_t calls = sound_.Calls().size();
    EXPECT_EQ(object_->Seek(5, MORVA_SEEK_FRAME), S_OK);
    EXPECT_EQ(Status(), status);
    EXPECT_EQ(sound_.Calls().size(), calls);
    if (paused) {
      ASSERT_EQ(object_->Pause(FALSE), S_OK);
    }
    const Played rest = PlayToTheEnd();
    EXPECT_EQ(Status(), MORVA_STATUS_ENDED);
    EXPECT_GT(rest.pcm.size(), 0u);
    Release();
  }
}

TEST_F(HostPlaybackTest, APlayWhoseSoundOutputCannotStartLeavesTheStatus) {
  Create();
  ASSERT_EQ(Open("vp8_mp2"), S_OK);
  sound_.FailStart(true);
  EXPECT_EQ(object_->Play(), E_FAIL);
  EXPECT_EQ(Status(), MORVA_STATUS_STOPPED);
  sound_.FailStart(false);
  ASSERT_EQ(object_->Play(), S_OK);
  ASSERT_EQ(object_->Pause(TRUE), S_OK);
  sound_.FailStart(true);
  EXPECT_EQ(object_->Play(), E_FAIL);
  EXPECT_EQ(Status(), MORVA_STATUS_PAUSED);
}

// The sound of the fixtures ends 1.0187 s in (39 blocks of 1,152 samples
// at 44.1 kHz), after the last picture's start at 0.96 s.
TEST_F(HostPlaybackTest, TheMovieEndsOnceTheClockHasPassedTheEndOfItsSound) {
  Create();
  ASSERT_EQ(Open("vp8_mp2"), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  sound_.SetClock(9600000);
  std::vector<BYTE> pixels(kMovieWidth * kMovieHeight * 4);
  int frames = 0;
  ASSERT_TRUE(WaitFor([&] {
    FrameRequest request{pixels.data(), 0, kMovieWidth * 4, kMovieWidth, kMovieHeight, MORVA_PIXFMT_RGB32, -1, -1};
    while (object_->IsNextFrame() && object_->GetFrame(&request, FALSE) == S_OK) ++frames;
    const std::vector<BYTE> pcm = sound_.Pull(441);
    // Silence for a whole pull: the sound's last block has been taken.
    return frames == 25 && !pcm.empty() && pcm == std::vector<BYTE>(pcm.size(), 0);
  }));
  for (const LONGLONG clock : {9600000, 10000000}) {
    sound_.SetClock(clock);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Status(), MORVA_STATUS_PLAYING) << clock;
  }
  sound_.SetClock(10200000);
  EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
}

// The worker usually takes the close first, as a synchronous command; the
// open may also have run just before it, and is closed then.
TEST_F(HostPlaybackTest, ACloseDropsAPostedOpenThatHasNotRun) {
  Create();
  ASSERT_EQ(Open("vp8_mp2", TRUE), S_OK);
  ASSERT_EQ(object_->Close(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Status(), MORVA_STATUS_CLOSED);
  EXPECT_FALSE(reader_.IsOpen());
}

}  // namespace
