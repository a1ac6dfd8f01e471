// The host's reader and sound output are called on the library's worker
// thread only (their GetTime and SetVolume aside), however many host
// threads send commands while every frame is due.
#include <atomic>
#include <climits>
#include <thread>

#include "host_playback.h"
#include "support/wait_for.h"

namespace {

constexpr LONGLONG kFrameTime = 400000;  // 25 frames per second
constexpr int kCommanders = 3;
constexpr int kCommandsEach = 150;

void SendCommands(IMorvaVideo2* object, int seed) {
  for (int i = 0; i < kCommandsEach; ++i) {
    const int n = seed * 7 + i;
    switch (n % 5) {
      case 0:
        object->Seek((n % 24) * kFrameTime + 1000, MORVA_SEEK_TIME);
        break;
      case 1:
        object->Seek(n % 25, MORVA_SEEK_FRAME);
        break;
      case 2:
        object->Pause(TRUE);
        break;
      case 3:
        object->Play();
        break;
      default:
        object->Stop();
        break;
    }
  }
}

class HostThreadsTest : public HostPlaybackTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostThreadsTest, TheHostsReaderAndSoundOutputAreCalledOnTheWorkerOnly) {
  Create();
  ASSERT_EQ(Open(GetParam()), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  sound_.SetClock(LLONG_MAX);
  std::atomic<bool> done{false};
  std::thread host([&] {
    std::vector<BYTE> pixels(kMovieWidth * kMovieHeight * 4);
    while (!done) {
      FrameRequest request{pixels.data(), 0, kMovieWidth * 4, kMovieWidth, kMovieHeight, MORVA_PIXFMT_RGB32, -1, -1};
      if (object_->IsNextFrame()) object_->GetFrame(&request, TRUE);
      sound_.Pull(441);
      object_->SetVolume(200);
    }
  });
  std::vector<std::thread> commanders;
  for (int c = 0; c < kCommanders; ++c) commanders.emplace_back(SendCommands, object_, c);
  for (std::thread& commander : commanders) commander.join();
  done = true;
  host.join();

  // After each seek the next frame is the seek point's.
  for (const LONGLONG frame : {3, 13, 20}) {
    for (const LONG mode : {MORVA_SEEK_FRAME, MORVA_SEEK_TIME}) {
      ASSERT_EQ(object_->Seek(mode == MORVA_SEEK_FRAME ? frame : frame * kFrameTime, mode), S_OK);
      ASSERT_EQ(object_->Play(), S_OK);
      std::vector<BYTE> pixels(kMovieWidth * kMovieHeight * 4);
      FrameRequest request{pixels.data(), 0, kMovieWidth * 4, kMovieWidth, kMovieHeight, MORVA_PIXFMT_RGB32, -1, -1};
      ASSERT_TRUE(WaitFor([&] {
        sound_.Pull(441);
        return object_->IsNextFrame() != FALSE;
      })) << frame;
      ASSERT_EQ(object_->GetFrame(&request, FALSE), S_OK);
      EXPECT_EQ(request.frameNumber, frame);
      EXPECT_EQ(request.time, frame * kFrameTime);
    }
  }
  Release();

  const std::vector<std::string> calls = sound_.Calls();
  const std::vector<std::thread::id> soundThreads = sound_.CallThreads();
  ASSERT_FALSE(calls.empty());
  ASSERT_EQ(calls.front(), "Open 2 44100 cb");
  const std::thread::id worker = soundThreads.front();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].rfind("Volume", 0) != 0) {
      EXPECT_EQ(soundThreads[i], worker) << calls[i];
    }
  }
  const std::vector<std::thread::id> readerThreads = reader_.CallThreads();
  ASSERT_FALSE(readerThreads.empty());
  for (const std::thread::id thread : readerThreads) EXPECT_EQ(thread, worker);
}

INSTANTIATE_TEST_SUITE_P(Movies, HostThreadsTest, ::testing::Values("mpeg1_mp2", "vp8_mp2"));

}  // namespace
