// Commands, lifecycle and the audio feed of the player.
#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <thread>

#include "direct_player.h"
#include "engine/player/morva_player.h"
#include "player_fixture.h"

namespace {

TEST_F(PlayerTest, PacketsWaitInPresentationOrderAcrossStreams) {
  script_.types.push_back(VideoType(FOURCC_MPG1, kWidth, kHeight));
  script_.types.push_back(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  script_.info = {kWidth, kHeight, 25, 1, 44100, 2, 1200000, 3};
  script_.packets = {{0, 0, 0, 400000, {1}, 0},
                     {1, 0, 0, 260000, {9}, 0},
                     {0, 1, 400000, 800000, {2}, 0},
                     {1, 1, 260000, 520000, {9, 9}, 1},
                     {0, 2, 800000, 1200000, {3}, 1}};
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_TRUE(WaitFor([] { return FakeDecodeOrder().size() == 5; }));
  EXPECT_EQ(FakeDecodeOrder(), (std::vector<std::string>{"V1", "A1", "A2", "V2", "V3"}));
}

TEST_F(PlayerTest, PlayingToTheEndDeliversEveryPictureOnceInOrderAtItsTime) {
  ScriptMovie(12, false);
  ASSERT_EQ(OpenScript(), S_OK);
  EXPECT_EQ(Status(), MORVA_STATUS_STOPPED);
  EXPECT_FALSE(object_->IsNextFrame());
  ASSERT_EQ(object_->Play(), S_OK);
  for (int i = 0; i < 12; ++i) {
    std::vector<BYTE> pixels;
    const FrameRequest taken = TakeFrameAt(i * kFrameTime & ~255, &pixels);
    EXPECT_EQ(taken.frameNumber, i);
    EXPECT_EQ(taken.time, i * kFrameTime & ~255);
    EXPECT_EQ(pixels[0], i + 1);
    EXPECT_EQ(pixels.back(), i + 1);
  }
  EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
  sound_.SetClock(100 * kFrameTime);
  EXPECT_FALSE(object_->IsNextFrame());
  EXPECT_EQ(object_->Close(), S_OK);
  const std::vector<std::string> calls = sound_.Calls();
  EXPECT_EQ(calls.front(), "Open 0 0");
}

TEST_F(PlayerTest, SeeksByFrameAndTimeClampAndSetTheSeekBase) {
  ScriptMovie(0, false);
  script_.info = {kWidth, kHeight, 30000, 1001, 0, 0, 200 * 333667, 200};
  for (int i = 0; i < 200; ++i) {
    const LONGLONG start = static_cast<LONGLONG>(i) * 10000000 * 1001 / 30000;
    const LONGLONG end = static_cast<LONGLONG>(i + 1) * 10000000 * 1001 / 30000;
    script_.packets.push_back({0, i, start, end, {static_cast<BYTE>(i % 250 + 1)}, i == 199});
  }
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  EXPECT_EQ(object_->Seek(100, MORVA_SEEK_FRAME), S_OK);
  std::vector<BYTE> pixels;
  const FrameRequest taken = TakeFrameAt(0, &pixels);
  EXPECT_EQ(taken.frameNumber, 100);
  EXPECT_EQ(taken.time, 33366666);  // the seek point: the frame started 66 units earlier

  EXPECT_EQ(object_->Seek(1000, MORVA_SEEK_FRAME), S_OK);
  EXPECT_EQ(object_->Seek(-5, MORVA_SEEK_TIME), S_OK);
  EXPECT_EQ(object_->Seek(script_.info.duration + 7, MORVA_SEEK_TIME), S_OK);
  const std::vector<LONGLONG> seeks = DemuxerSeeks();
  ASSERT_EQ(seeks.size(), 5u);  // the open's own seek first
  EXPECT_EQ(seeks[1], 100);
  EXPECT_EQ(seeks[2], 199);
  EXPECT_EQ(seeks[3], 0);
  EXPECT_EQ(seeks[4], script_.info.duration);
  // A seek to the end keeps playing, and the worker's next step may already
  // have found the end of the data.
  EXPECT_THAT(Status(), ::testing::AnyOf(MORVA_STATUS_PLAYING, MORVA_STATUS_ENDED));
}

TEST_F(PlayerTest, BlocksAreTimedFromTheSeekPointInUnitsOf256) {
  ScriptMovie(0, false);
  script_.info = {kWidth, kHeight, 25, 1, 0, 0, 10000000, 25};
  script_.packets = {{0, 12, 5000300, 5400000, {7}, 1}};
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  ASSERT_EQ(object_->Seek(5000000, MORVA_SEEK_TIME), S_OK);
  std::vector<BYTE> pixels;
  const FrameRequest taken = TakeFrameAt(256, &pixels);
  EXPECT_EQ(taken.time, 5000256);
  EXPECT_EQ(taken.frameNumber, 12);
}

TEST_F(PlayerTest, ASeekByFrameWithoutVideoFramesChangesNothing) {
  ScriptMovie(3, false);
  script_.info.frameCount = 0;
  ASSERT_EQ(OpenScript(), S_OK);
  EXPECT_EQ(object_->Seek(2, MORVA_SEEK_FRAME), S_OK);
  EXPECT_EQ(DemuxerSeeks().size(), 1u);
}

TEST_F(PlayerTest, FilesWithAStreamThePlayerDoesNotTakeAreRefused) {
  struct Case {
    const char* name;
    std::function<AM_MEDIA_TYPE()> type;
  };
  const Case cases[] = {
      {"layer III audio", [] { return AudioType(0x55, 2, 44100); }},
      {"PCM audio", [] { return AudioType(WAVE_FORMAT_PCM, 2, 44100); }},
      {"XVID video", [] { return VideoType(MAKEFOURCC('X', 'V', 'I', 'D'), kWidth, kHeight); }},
  };
  for (const Case& c : cases) {
    script_.types.push_back(VideoType(FOURCC_MPG1, kWidth, kHeight));
    script_.types.push_back(c.type());
    EXPECT_EQ(OpenScript(), E_FAIL) << c.name;
    EXPECT_EQ(Status(), MORVA_STATUS_ERROR) << c.name;
    VideoInfo info{};
    EXPECT_EQ(object_->GetVideoInfo(&info), E_FAIL) << c.name;
    for (AM_MEDIA_TYPE& type : script_.types) MediaTypeFree(&type);
    script_.types.clear();
  }
  script_.failOpen = true;
  EXPECT_EQ(OpenScript(), MORVA_E_OPEN_FAILED);
  EXPECT_EQ(Status(), MORVA_STATUS_ERROR);
}

// The two MPEG-1 tags name the codec in any letter case; other tags stay
// refused.
TEST_F(PlayerTest, MpegVideoTagsAreTakenInAnyLetterCase) {
  struct Case {
    DWORD fourcc;
    HRESULT opened;
  };
  const Case cases[] = {{MAKEFOURCC('m', 'p', 'g', '1'), S_OK},  {MAKEFOURCC('M', 'p', 'E', 'g'), S_OK},
                        {MAKEFOURCC('m', 'P', 'G', '1'), S_OK},  {MAKEFOURCC('m', 'p', 'g', '2'), E_FAIL},
                        {MAKEFOURCC('M', 'P', 'G', '\x11'), E_FAIL}, {MAKEFOURCC('v', 'p', '8', '0'), E_FAIL}};
  for (const Case& c : cases) {
    script_.types.push_back(VideoType(c.fourcc, kWidth, kHeight));
    EXPECT_EQ(OpenScript(), c.opened) << std::hex << c.fourcc;
    for (AM_MEDIA_TYPE& type : script_.types) MediaTypeFree(&type);
    script_.types.clear();
  }
}

TEST_F(PlayerTest, CommandsBeforeAnyOpen) {
  ASSERT_EQ(Create(), S_OK);
  EXPECT_EQ(object_->Play(), MORVA_E_NOT_OPEN);
  EXPECT_EQ(object_->Stop(), MORVA_E_NOT_OPEN);
  EXPECT_EQ(object_->Pause(TRUE), MORVA_E_NOT_OPEN);
  EXPECT_EQ(object_->Seek(0, MORVA_SEEK_TIME), S_OK);
  EXPECT_EQ(object_->SetVolume(10), MORVA_E_NOT_OPEN);
  VideoInfo info{1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(object_->GetVideoInfo(&info), MORVA_E_NOT_OPEN);
  EXPECT_EQ(info.width, 0);
  EXPECT_EQ(object_->GetVideoInfo(nullptr), E_POINTER);
  EXPECT_EQ(object_->GetStatus(nullptr), E_POINTER);
  EXPECT_EQ(object_->GetFrame(nullptr, FALSE), E_POINTER);
  EXPECT_EQ(object_->GetVersion(), 0x02010513u);
}

TEST_F(PlayerTest, PauseOnlyResumesFromPausedAndIsPassedToTheSoundOutput) {
  ScriptMovie(3, true);
  ASSERT_EQ(OpenScript(), S_OK);
  EXPECT_EQ(object_->Pause(FALSE), S_OK);
  EXPECT_EQ(Status(), MORVA_STATUS_STOPPED);
  EXPECT_EQ(object_->Pause(TRUE), S_OK);
  EXPECT_EQ(Status(), MORVA_STATUS_PAUSED);
  EXPECT_EQ(object_->Pause(FALSE), S_OK);
  EXPECT_EQ(Status(), MORVA_STATUS_PLAYING);
  EXPECT_EQ(object_->SetVolume(128), S_OK);
  const std::vector<std::string> calls = sound_.Calls();
  EXPECT_EQ(calls, (std::vector<std::string>{"Open 2 44100 cb", "Pause", "Resume", "Volume 128"}));
}

TEST_F(PlayerTest, TheAudioFeedDeliversBlocksWholeAndInOrderThenSilence) {
  script_.types.push_back(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  script_.info = {0, 0, 0, 0, 44100, 2, 2000000, 0};
  script_.packets = {{0, 0, 0, 1000000, {1}, 0}, {0, 1, 1000000, 2000000, {2}, 1}};
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  std::vector<BYTE> pcm;
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<BYTE> more = sound_.Pull(1000);
    pcm.insert(pcm.end(), more.begin(), more.end());
    return pcm.size() >= 2 * kFakeAudioFrameBytes;
  }));
  ASSERT_EQ(pcm.size(), 8000u + 1216u);  // three whole pulls and the rest
  EXPECT_EQ(pcm[kFakeAudioFrameBytes - 1], 1);
  EXPECT_EQ(pcm[kFakeAudioFrameBytes], 2);
  EXPECT_EQ(pcm.back(), 2);
  EXPECT_FALSE(object_->IsNextFrame());
  // The movie ends once the clock has passed the end of the last block.
  sound_.SetClock((2000000 & ~255) - 1);
  EXPECT_TRUE(SettlesAt([this] { return Status(); }, MORVA_STATUS_PLAYING));
  sound_.SetClock(2000000 & ~255);
  ASSERT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
  const std::vector<BYTE> silence = sound_.Pull(1000);
  EXPECT_EQ(silence, std::vector<BYTE>(4000, 0));
  sound_.SetClock(LONGLONG{1} << 40);
  EXPECT_FALSE(object_->IsNextFrame());
  ASSERT_EQ(object_->Pause(TRUE), S_OK);
  EXPECT_FALSE(object_->IsNextFrame());
}

// The seek drops the rest of the block being played along with the queue.
TEST_F(PlayerTest, AfterASeekTheFirstAudioIsTheFirstBlockDecodedAfterThePoint) {
  script_.types.push_back(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  script_.info = {0, 0, 0, 0, 44100, 2, 3000000, 0};
  script_.packets = {{0, 0, 0, 1000000, {1}, 0}, {0, 1, 1000000, 2000000, {2}, 0}, {0, 2, 2000000, 3000000, {3}, 1}};
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  std::vector<BYTE> pcm;
  ASSERT_TRUE(WaitFor([&] {
    pcm = sound_.Pull(100);
    return !pcm.empty();
  }));
  EXPECT_EQ(pcm.front(), 1);
  ASSERT_EQ(object_->Seek(2000000, MORVA_SEEK_TIME), S_OK);
  ASSERT_TRUE(WaitFor([&] {
    pcm = sound_.Pull(100);
    return !pcm.empty();
  }));
  EXPECT_EQ(pcm, std::vector<BYTE>(400, 3));
}

// Synchronous codes other than the commands' run nothing and fail; posted
// ones are dropped and the worker goes on.
TEST_F(PlayerTest, UnknownCommandCodesRunNothing) {
  ScriptMovie(2, false);
  SetDemuxerScript(script_);
  auto* player = new CMorvaPlayer;
  player->AddRef();
  EXPECT_EQ(player->SendCommand(42, 0, 0), E_FAIL);
  EXPECT_EQ(player->SendCommand(-1, 0, 0), E_FAIL);
  EXPECT_EQ(player->PostCommand(PLAYER_CMD_QUIT, 0, 0), S_OK);
  EXPECT_EQ(player->PostCommand(42, 0, 0), S_OK);
  ASSERT_EQ(player->PostCommand(PLAYER_CMD_OPEN, NewOpenRequest(&reader_, &sound_), 0), S_OK);
  EXPECT_TRUE(WaitFor([&] {
    LONG status = 0;
    player->GetStatus(&status);
    return status == MORVA_STATUS_STOPPED;
  }));
  EXPECT_EQ(player->SendCommand(PLAYER_CMD_PLAY, 0, 0), S_OK);
  player->Release();
}

TEST_F(PlayerTest, APostedOpenThatFailsLeavesTheErrorStatus) {
  ScriptMovie(2, false);
  script_.failOpen = true;
  ASSERT_EQ(OpenScript(TRUE), S_OK);
  EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ERROR; }));
}

