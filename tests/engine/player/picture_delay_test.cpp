// A decoder whose pictures trail their packets by one (libavcodec's MPEG-1
// decoder holds each reference picture back): every picture still carries
// its own packet's number and time, the last one is drained before the
// stream ends, and a seek drops what the decoder held, undecoded, first.
#include <algorithm>

#include "player_fixture.h"

namespace {

class PictureDelayTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    SetFakeMpegPictureDelay(1);
  }
};

// Packet n's picture is n + 1 (ScriptMovie); it is due at n's time.
TEST_F(PictureDelayTest, EachPictureCarriesItsOwnPacketsNumberAndTheLastIsDrained) {
  ScriptMovie(5, false);
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  std::vector<BYTE> pixels;
  for (int n = 0; n < 5; ++n) {
    const FrameRequest taken = TakeFrameAt(n * kFrameTime & ~255, &pixels);
    EXPECT_EQ(taken.frameNumber, n);
    EXPECT_EQ(taken.time, n * kFrameTime & ~255);
    EXPECT_EQ(pixels[0], n + 1);
  }
  EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
  // The open's flush; at the end the drain goes on until nothing comes.
  EXPECT_EQ(FakeDecodeOrder(), (std::vector<std::string>{"F", "V1", "V2", "V3", "V4", "V-", "V5", "V-"}));
}

// The seek flushes the decoder before the first packet after it; that
// packet shows nothing, the next one hands out its picture. A seek to the
// last frame shows it from the drain.
TEST_F(PictureDelayTest, ASeekDropsWhatTheDecoderHeldAndLandsOnItsFrame) {
  ScriptMovie(6, false);
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  std::vector<BYTE> pixels;
  EXPECT_EQ(TakeFrameAt(0, &pixels).frameNumber, 0);
  for (const LONGLONG frame : {3, 5, 1}) {
    SCOPED_TRACE(frame);
    const std::size_t before = FakeDecodeOrder().size();
    ASSERT_EQ(object_->Seek(frame, MORVA_SEEK_FRAME), S_OK);
    for (LONGLONG n = frame; n < 6; ++n) {
      const FrameRequest taken = TakeFrameAt((n - frame) * kFrameTime & ~255, &pixels);
      EXPECT_EQ(taken.frameNumber, n);
      EXPECT_EQ(pixels[0], n + 1);
    }
    EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
    // The worker may still have been decoding ahead when the seek came.
    const std::vector<std::string> order = FakeDecodeOrder();
    EXPECT_NE(std::find(order.begin() + static_cast<std::ptrdiff_t>(before), order.end(), "F"), order.end());
  }
}

}  // namespace
