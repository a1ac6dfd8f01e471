// Streams whose chunks lie far apart in the file: reading goes on for the
// stream that has nothing pending, within the byte limit of the pending
// packets, and beyond that limit what is pending is decoded.
#include <climits>

#include "engine/player/morva_player.h"
#include "player_fixture.h"

namespace {

constexpr int kRunFrames = 25;  // one second
constexpr int kRuns = 3;

ScriptedPacket AudioPacket(int entry, int last = 0) {
  return {1, entry, entry * kFrameTime, (entry + 1) * kFrameTime, {static_cast<BYTE>(entry + 1)}, last};
}

// Plays with every frame due and the sound pulled as fast as it comes;
// the frames taken and the first byte of each audio block, in order.
void PlayAll(IMorvaVideo2* object, DrivenSound& sound, std::vector<LONGLONG>* frames, std::vector<BYTE>* blocks) {
  ASSERT_EQ(object->Play(), S_OK);
  sound.SetClock(LLONG_MAX);
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  std::vector<BYTE> pcm;
  EXPECT_TRUE(WaitFor([&] {
    while (object->IsNextFrame()) {
      FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
      if (object->GetFrame(&request, FALSE) == S_OK) frames->push_back(request.frameNumber);
    }
    const std::vector<BYTE> more = sound.Pull(kFakeAudioFrameBytes / 4);
    pcm.insert(pcm.end(), more.begin(), more.end());
    LONG status = 0;
    object->GetStatus(&status);
    return status == MORVA_STATUS_ENDED && !object->IsNextFrame();
  }));
  for (std::size_t at = 0; at + kFakeAudioFrameBytes <= pcm.size(); at += kFakeAudioFrameBytes) {
    if (pcm[at] != 0) blocks->push_back(pcm[at]);
  }
}

template <class T>
std::vector<T> CountFrom(T first, int count) {
  std::vector<T> values;
  for (int i = 0; i < count; ++i) values.push_back(static_cast<T>(first + i));
  return values;
}

// Chunks in runs of one second, one stream's run before the other's.
TEST_F(PlayerTest, StreamsInterleavedInRunsOfOneSecondPlayEveryFrameAndBlockInOrder) {
  for (const bool videoFirst : {true, false}) {
    SCOPED_TRACE(videoFirst ? "video first" : "audio first");
    ClearScript();
    ResetFakes();
    script_.types = {VideoType(FOURCC_MPG1, kWidth, kHeight), AudioType(WAVE_FORMAT_MPEG, 2, 44100)};
    const int frames = kRunFrames * kRuns;
    script_.info = {kWidth, kHeight, 25, 1, 44100, 2, frames * kFrameTime, frames};
    for (int run = 0; run < kRuns; ++run) {
      for (int part = 0; part < 2; ++part) {
        const bool video = (part == 0) == videoFirst;
        for (int i = run * kRunFrames; i < (run + 1) * kRunFrames; ++i) {
          const int last = i == frames - 1 ? 1 : 0;
          script_.packets.push_back(video ? VideoPacket(i, static_cast<BYTE>(i + 1), last) : AudioPacket(i, last));
        }
      }
    }
    ASSERT_EQ(OpenScript(), S_OK);
    std::vector<LONGLONG> taken;
    std::vector<BYTE> blocks;
    PlayAll(object_, sound_, &taken, &blocks);
    EXPECT_EQ(taken, CountFrom<LONGLONG>(0, frames));
    EXPECT_EQ(blocks, CountFrom<BYTE>(1, frames));
    ASSERT_EQ(object_->Close(), S_OK);
  }
}

// Pictures of 1 MiB with the sound far behind them: reading stops once the
// pending packets hold the limit, the pictures pending are then decoded
// into the queue (30 while the sound has none), and the movie still plays
// through once the host takes them.
TEST_F(PlayerTest, ReadingAheadForAStarvedStreamStopsAtTheByteLimitAndThePendingPacketsAreDecoded) {
  constexpr int kFrames = 70;
  constexpr int kPicturesWithinTheLimit = static_cast<int>(CMorvaPlayer::kPendingByteLimit >> 20);
  script_.types = {VideoType(FOURCC_MPG1, kWidth, kHeight), AudioType(WAVE_FORMAT_MPEG, 2, 44100)};
  script_.info = {kWidth, kHeight, 25, 1, 44100, 2, kFrames * kFrameTime, kFrames};
  for (int i = 0; i < kFrames; ++i) {
    ScriptedPacket picture = VideoPacket(i, static_cast<BYTE>(i + 1), i == kFrames - 1);
    picture.data.resize(1 << 20, 0x55);
    script_.packets.push_back(std::move(picture));
  }
  for (int i = 0; i < kFrames; ++i) script_.packets.push_back(AudioPacket(i, i == kFrames - 1));
  ASSERT_EQ(OpenScript(), S_OK);
  EXPECT_TRUE(SettlesAt(DemuxerReads, kPicturesWithinTheLimit + CMorvaPlayer::kRaisedDecodedLimit));
  EXPECT_TRUE(DecodingStopsAt('V', CMorvaPlayer::kRaisedDecodedLimit));
  std::vector<LONGLONG> taken;
  std::vector<BYTE> blocks;
  PlayAll(object_, sound_, &taken, &blocks);
  EXPECT_EQ(taken, CountFrom<LONGLONG>(0, kFrames));
  EXPECT_EQ(blocks, CountFrom<BYTE>(1, kFrames));
}

}  // namespace
