// The decode pipeline: the pending list, the queue limits, the times of
// decoded blocks, the end of data and failed steps.
#include "player_fixture.h"

namespace {

// Two audio streams keep decoding back until the second one has a packet.
// A packet without valid times goes behind its own stream's last pending
// packet, or to the head; a stream whose last packet was taken no longer
// holds the others back.
TEST_F(PlayerTest, PacketsWithoutTimesFollowTheirStreamAndDecodingWaitsForEveryStream) {
  script_.types.push_back(VideoType(FOURCC_MPG1, kWidth, kHeight));
  script_.types.push_back(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  script_.types.push_back(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  script_.info = {kWidth, kHeight, 25, 1, 44100, 2, 800000, 2};
  script_.packets = {{0, 0, 0, 400000, {1}, 0},
                     {0, 1, 400000, 800000, {2}, 1},
                     {1, 0, 5, 5, {9, 9, 9, 9}, 0},     // no times, nothing of its stream: the head
                     {1, 1, 7, 7, {9, 9}, 1},           // no times: behind its stream's packet
                     {2, 0, 0, 100000, {9, 9, 9}, 1}};  // behind the video packet at 0
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_TRUE(WaitFor([] { return FakeDecodeOrder().size() == 5; }));
  EXPECT_EQ(FakeDecodeOrder(), (std::vector<std::string>{"A4", "A2", "V1", "A3", "V2"}));
}

// A video queue at its limit of 10 grows to 30 while the audio queue is
// empty; a full audio queue's limit drops from 100 to 30 while the video
// queue is empty, after one more block.
TEST_F(PlayerTest, AFullQueueTakesOneLimitOf30WhileAnotherStreamStarves) {
  struct Case {
    const char* name;
    BYTE videoByte;  // 0: the video packets make no picture
    std::vector<BYTE> audioData;  // empty: the audio packets make no block
    char kind;
    int decodes;
  };
  const Case cases[] = {{"video grows", 1, {}, 'V', 30}, {"audio shrinks", 0, {1}, 'A', 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFakes();
    script_ = DemuxerScript{};
    script_.types = {VideoType(FOURCC_MPG1, kWidth, kHeight), AudioType(WAVE_FORMAT_MPEG, 2, 44100)};
    script_.info = {kWidth, kHeight, 25, 1, 44100, 2, 200 * kFrameTime, 200};
    for (int i = 0; i < 200; ++i) {
      script_.packets.push_back({0, i, i * kFrameTime, (i + 1) * kFrameTime, {c.videoByte}, 0});
      script_.packets.push_back({1, i, i * kFrameTime, (i + 1) * kFrameTime, c.audioData, 0});
    }
    ASSERT_EQ(OpenScript(), S_OK);
    EXPECT_TRUE(DecodingStopsAt(c.kind, c.decodes));
    ASSERT_EQ(object_->Close(), S_OK);
    for (AM_MEDIA_TYPE& type : script_.types) MediaTypeFree(&type);
  }
  script_.types.clear();
}

TEST_F(PlayerTest, ThreeBlocksAfterASeekAreDroppedClampedAndTimedInUnitsOf256) {
  script_.types.push_back(VideoType(FOURCC_MPG1, kWidth, kHeight));
  script_.info = {kWidth, kHeight, 25, 1, 0, 0, 10000000, 25};
  script_.packets = {{0, 10, 4000000, 5000200, {1}, 0},  // ends 200 after the point: 0 once rounded
                     {0, 11, 4600000, 5400000, {2}, 0},  // spans the point: start 0
                     {0, 12, 5000300, 5400000, {3}, 1}};
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  ASSERT_EQ(object_->Seek(5000000, MORVA_SEEK_TIME), S_OK);
  std::vector<BYTE> pixels;
  FrameRequest taken = TakeFrameAt(0, &pixels);
  EXPECT_EQ(taken.frameNumber, 11);
  EXPECT_EQ(taken.time, 5000000);
  taken = TakeFrameAt(256, &pixels);
  EXPECT_EQ(taken.frameNumber, 12);
  EXPECT_EQ(taken.time, 5000256);
}

// After the end every step sets the status to 5 again, also after a pause;
// a seek makes the streams active, so playing after it holds.
TEST_F(PlayerTest, TheEndStatusReturnsAfterPauseAndPlayUntilASeek) {
  ScriptMovie(2, false);
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  std::vector<BYTE> pixels;
  TakeFrameAt(0, &pixels);
  TakeFrameAt(kFrameTime & ~255, &pixels);
  ASSERT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
  ASSERT_EQ(object_->Pause(TRUE), S_OK);
  EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
  ASSERT_EQ(object_->Play(), S_OK);
  EXPECT_TRUE(WaitFor([&] { return Status() == MORVA_STATUS_ENDED; }));
  ASSERT_EQ(object_->Seek(0, MORVA_SEEK_TIME), S_OK);
  EXPECT_EQ(Status(), MORVA_STATUS_ENDED);
  ASSERT_EQ(object_->Play(), S_OK);
  const FrameRequest again = TakeFrameAt(0, &pixels);
  EXPECT_EQ(again.frameNumber, 0);
  EXPECT_EQ(Status(), MORVA_STATUS_PLAYING);
}

// A failed read sets the error status and is made again; the first one
// that works returns the movie to the status the failure replaced (the
// second read comes only once the first has set the error).
TEST_F(PlayerTest, AFailedStepSetsTheErrorStatusUntilTheStepMadeAgainWorks) {
  ScriptMovie(2, false);
  script_.failReads = 1;
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_TRUE(WaitFor([&] { return DemuxerReads() >= 2 && Status() == MORVA_STATUS_STOPPED; }));
  ASSERT_EQ(object_->Play(), S_OK);
  std::vector<BYTE> pixels;
  EXPECT_EQ(TakeFrameAt(0, &pixels).frameNumber, 0);
  EXPECT_EQ(TakeFrameAt(kFrameTime & ~255, &pixels).frameNumber, 1);
}

}  // namespace
