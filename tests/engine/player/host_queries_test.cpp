// What the host's queries report in each status, and how each host pixel
// format is written.
#include <climits>

#include "player_fixture.h"

namespace {

// A picture due at clock 0 is reported while playing, while paused and in
// the end status (here after a seek back from the end), never while stopped
// or in error (every read fails).
TEST_F(PlayerTest, ADuePictureIsReportedWhilePlayingPausedOrEnded) {
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
  const auto nothing = [] {};
  const auto play = [this] { ASSERT_EQ(object_->Play(), S_OK); };
  const auto pause = [this] { ASSERT_EQ(object_->Pause(TRUE), S_OK); };
  const auto endThenSeekBack = [&] {
    ASSERT_EQ(object_->Play(), S_OK);
    ASSERT_EQ(object_->GetFrame(&request, FALSE), S_OK);
    ASSERT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
    ASSERT_EQ(object_->Seek(0, MORVA_SEEK_TIME), S_OK);
    ASSERT_TRUE(ReadsReach(4));  // the packet and the end, twice
  };
  struct Case {
    const char* name;
    int failReads;
    std::function<void()> reach;
    LONG status;
    BOOL due;
  };
  const Case cases[] = {
      {"stopped", 0, nothing, MORVA_STATUS_STOPPED, FALSE},
      {"playing", 0, play, MORVA_STATUS_PLAYING, TRUE},
      {"paused", 0, pause, MORVA_STATUS_PAUSED, TRUE},
      {"ended", 0, endThenSeekBack, MORVA_STATUS_ENDED, TRUE},
      {"in error", INT_MAX, nothing, MORVA_STATUS_ERROR, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScript();
    ResetFakes();
    ScriptMovie(1, false);
    script_.failReads = c.failReads;
    ASSERT_EQ(OpenScript(), S_OK);
    ASSERT_TRUE(ReadsReach(2));  // the packet and the end, or two failures
    c.reach();
    sound_.SetClock(0);
    EXPECT_EQ(Status(), c.status);
    EXPECT_EQ(object_->IsNextFrame(), c.due);
  }
}

// Formats 1 and 5 are 32-bit pixels, 3 is RGB 5-6-5 and 4 RGB 5-5-5; each
// row starts at the host's pitch, and what lies between rows is left alone.
TEST_F(PlayerTest, EachHostFormatIsWrittenInItsPixelLayoutAtTheHostsPitch) {
  const BYTE y = 40;
  const BYTE u = y + 2;
  const BYTE v = y + 1;
  auto packed = [](uint16_t word) { return std::vector<BYTE>{static_cast<BYTE>(word), static_cast<BYTE>(word >> 8)}; };
  struct Case {
    LONG format;
    std::vector<BYTE> pixel;
  };
  const Case cases[] = {
      {MORVA_PIXFMT_RGB32, {y, u, v, y}},
      {MORVA_PIXFMT_ARGB32, {y, u, v, y}},
      {MORVA_PIXFMT_RGB565, packed(FakePackedPixel(true, y, u, v))},
      {MORVA_PIXFMT_RGB555, packed(FakePackedPixel(false, y, u, v))},
  };
  script_.types.push_back(VideoType(FOURCC_MPG1, kWidth, kHeight));
  script_.info = {kWidth, kHeight, 25, 1, 0, 0, 4 * kFrameTime, 4};
  for (int i = 0; i < 4; ++i) script_.packets.push_back(VideoPacket(i, y, i == 3));
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_TRUE(ReadsReach(5));
  constexpr BYTE kUntouched = 0xEE;
  constexpr int kRowGap = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const int rowBytes = kWidth * static_cast<int>(c.pixel.size());
    const int pitch = rowBytes + kRowGap;
    std::vector<BYTE> pixels(static_cast<std::size_t>(pitch * kHeight), kUntouched);
    FrameRequest request{pixels.data(), 0, pitch, kWidth, kHeight, c.format, -1, -1};
    ASSERT_EQ(object_->GetFrame(&request, FALSE), S_OK);
    std::vector<BYTE> row;
    for (int column = 0; column < kWidth; ++column) row.insert(row.end(), c.pixel.begin(), c.pixel.end());
    row.insert(row.end(), kRowGap, kUntouched);
    for (int line = 0; line < kHeight; ++line) {
      const auto start = pixels.begin() + line * pitch;
      ASSERT_EQ(std::vector<BYTE>(start, start + pitch), row) << "row " << line;
    }
  }
}

}  // namespace
