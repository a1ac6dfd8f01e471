// Seeking: the sound output is stopped before anything moves and started
// again only when the movie was playing; a seek by frame that cannot be
// made leaves the sound, the queues, the seek point and the file position
// alone.
#include <memory>

#include "player_fixture.h"

namespace {

// Three pictures, 0.04 s each; the host has taken picture 0 before the
// case brings the player into its status and seeks.
TEST_F(PlayerTest, ASeekStopsTheSoundFirstAndRestartsItOnlyWhenPlaying) {
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
  auto takeFrame = [&] { return WaitFor([&] { return object_->GetFrame(&request, FALSE) == S_OK; }); };
  const auto nothing = [] {};
  const auto play = [this] { ASSERT_EQ(object_->Play(), S_OK); };
  const auto pause = [this] { ASSERT_EQ(object_->Pause(TRUE), S_OK); };
  const auto playToTheEnd = [&] {
    ASSERT_EQ(object_->Play(), S_OK);
    ASSERT_TRUE(takeFrame());
    ASSERT_TRUE(takeFrame());
    ASSERT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
  };
  struct Case {
    const char* name;
    DWORD rate;
    LONGLONG frameCount;
    std::function<void()> reach;
    LONG status;
    LONG mode;
    std::vector<std::string> soundCalls;  // what the seek calls on the output
    bool repositions;
    LONGLONG nextFrame;
    LONGLONG nextTime;
  };
  const std::vector<std::string> none;
  const std::vector<std::string> stop = {"Stop"};
  const std::vector<std::string> stopAndStart = {"Stop", "Start"};
  const LONGLONG secondStart = kFrameTime & ~255;
  const Case cases[] = {
      {"stopped, by time", 25, 3, nothing, MORVA_STATUS_STOPPED, MORVA_SEEK_TIME, stop, true, 2, 2 * kFrameTime},
      {"playing, by time", 25, 3, play, MORVA_STATUS_PLAYING, MORVA_SEEK_TIME, stopAndStart, true, 2, 2 * kFrameTime},
      {"paused, by time", 25, 3, pause, MORVA_STATUS_PAUSED, MORVA_SEEK_TIME, stop, true, 2, 2 * kFrameTime},
      {"ended, by time", 25, 3, playToTheEnd, MORVA_STATUS_ENDED, MORVA_SEEK_TIME, stop, true, 2, 2 * kFrameTime},
      {"playing, by frame", 25, 3, play, MORVA_STATUS_PLAYING, MORVA_SEEK_FRAME, stopAndStart, true, 2, 2 * kFrameTime},
      {"by frame at rate 0", 0, 3, play, MORVA_STATUS_PLAYING, MORVA_SEEK_FRAME, none, false, 1, secondStart},
      {"by frame without frames", 25, 0, play, MORVA_STATUS_PLAYING, MORVA_SEEK_FRAME, none, false, 1, secondStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScript();
    ResetFakes();
    ScriptMovie(3, false);
    script_.info.rate = c.rate;
    script_.info.frameCount = c.frameCount;
    auto callsAtSeek = std::make_shared<std::vector<std::string>>();
    script_.onSeek = [this, callsAtSeek] { *callsAtSeek = sound_.Calls(); };
    ASSERT_EQ(OpenScript(), S_OK);
    ASSERT_TRUE(takeFrame());
    ASSERT_EQ(request.frameNumber, 0);
    c.reach();
    ASSERT_EQ(Status(), c.status);
    const std::size_t callsBefore = sound_.Calls().size();
    const std::size_t seeksBefore = DemuxerSeeks().size();

    const LONGLONG position = c.mode == MORVA_SEEK_TIME ? 2 * kFrameTime : 2;
    ASSERT_EQ(object_->Seek(position, c.mode), S_OK);
    const std::vector<std::string> calls = sound_.Calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(callsBefore), calls.end()),
              c.soundCalls);
    EXPECT_EQ(DemuxerSeeks().size(), seeksBefore + (c.repositions ? 1 : 0));
    if (c.repositions) {
      ASSERT_FALSE(callsAtSeek->empty());
      EXPECT_EQ(callsAtSeek->back(), "Stop");
    }
    EXPECT_EQ(Status(), c.status);
    ASSERT_TRUE(takeFrame());
    EXPECT_EQ(request.frameNumber, c.nextFrame);
    EXPECT_EQ(request.time, c.nextTime);
  }
}

}  // namespace
