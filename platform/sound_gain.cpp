#include "platform/sound_gain.h"

#include <cmath>
#include <cstring>

double GainOfLevel(LONG hundredthsOfDecibel) { return std::pow(10.0, hundredthsOfDecibel / 2000.0); }

void ApplyGain(BYTE* samples, int bytes, double gain) {
  if (gain == 1.0) return;
  for (int at = 0; at + 1 < bytes; at += 2) {
    std::int16_t sample;
    std::memcpy(&sample, samples + at, sizeof sample);
    // Gains here never exceed 1, so the product stays in range.
    sample = static_cast<std::int16_t>(std::lrint(sample * gain));
    std::memcpy(samples + at, &sample, sizeof sample);
  }
}
