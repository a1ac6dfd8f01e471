// Interleaved 16-bit PCM test signals and the measures tests and
// benchmarks take of decoded sound. Header-only so that the benchmarks can
// use it too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/core/codec/codec_fixtures.h"

inline std::int16_t PcmSample(const Bytes& pcm, std::size_t frame, int channels, int channel = 0) {
  const std::size_t at = (frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)) * 2;
  return static_cast<std::int16_t>(pcm[at] | pcm[at + 1] << 8);
}

// Stores `value`, rounded and clipped to 16 bits, as sample `frame` of `channel`.
inline void PutPcmSample(Bytes& pcm, std::size_t frame, int channels, int channel, double value) {
  const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
  const std::size_t at = (frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)) * 2;
  pcm[at] = static_cast<std::uint8_t>(sample & 0xFF);
  pcm[at + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
}

inline std::size_t PcmFrames(const Bytes& pcm, int channels) { return pcm.size() / (2 * static_cast<std::size_t>(channels)); }

// PCM of `seconds` whose every channel carries value(i) at sample i.
template <typename Value>
Bytes MakePcm(int sampleRate, int channels, double seconds, Value value) {
  const int frames = static_cast<int>(sampleRate * seconds);
  Bytes pcm(static_cast<std::size_t>(frames) * channels * 2);
  for (int i = 0; i < frames; ++i) {
    const double sample = value(i);
    for (int channel = 0; channel < channels; ++channel) PutPcmSample(pcm, static_cast<std::size_t>(i), channels, channel, sample);
  }
  return pcm;
}

inline Bytes Sine(double hertz, int sampleRate, int channels, double seconds) {
  return MakePcm(sampleRate, channels, seconds, [&](int i) { return 12000 * std::sin(2 * M_PI * hertz * i / sampleRate); });
}

// Something like music, a little different in each channel: a chord of
// three notes with overtones and vibrato, struck twice a second and
// fading, a low kick on each beat, a burst of noise between the beats, and
// a little noise throughout.
inline Bytes MusicLike(int sampleRate, int channels, double seconds) {
  const int frames = static_cast<int>(sampleRate * seconds);
  Bytes pcm(static_cast<std::size_t>(frames) * channels * 2);
  std::uint32_t noise = 12345;
  auto uniform = [&] {
    noise = noise * 1664525u + 1013904223u;
    return static_cast<double>(noise >> 8) / (1 << 23) - 1;  // -1 to 1
  };
  constexpr double kBeat = 0.5, kNotes[] = {220.0, 277.18, 329.63};
  double phase[3] = {};
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sampleRate, beat = std::fmod(t, kBeat);
    const double strike = std::exp(-3 * beat), kick = beat < 0.15 ? std::exp(-25 * beat) : 0;
    const double burst = std::fabs(beat - kBeat / 2) < 0.03 ? 2500 * uniform() : 0;
    const double background = 150 * uniform();
    double notes[3] = {};
    for (int n = 0; n < 3; ++n) {
      phase[n] += 2 * M_PI * kNotes[n] * (1 + 0.004 * std::sin(2 * M_PI * 5.5 * t + n)) / sampleRate;
      for (int overtone = 1; overtone <= 6; ++overtone) notes[n] += strike / overtone * std::sin(overtone * phase[n]);
    }
    const double drum = 9000 * kick * std::sin(2 * M_PI * (45 * t + 40 * (1 - std::exp(-25 * beat)) / 25));
    for (int channel = 0; channel < channels; ++channel) {
      // The notes sit left, centre and right; the rest in the middle.
      const double pan[3] = {channel == 0 ? 1.0 : 0.4, 0.7, channel == 0 ? 0.4 : 1.0};
      PutPcmSample(pcm, static_cast<std::size_t>(i), channels, channel,
                   3000 * (pan[0] * notes[0] + pan[1] * notes[1] + pan[2] * notes[2]) + drum + burst + background);
    }
  }
  return pcm;
}

// The frequency within 100 Hz of `near` at which the first channel's
// spectrum peaks, to half a hertz, from up to 8192 samples after its first
// tenth: unlike zero crossings, it is not misled by coding noise.
inline double ToneFrequency(const Bytes& pcm, int sampleRate, int channels, double near) {
  const std::size_t frames = PcmFrames(pcm, channels);
  const std::size_t first = frames / 10, count = std::min<std::size_t>(8192, frames - 2 * first);
  double best = 0, bestPower = -1;
  for (double f = near - 100; f <= near + 100; f += 0.5) {
    const double w = 2 * M_PI * f / sampleRate, coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;  // Goertzel's recursion
    for (std::size_t i = 0; i < count; ++i) {
      const double s0 = PcmSample(pcm, first + i, channels) + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

// The signal to noise ratio in dB of a channel of `decoded` against
// `original`, at the delay (up to `maxDelay` samples) that matches
// them best; the first and last tenth are left out. With `matchLevel` the
// decoded sound is first scaled to the gain that fits it best, so that a
// level error alone does not count as noise.
inline double DecodedSnrDb(const Bytes& original, const Bytes& decoded, int channels, bool matchLevel = false,
                           int maxDelay = 3000, int channel = 0) {
  const std::size_t frames = std::min(PcmFrames(original, channels), PcmFrames(decoded, channels));
  const std::size_t first = frames / 10, probe = 2048;
  if (frames < first * 2 + probe + static_cast<std::size_t>(maxDelay)) return -std::numeric_limits<double>::infinity();
  const std::size_t last = frames - first - static_cast<std::size_t>(maxDelay);
  auto error = [&](std::size_t delay, std::size_t end, double gain) {
    double signal = 0, noise = 0;
    for (std::size_t i = first; i < end; ++i) {
      const double s = PcmSample(original, i, channels, channel), d = gain * PcmSample(decoded, i + delay, channels, channel);
      signal += s * s;
      noise += (d - s) * (d - s);
    }
    return std::pair{signal, noise};
  };
  std::size_t best = 0;
  double bestNoise = std::numeric_limits<double>::infinity();
  const std::size_t probeEnd = first + probe;
  for (std::size_t delay = 0; delay <= static_cast<std::size_t>(maxDelay); ++delay) {
    const double noise = error(delay, probeEnd, 1.0).second;
    if (noise < bestNoise) {
      bestNoise = noise;
      best = delay;
    }
  }
  double gain = 1;
  if (matchLevel) {
    double cross = 0, power = 0;
    for (std::size_t i = first; i < last; ++i) {
      const double d = PcmSample(decoded, i + best, channels, channel);
      cross += PcmSample(original, i, channels, channel) * d;
      power += d * d;
    }
    gain = power > 0 ? cross / power : 1;
  }
  const auto [signal, noise] = error(best, last, gain);
  return 10 * std::log10(signal / std::max(noise, 1e-9));
}

// The level of a channel of `decoded` against `original` in dB, from
// their power between the first and the last fifth (past a decoder's
// delay even at the lowest rates).
inline double DecodedLevelDb(const Bytes& original, const Bytes& decoded, int channels, int channel = 0) {
  const std::size_t frames = std::min(PcmFrames(original, channels), PcmFrames(decoded, channels));
  double in = 0, out = 0;
  for (std::size_t i = frames / 5; i < frames - frames / 5; ++i) {
    in += std::pow(PcmSample(original, i, channels, channel), 2);
    out += std::pow(PcmSample(decoded, i, channels, channel), 2);
  }
  return 10 * std::log10(out / std::max(in, 1.0));
}
