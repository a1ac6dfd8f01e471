// The commands a host sends while a picture decodes wait for it.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "player_fixture.h"

namespace {

// Entry 1 holds its decode at the gate.
void ScriptGatedMovie(DemuxerScript* script) {
  script->types.push_back(VideoType(FOURCC_MPG1, kWidth, kHeight));
  script->info = {kWidth, kHeight, 25, 1, 0, 0, 4 * kFrameTime, 4};
  script->packets = {VideoPacket(0, 1), VideoPacket(1, kGatedPacketByte), VideoPacket(2, 3), VideoPacket(3, 4, 1)};
}

// Opens the gate when told to, or after 3 s, so that a command that waits
// for the decode fails the test instead of hanging it.
class GateWatchdog {
 public:
  GateWatchdog()
      : thread_([this] {
          std::unique_lock lock(mutex_);
          changed_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; });
          OpenDecodeGate();
        }) {}
  ~GateWatchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

// Every command waits for the decode in flight, so that the host's objects
// are called from the worker alone; a seek then drops the picture.
TEST_F(PlayerTest, CommandsWaitForThePictureInFlight) {
  struct Case {
    const char* name;
    std::function<void(IMorvaVideo2*)> command;
    LONG status;
  };
  const Case cases[] = {
      {"pause", [](IMorvaVideo2* object) { object->Pause(TRUE); }, MORVA_STATUS_PAUSED},
      {"play", [](IMorvaVideo2* object) { object->Play(); }, MORVA_STATUS_PLAYING},
      {"stop", [](IMorvaVideo2* object) { object->Stop(); }, MORVA_STATUS_STOPPED},
      {"seek", [](IMorvaVideo2* object) { object->Seek(2 * kFrameTime, MORVA_SEEK_TIME); }, MORVA_STATUS_STOPPED},
      {"close", [](IMorvaVideo2* object) { object->Close(); }, MORVA_STATUS_CLOSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScript();
    ResetFakes();
    ScriptGatedMovie(&script_);
    ShutDecodeGate();
    ASSERT_EQ(OpenScript(), S_OK);
    ASSERT_TRUE(DecodeHeldAtGate());
    GateWatchdog watchdog;
    std::atomic<bool> done{false};
    std::thread commander = SendFromAnotherThread([&] {
      c.command(object_);
      done = true;
    });
    EXPECT_FALSE(done);
    OpenDecodeGate();
    commander.join();
    EXPECT_EQ(Status(), c.status);
    ASSERT_EQ(object_->Close(), S_OK);
  }
}

// The rewind comes while entry 1 decodes, once entry 0's picture was taken:
// entry 1's picture from before it would be due after it too, and is the
// only one the seek has to drop.
TEST_F(PlayerTest, ASeekAfterThePictureInFlightDropsIt) {
  ScriptGatedMovie(&script_);
  ShutDecodeGate();
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_TRUE(DecodeHeldAtGate());
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  FrameRequest first{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
  ASSERT_EQ(object_->GetFrame(&first, FALSE), S_OK);
  ASSERT_EQ(first.frameNumber, 0);
  {
    GateWatchdog watchdog;
    std::thread seeker = SendFromAnotherThread([&] { object_->Seek(0, MORVA_SEEK_TIME); });
    OpenDecodeGate();
    seeker.join();
  }
  ASSERT_EQ(object_->Play(), S_OK);
  const FrameRequest request = TakeFrameAt(0, &pixels);
  EXPECT_EQ(request.frameNumber, 0);
  EXPECT_EQ(pixels[0], 1);
}

}  // namespace
