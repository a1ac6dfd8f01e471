#include "player_controls.h"

#include <gtest/gtest.h>

#include "host_title.h"
#include "mock_player.h"

namespace {

using ::testing::InSequence;
using ::testing::NiceMock;

const HostClock::time_point kStart{};
constexpr auto kMs = std::chrono::milliseconds(1);

TEST(PlayerControls, VolumeStepsStayInRangeAndMuteRestoresTheLevel) {
  NiceMock<MockPlayer> player;
  PlayerControls controls(&player, 4 * kSecond);
  EXPECT_CALL(player, SetVolume(::testing::_)).Times(::testing::AnyNumber());  // the steps down to 0
  {
    InSequence order;
    EXPECT_CALL(player, SetVolume(255 - 16));
    EXPECT_CALL(player, SetVolume(255));  // raised past full
    EXPECT_CALL(player, SetVolume(0));    // muted
    EXPECT_CALL(player, SetVolume(255));  // unmuted at the old level
    EXPECT_CALL(player, SetVolume(0));    // muted again
    EXPECT_CALL(player, SetVolume(255 - 16));  // a step ends the mute
  }
  controls.ChangeVolume(-PlayerControls::kVolumeStep);
  controls.ChangeVolume(2 * PlayerControls::kVolumeStep);
  controls.ToggleMute();
  controls.ToggleMute();
  controls.ToggleMute();
  controls.ChangeVolume(-PlayerControls::kVolumeStep);
  EXPECT_FALSE(controls.muted());

  for (int i = 0; i < 20; ++i) controls.ChangeVolume(-PlayerControls::kVolumeStep);
  EXPECT_EQ(controls.volume(), 0);
}

TEST(PlayerControls, PositionFollowsTheClockFramesAndPauses) {
  NiceMock<MockPlayer> player;
  PlayerControls controls(&player, 4 * kSecond);
  controls.Play(kStart);
  EXPECT_EQ(controls.Position(kStart + 1500 * kMs), 15 * kSecond / 10);
  controls.FrameShown(kSecond, kStart + 1200 * kMs);  // the sound runs behind the host's clock
  EXPECT_EQ(controls.Position(kStart + 1300 * kMs), 11 * kSecond / 10);

  EXPECT_CALL(player, Pause(1));
  controls.TogglePause(kStart + 1300 * kMs);
  EXPECT_EQ(controls.Position(kStart + 9000 * kMs), 11 * kSecond / 10);
  EXPECT_CALL(player, Pause(0));
  controls.TogglePause(kStart + 9000 * kMs);
  EXPECT_EQ(controls.Position(kStart + 9500 * kMs), 16 * kSecond / 10);
  EXPECT_EQ(controls.Position(kStart + 60000 * kMs), 4 * kSecond);  // never past the end
}

TEST(PlayerControls, SeeksStayInsideTheMovie) {
  NiceMock<MockPlayer> player;
  PlayerControls controls(&player, 4 * kSecond);
  controls.Play(kStart);
  {
    InSequence order;
    EXPECT_CALL(player, Seek(0, MORVA_SEEK_TIME));
    EXPECT_CALL(player, Seek(3 * kSecond, MORVA_SEEK_TIME));
    EXPECT_CALL(player, Seek(4 * kSecond, MORVA_SEEK_TIME));
  }
  controls.SeekBy(-5 * kSecond, kStart + 1000 * kMs);
  controls.SeekBy(3 * kSecond, kStart + 1000 * kMs);
  controls.SeekBy(3 * kSecond, kStart + 1000 * kMs);
  EXPECT_EQ(controls.Position(kStart + 1000 * kMs), 4 * kSecond);
}

TEST(PlayerControls, TheEndWaitsForTheSoundToPlayOut) {
  NiceMock<MockPlayer> player;
  PlayerControls controls(&player, 1020 * kSecond / 1000);
  controls.Play(kStart);
  controls.FrameShown(960 * kSecond / 1000, kStart + 965 * kMs);  // the last frame
  EXPECT_EQ(controls.PlayedOutBy(kStart + 970 * kMs), kStart + 1025 * kMs);
  EXPECT_EQ(controls.PlayedOutBy(kStart + 1100 * kMs), kStart + 1100 * kMs);  // already played out

  PlayerControls longMovie(&player, 600 * kSecond);
  longMovie.Play(kStart);
  EXPECT_EQ(longMovie.PlayedOutBy(kStart), kStart + PlayerControls::kLongestPlayOut);
}

TEST(HostTitle, ShowsTimeDurationVolumeAndState) {
  NiceMock<MockPlayer> player;
  PlayerControls controls(&player, 4 * kSecond);
  controls.Play(kStart);
  EXPECT_EQ(WindowTitle("a.avi", controls, kStart + 1530 * kMs), "a.avi  0:01.5 / 0:04.0  volume 100%");
  controls.ChangeVolume(-PlayerControls::kVolumeStep);
  controls.ToggleMute();
  controls.TogglePause(kStart + 1530 * kMs);
  EXPECT_EQ(WindowTitle("a.avi", controls, kStart + 5000 * kMs), "a.avi  0:01.5 / 0:04.0  volume 94%  muted  paused");
  EXPECT_EQ(FormatTime(754 * kSecond / 10), "1:15.4");
}

}  // namespace
