#include "engine/sound/sound_volume.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundVolumeTest, MapsVolumesToHundredthsOfADecibel) {
  const struct {
    int volume;
    LONG level;
  } cases[] = {
      {255, 0},    {200, -316}, {128, -897}, {64, -1801}, {16, -3607}, {1, -7219}, {0, -10000},
      {-1, -10000},  // no logarithm below 0: silence
      {256, 5},      // above 255 the level rises above 0, which DirectSound refuses
  };
  for (const auto& c : cases) EXPECT_EQ(SoundVolumeToLevel(c.volume), c.level) << "volume " << c.volume;
}

}  // namespace
