#include "engine/sound/sound_volume.h"

#include <cmath>

#include "platform/direct_sound.h"

LONG SoundVolumeToLevel(int volume) {
  // The logarithm has no value below 0: such volumes are silence.
  if (volume < 0) return DSBVOLUME_MIN;
  constexpr double kFloor = 1e-10;
  const double x = kFloor + (volume / 255.0) * (1.0 - kFloor);
  const double level = 3000.0 * std::log10(x);
  if (level < DSBVOLUME_MIN) return DSBVOLUME_MIN;
  return static_cast<LONG>(level);
}
