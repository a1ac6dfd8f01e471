// Hand-built MPEG-1 layer I frames at 32 kHz (the ffmpeg program writes no
// layer I): silence, or one sub-band carrying a constant sample value.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/media/bit_writer.h"
#include "kit/media/mpeg_audio_crc.h"
#include "tests/core/codec/codec_fixtures.h"

struct Layer1Frame {
  int channels = 1;             // 1 at 32 kbit/s (48 bytes), 2 at 64 kbit/s (96 bytes)
  int subband = -1;             // -1: silence
  int scaleFactor = 10;
  int sampleCode = 12;          // of a 4-bit sample
  bool checksum = false;        // carry a CRC-16 ...
  bool damageChecksum = false;  // ... that does not match
};

inline Bytes MakeLayer1Frame(const Layer1Frame& f) {
  constexpr unsigned kAllocation = 3;  // 4-bit samples
  const bool stereo = f.channels == 2;
  Bytes bytes(stereo ? 96 : 48);
  BitWriter frame(bytes.data(), bytes.size());
  frame.Put(0xFFF, 12);
  frame.Put(1, 1);                   // MPEG-1
  frame.Put(0b11, 2);                // layer I
  frame.Put(f.checksum ? 0 : 1, 1);  // protection absent
  frame.Put(stereo ? 2 : 1, 4);      // 64 or 32 kbit/s
  frame.Put(2, 2);                   // 32 kHz
  frame.Put(0, 2);                   // no padding, private bit
  frame.Put(stereo ? 0 : 3, 2);      // stereo or mono
  frame.Put(0, 6);
  if (f.checksum) frame.Put(0, 16);  // written below
  const std::size_t allocationStart = frame.BitPosition();
  for (int sb = 0; sb < 32; ++sb) {
    for (int ch = 0; ch < f.channels; ++ch) frame.Put(sb == f.subband ? kAllocation : 0, 4);
  }
  const std::size_t allocationBits = frame.BitPosition() - allocationStart;
  if (f.subband >= 0) {
    for (int ch = 0; ch < f.channels; ++ch) frame.Put(static_cast<unsigned>(f.scaleFactor), 6);
    for (int s = 0; s < 12; ++s) {
      for (int ch = 0; ch < f.channels; ++ch) frame.Put(static_cast<unsigned>(f.sampleCode), kAllocation + 1);
    }
  }
  if (f.checksum) {
    // The checksum covers the header's last 16 bits and the allocations.
    const unsigned crc = MpegAudioCrc(MpegAudioCrc(0xFFFF, bytes.data(), 16, 16), bytes.data(), allocationStart, allocationBits);
    const unsigned value = crc ^ (f.damageChecksum ? 0x1234u : 0u);
    bytes[4] = static_cast<std::uint8_t>(value >> 8);
    bytes[5] = static_cast<std::uint8_t>(value);
  }
  return bytes;
}
