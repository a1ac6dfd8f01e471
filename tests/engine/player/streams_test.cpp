// Which streams get a context, which packets are dropped, and what Close
// does to the decoder wrappers.
#include "player_fixture.h"
#include "support/play_to_the_end.h"

namespace {

// A stream whose type the demultiplexer cannot give (here one the player
// would refuse) gets no context: the file opens and plays its other
// streams, and the skipped stream's packets are dropped.
TEST_F(PlayerTest, AStreamWhoseTypeCannotBeReadIsSkipped) {
  struct Case {
    const char* name;
    int skipped;  // the stream number of the unreadable stream
    HRESULT answer;
  };
  const Case cases[] = {{"first, failing", 0, E_FAIL}, {"last, nothing given", 1, S_FALSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScript();
    ResetFakes();
    const int video = 1 - c.skipped;
    script_.types.push_back(VideoType(FOURCC_MPG1, kWidth, kHeight));
    script_.types.insert(script_.types.begin() + c.skipped, VideoType(MAKEFOURCC('X', 'V', 'I', 'D'), kWidth, kHeight));
    script_.typeFailures[c.skipped] = c.answer;
    script_.info = {kWidth, kHeight, 25, 1, 0, 0, 2 * kFrameTime, 2};
    for (int i = 0; i < 2; ++i) {
      script_.packets.push_back({c.skipped, i, i * kFrameTime, (i + 1) * kFrameTime, {99}, i});
      script_.packets.push_back({video, i, i * kFrameTime, (i + 1) * kFrameTime, {static_cast<BYTE>(i + 1)}, i});
    }
    ASSERT_EQ(OpenScript(), S_OK);
    EXPECT_EQ(Status(), MORVA_STATUS_STOPPED);
    EXPECT_EQ(PlayToTheEnd(object_, sound_, kWidth, kHeight), (std::vector<LONGLONG>{0, 1}));
    EXPECT_EQ(FakeDecodeOrder(), (std::vector<std::string>{"V1", "V2"}));
  }
}

// Stream 0 is video, stream 1's type cannot be read. Packets of a stream
// without a context, and those of a stream whose last packet was already
// taken, are dropped without holding anything back.
TEST_F(PlayerTest, PacketsOfAStreamWithoutAContextOrOfAnEndedStreamAreDropped) {
  struct Case {
    const char* name;
    std::vector<ScriptedPacket> packets;
    std::vector<LONGLONG> delivered;
  };
  const Case cases[] = {
      {"a skipped stream", {{1, 0, 0, 100, {7}, 0}, VideoPacket(0, 1), {1, 1, 0, 100, {7}, 1}, VideoPacket(1, 2, 1)},
       {0, 1}},
      {"a stream the file does not have", {{5, 0, 0, 100, {7}, 0}, VideoPacket(0, 1), VideoPacket(1, 2, 1)}, {0, 1}},
      {"after the stream's last packet", {VideoPacket(0, 1, 1), VideoPacket(1, 2), VideoPacket(2, 3)}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScript();
    ResetFakes();
    script_.types = {VideoType(FOURCC_MPG1, kWidth, kHeight), VideoType(FOURCC_MPG1, kWidth, kHeight)};
    script_.typeFailures[1] = E_FAIL;
    script_.info = {kWidth, kHeight, 25, 1, 0, 0, 3 * kFrameTime, 3};
    script_.packets = c.packets;
    ASSERT_EQ(OpenScript(), S_OK);
    EXPECT_EQ(PlayToTheEnd(object_, sound_, kWidth, kHeight), c.delivered);
    EXPECT_EQ(FakeDecodeOrder().size(), c.delivered.size());
  }
}

// Close resets every stream's wrapper, which resets its decoder; so does the
// close that ends a failed open.
TEST_F(PlayerTest, ClosingResetsEveryDecoderWrapper) {
  struct Case {
    const char* name;
    std::function<AM_MEDIA_TYPE()> second;
    HRESULT opened;
    int resets;
  };
  const Case cases[] = {
      {"video and audio", [] { return AudioType(WAVE_FORMAT_MPEG, 2, 44100); }, S_OK, 2},
      {"two video streams", [] { return VideoType(FOURCC_VP80, kWidth, kHeight); }, S_OK, 2},
      {"a refused second stream", [] { return AudioType(WAVE_FORMAT_PCM, 2, 44100); }, E_FAIL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScript();
    ResetFakes();
    ScriptMovie(3, false);
    script_.types.push_back(c.second());
    ASSERT_EQ(OpenScript(), c.opened);
    if (c.opened == S_OK) {
      EXPECT_EQ(FakeLog().resets, 0);
      ASSERT_EQ(object_->Close(), S_OK);
    }
    EXPECT_EQ(FakeLog().resets, c.resets);
    EXPECT_EQ(FakeLog().released, FakeLog().created);
  }
}

}  // namespace
