// What bounds reading ahead and decoding ahead: the pending limits and the
// decoded limits of the streams.
#include "player_fixture.h"

namespace {

constexpr int kPacketsPerStream = 250;

// One stream per kind ('V' video, 'A' audio) in the given order, each with
// all of its packets in the file before the next stream's.
void ScriptStreamsOneAfterAnother(const std::string& kinds, DemuxerScript* script) {
  script->info = {kWidth, kHeight, 25, 1, 0, 0, kPacketsPerStream * kFrameTime, kPacketsPerStream};
  for (std::size_t n = 0; n < kinds.size(); ++n) {
    const bool video = kinds[n] == 'V';
    script->types.push_back(video ? VideoType(FOURCC_MPG1, kWidth, kHeight) : AudioType(WAVE_FORMAT_MPEG, 2, 44100));
    if (!video) script->info.audioSamplesPerSecond = 44100;
    if (!video) script->info.audioChannels = 2;
    for (int i = 0; i < kPacketsPerStream; ++i) {
      script->packets.push_back({static_cast<int>(n), i, i * kFrameTime, (i + 1) * kFrameTime, {1}, 0});
    }
  }
}

// While one stream's packets come first, reading goes on past its pending
// limit (the other has none pending) to the other's first packets, and
// decoding then takes both in time order until the video queue is full,
// with one packet of the other stream pending. A stream alone stops
// decoding at its full queue, then reading at its pending limit.
TEST_F(PlayerTest, ReadingStopsWhileAnyStreamHasItsLimitOfPacketsPending) {
  struct Case {
    const char* kinds;
    int reads;
    int decodes;
  };
  const Case cases[] = {{"VA", kPacketsPerStream + 11, 20},
                        {"AV", kPacketsPerStream + 11, 21},
                        {"V", 20, 10},
                        {"A", 200, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    ClearScript();
    ResetFakes();
    ScriptStreamsOneAfterAnother(c.kinds, &script_);
    ASSERT_EQ(OpenScript(), S_OK);
    EXPECT_TRUE(SettlesAt(DemuxerReads, c.reads));
    EXPECT_EQ(static_cast<int>(FakeDecodeOrder().size()), c.decodes);
    ASSERT_EQ(object_->Close(), S_OK);
  }
}

// The limit of 30 is taken only while another stream's queue is empty: a
// full queue keeps its limit while the other stream has blocks waiting.
TEST_F(PlayerTest, AFullQueueKeepsItsLimitWhileTheOtherStreamHasBlocksWaiting) {
  struct Case {
    const char* name;
    std::vector<ScriptedPacket> packets;
    char kind;
    int decodes;
  };
  std::vector<ScriptedPacket> interleaved;
  std::vector<ScriptedPacket> audioBetweenTwoPictures = {VideoPacket(0, 1), VideoPacket(100, 1)};
  for (int i = 0; i < 200; ++i) {
    interleaved.push_back(VideoPacket(i, 1));
    interleaved.push_back({1, i, i * kFrameTime, (i + 1) * kFrameTime, {1}, 0});
    audioBetweenTwoPictures.push_back({1, i, i * 10000, (i + 1) * 10000, {1}, 0});
  }
  const Case cases[] = {{"video beside queued audio", interleaved, 'V', 10},
                        {"audio beside a queued picture", audioBetweenTwoPictures, 'A', 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScript();
    ResetFakes();
    script_.types = {VideoType(FOURCC_MPG1, kWidth, kHeight), AudioType(WAVE_FORMAT_MPEG, 2, 44100)};
    script_.info = {kWidth, kHeight, 25, 1, 44100, 2, 200 * kFrameTime, 200};
    script_.packets = c.packets;
    ASSERT_EQ(OpenScript(), S_OK);
    EXPECT_TRUE(DecodingStopsAt(c.kind, c.decodes));
    ASSERT_EQ(object_->Close(), S_OK);
  }
}

}  // namespace