TEST_F(PlayerTest, ClosingWhilePlayingStopsTheSoundBeforeClosingIt) {
  ScriptMovie(30, true);
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  ASSERT_TRUE(WaitFor([&] { return object_->IsNextFrame() != FALSE; }));
  ASSERT_EQ(object_->Close(), S_OK);
  EXPECT_EQ(Status(), MORVA_STATUS_CLOSED);
  const std::vector<std::string> calls = sound_.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "Stop");
  EXPECT_EQ(calls.back(), "Close");
  EXPECT_TRUE(sound_.Pull(100).empty());
}

// Posts go to the player itself: the library object's open closes first,
// synchronously, which would wait for the held open.
TEST_F(PlayerTest, TenPostedCommandsWaitTheEleventhIsRefusedAndReleaseDropsThem) {
  ScriptMovie(2, false);
  script_.holdOpen = true;
  SetDemuxerScript(script_);
  auto* player = new CMorvaPlayer;
  player->AddRef();
  auto openRequest = [this] { return NewOpenRequest(&reader_, &sound_); };
  ASSERT_EQ(player->PostCommand(PLAYER_CMD_OPEN, openRequest(), 0), S_OK);
  WaitForHeldOpen();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(player->PostCommand(PLAYER_CMD_OPEN, openRequest(), 0), S_OK);
  EXPECT_EQ(player->PostCommand(PLAYER_CMD_OPEN, openRequest(), 0), E_FAIL);
  // The final command is synchronous, so it runs before any posted one.
  std::thread releaser = SendFromAnotherThread([player] { player->Release(); });
  ReleaseHeldOpen();
  releaser.join();
  EXPECT_EQ(DemuxerOpens(), 1);
}

