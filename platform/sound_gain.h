// Attenuation of 16-bit PCM by a level in hundredths of a decibel.
#pragma once

#include "platform/win_types.h"

// 1.0 at 0, 0.1 at -2000 (20 dB per factor of ten in amplitude).
double GainOfLevel(LONG hundredthsOfDecibel);

// Scales interleaved signed 16-bit samples in place, rounding to nearest.
// A gain of 1 leaves the bytes as they are.
void ApplyGain(BYTE* samples, int bytes, double gain);
