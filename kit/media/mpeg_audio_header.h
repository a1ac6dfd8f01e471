// The four-byte header that starts every MPEG audio frame (ISO/IEC 11172-3
// and 13818-3, with the MPEG-2.5 extension of the low sample rates).
#pragma once

#include <cstddef>

#include "platform/win_types.h"

struct MpegAudioHeader {
  int layer;            // 1, 2 or 3
  bool lowSampleRates;  // MPEG-2 or MPEG-2.5
  int sampleRate;       // Hz
  int channels;         // 1 or 2
  int frameBytes;       // the whole frame, header included
  int samplesPerFrame;  // per channel
};

// Reads the header at `bytes` (four bytes). False for anything that is no
// header whose frame length follows from it: a broken sync word, a reserved
// version, layer, bit rate or sample rate, or the free bit rate.
bool ParseMpegAudioHeader(const BYTE* bytes, MpegAudioHeader* header);

// The offset of the first header in `size` bytes, or `size` when none
// starts in them.
std::size_t FindMpegAudioHeader(const BYTE* data, std::size_t size, MpegAudioHeader* header);

// The bit-rate index (1-14) of `kilobits` in a layer's table of the MPEG-1
// or the low sample rates; 0 when the table has no such rate.
int MpegAudioBitRateIndex(int layer, bool lowSampleRates, int kilobits);

// The sample-rate index (0-2) of `sampleRate` within its MPEG version; -1
// for a rate outside the nine.
int MpegAudioSampleRateIndex(int sampleRate);