// For the thread sanitizer build: host threads query and take frames while
// the worker seeks, closes and opens again.
TEST_F(PlayerTest, HostQueriesRunSafelyWhileTheWorkerSeeksAndCloses) {
  ScriptMovie(40, true);
  ASSERT_EQ(OpenScript(), S_OK);
  std::atomic<bool> done{false};
  auto query = [&] {
    std::vector<BYTE> pixels(kWidth * kHeight * 4);
    while (!done) {
      LONG status = 0;
      VideoInfo info{};
      object_->GetStatus(&status);
      object_->GetVideoInfo(&info);
      FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, 0, 0};
      if (object_->IsNextFrame()) object_->GetFrame(&request, TRUE);
      sound_.Pull(512);
    }
  };
  std::thread first(query);
  std::thread second(query);
  for (int round = 0; round < 20; ++round) {
    object_->Play();
    sound_.SetClock(round * kFrameTime);
    object_->Seek(round % 7, MORVA_SEEK_FRAME);
    object_->Seek(round * kFrameTime, MORVA_SEEK_TIME);
    if (round % 5 == 4) {
      object_->Close();
      SetDemuxerScript(script_);
      EXPECT_EQ(object_->Open(u"movie.avi", FALSE), S_OK);
    }
  }
  object_->Close();
  done = true;
  first.join();
  second.join();
}

}  // namespace
