// The output volume scale: 0-255 mapped to DirectSound attenuation.
#pragma once

#include "platform/win_types.h"

// Hundredths of a decibel, 30 dB per factor of ten in the volume; 0 at
// 255, -10,000 (the quietest level) at 0 and below. Volumes above 255 give
// levels above 0.
LONG SoundVolumeToLevel(int volume);
