// The commands a host waits for while a picture decodes: those that leave
// the decoders alone are taken at once, a close waits for the decode.
#include <atomic>
#include <condition_variable>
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

TEST_F(PlayerTest, SeekPauseAndPlayAreTakenWhileAPictureDecodesAndTheOvertakenPictureIsDropped) {
  ScriptGatedMovie(&script_);
  ShutDecodeGate();
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_TRUE(DecodeHeldAtGate());
  {
    GateWatchdog watchdog;
    EXPECT_EQ(object_->Pause(TRUE), S_OK);
    EXPECT_EQ(Status(), MORVA_STATUS_PAUSED);
    EXPECT_EQ(object_->Play(), S_OK);
    EXPECT_EQ(object_->Seek(2 * kFrameTime, MORVA_SEEK_TIME), S_OK);
    EXPECT_EQ(DemuxerSeeks().size(), 2u);  // the open's and this one
    EXPECT_TRUE(DecodeHeldAtGate()) << "a command waited for the decode";
  }
  // Entry 1's picture, decoded from before the seek, is not shown.
  std::vector<BYTE> pixels;
  const FrameRequest request = TakeFrameAt(0, &pixels);
  EXPECT_EQ(request.frameNumber, 2);
  EXPECT_EQ(pixels[0], 3);
}

TEST_F(PlayerTest, ACloseWaitsForThePictureInFlight) {
  ScriptGatedMovie(&script_);
  ShutDecodeGate();
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_TRUE(DecodeHeldAtGate());
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    object_->Close();
    closed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(closed);
  OpenDecodeGate();
  closer.join();
  EXPECT_EQ(Status(), MORVA_STATUS_CLOSED);
}

}  // namespace
