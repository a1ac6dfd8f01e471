// Frame delivery: late pictures, the colour converter and where the planes
// of a picture are found.
#include "player_fixture.h"

namespace {

// Three pictures (bytes 1, 2, 3) and a packet that completes none, so that
// once it was decoded all three wait in the queue.
void ScriptThreeQueued(DemuxerScript* script) {
  script->types.push_back(VideoType(FOURCC_MPG1, kWidth, kHeight));
  script->info = {kWidth, kHeight, 25, 1, 0, 0, 4 * kFrameTime, 4};
  for (int i = 0; i < 3; ++i) script->packets.push_back(VideoPacket(i, static_cast<BYTE>(i + 1)));
  script->packets.push_back(VideoPacket(3, 0, 1));
}

// Starts 0, 399,872 and 799,744: a block is late once the clock is more
// than 0.1 s past its start, and the last queued block is never dropped.
TEST_F(PlayerTest, SkipLateDropsBlocksMoreThanATenthOfASecondBehindTheClock) {
  struct Case {
    LONGLONG clock;
    BOOL skipLate;
    LONGLONG delivered;
  };
  const Case cases[] = {{1000001, TRUE, 1}, {1000000, TRUE, 0}, {LONGLONG{1} << 40, TRUE, 2},
                        {LONGLONG{1} << 40, FALSE, 0}};
  ScriptThreeQueued(&script_);
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    ResetFakes();
    ASSERT_EQ(OpenScript(), S_OK);
    ASSERT_TRUE(WaitFor([] { return FakeDecodeOrder().size() == 4; }));
    sound_.SetClock(c.clock);
    FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
    ASSERT_EQ(object_->GetFrame(&request, c.skipLate), S_OK);
    EXPECT_EQ(request.frameNumber, c.delivered);
    EXPECT_EQ(pixels[0], c.delivered + 1);
  }
  FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
  ASSERT_EQ(object_->GetFrame(&request, TRUE), S_OK);
  EXPECT_EQ(request.frameNumber, 2);
  EXPECT_EQ(object_->GetFrame(&request, TRUE), E_FAIL);
  EXPECT_EQ(object_->GetFrame(&request, FALSE), E_FAIL);
}

// A buffer that cannot hold the rows the converter writes is refused before
// a frame is taken; a format that is not written needs no buffer at all.
TEST_F(PlayerTest, RequestsWhoseBufferCannotHoldThePictureAreRefusedAndConsumeNothing) {
  ScriptThreeQueued(&script_);
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_TRUE(WaitFor([] { return FakeDecodeOrder().size() == 4; }));
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  struct Case {
    BYTE* destination;
    LONG pitch;
    LONG format;
    HRESULT result;
  };
  const Case cases[] = {
      {nullptr, kWidth * 4, MORVA_PIXFMT_RGB32, E_POINTER},
      {pixels.data(), kWidth * 4 - 1, MORVA_PIXFMT_ARGB32, E_FAIL},
      {pixels.data(), kWidth * 2 - 2, MORVA_PIXFMT_RGB565, E_FAIL},
      {pixels.data(), -(kWidth * 2 - 1), MORVA_PIXFMT_RGB555, E_FAIL},
  };
  for (const Case& c : cases) {
    FrameRequest request{c.destination, 0, c.pitch, kWidth, kHeight, c.format, -1, -1};
    EXPECT_EQ(object_->GetFrame(&request, FALSE), c.result) << c.format;
    EXPECT_EQ(request.frameNumber, -1);
  }
  FrameRequest unwritten{nullptr, 0, 0, kWidth, kHeight, 2, -1, -1};
  ASSERT_EQ(object_->GetFrame(&unwritten, FALSE), S_OK);
  EXPECT_EQ(unwritten.frameNumber, 0);
}

TEST_F(PlayerTest, TheConverterIsMadeOnFirstUseAndAgainWhenTheHostFormatChanges) {
  ScriptThreeQueued(&script_);
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_TRUE(WaitFor([] { return FakeDecodeOrder().size() == 4; }));
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  const int before = FakeLog().created;
  const LONG formats[] = {MORVA_PIXFMT_RGB32, MORVA_PIXFMT_RGB32, MORVA_PIXFMT_RGB565};
  const int made[] = {1, 1, 2};
  for (int i = 0; i < 3; ++i) {
    FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, formats[i], -1, -1};
    ASSERT_EQ(object_->GetFrame(&request, FALSE), S_OK);
    EXPECT_EQ(FakeLog().created - before, made[i]) << i;
  }
}

// The fake decoder fills Y with the packet's byte, V with byte + 1 and U
// with byte + 2; the fake converter writes Y, U, V, Y. Pictures of an odd
// height carry (h + 1) / 2 chroma rows, for MPEG and for VP8.
TEST_F(PlayerTest, ThePlanesOfAPictureAreFoundForEvenAndOddHeights) {
  struct Case {
    DWORD fourcc;
    int height;
  };
  const Case cases[] = {{FOURCC_MPG1, 16}, {FOURCC_MPG1, 15}, {FOURCC_VP80, 16}, {FOURCC_VP80, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    script_ = DemuxerScript{};
    script_.types.push_back(VideoType(c.fourcc, kWidth, c.height));
    script_.info = {kWidth, c.height, 25, 1, 0, 0, kFrameTime, 1};
    script_.packets.push_back(VideoPacket(0, 40, 1));
    ASSERT_EQ(OpenScript(), S_OK);
    ASSERT_EQ(object_->Play(), S_OK);
    std::vector<BYTE> pixels(kWidth * c.height * 4);
    FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, c.height, MORVA_PIXFMT_RGB32, -1, -1};
    ASSERT_TRUE(WaitFor([&] { return object_->IsNextFrame() != FALSE; }));
    ASSERT_EQ(object_->GetFrame(&request, FALSE), S_OK);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      ASSERT_EQ(std::vector<BYTE>(pixels.begin() + i, pixels.begin() + i + 4), (std::vector<BYTE>{40, 42, 41, 40}))
          << "pixel " << i / 4;
    }
    for (AM_MEDIA_TYPE& type : script_.types) MediaTypeFree(&type);
  }
  script_.types.clear();
}

}  // namespace
