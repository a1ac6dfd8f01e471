// Values the host hands the player (its sound output's clock, the frames
// its output asks for) reach the player's arithmetic whatever they are.
#include <climits>

#include "direct_player.h"
#include "player_fixture.h"

namespace {

TEST_F(PlayerTest, LateFramesAreJudgedRightAtEitherEndOfTheHostsClock) {
  ScriptMovie(0, false);
  script_.info = {kWidth, kHeight, 25, 1, 0, 0, 4 * kFrameTime, 4};
  for (int i = 1; i <= 3; ++i) script_.packets.push_back(VideoPacket(i, static_cast<BYTE>(i), i == 3));
  ASSERT_EQ(OpenScript(), S_OK);
  ASSERT_EQ(object_->Play(), S_OK);
  ASSERT_TRUE(ReadsReach(4));
  const struct {
    LONGLONG clock;
    LONGLONG frame;  // nothing is late long before the first; every one is at the end of time
  } cases[] = {{LLONG_MIN, 1}, {LLONG_MAX, 3}};
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  for (const auto& c : cases) {
    sound_.SetClock(c.clock);
    FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, -1, -1};
    ASSERT_TRUE(WaitFor([&] { return object_->GetFrame(&request, TRUE) == S_OK; })) << c.clock;
    EXPECT_EQ(request.frameNumber, c.frame) << c.clock;
  }
}

// The sound output's thread asks for more frames than 2^31 bytes hold; the
// queue has one block, and that is what the buffer receives.
TEST_F(PlayerTest, TheAudioFeedServesRequestsOfMoreThanTwoGigabytes) {
  script_.types.push_back(AudioType(WAVE_FORMAT_MPEG, 2, 44100));
  script_.info = {0, 0, 0, 0, 44100, 2, 2000000, 0};
  script_.packets = {{0, 0, 0, 1000000, {7}, 0}};
  SetDemuxerScript(script_);
  CMorvaPlayer* player = OpenDirectPlayer(&sound_);
  std::vector<BYTE> buffer(kFakeAudioFrameBytes);
  int frames = 0;
  EXPECT_TRUE(WaitFor([&] { return (frames = player->FillAudio(buffer.data(), INT_MAX / 2)) != 0; }, 3000));
  EXPECT_EQ(frames, kFakeAudioFrameBytes / 4);
  EXPECT_EQ(buffer.back(), 7);
  player->Release();
}

}  // namespace
