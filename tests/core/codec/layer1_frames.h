// Hand-built MPEG-1 layer I frames at 32 kHz (the ffmpeg program writes no
// layer I): silence, or one sub-band carrying a constant sample value.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/core/codec/codec_fixtures.h"

struct Layer1Frame {
  int channels = 1;             // 1 at 32 kbit/s (48 bytes), 2 at 64 kbit/s (96 bytes)
  int subband = -1;             // -1: silence
  int scaleFactor = 10;
  int sampleCode = 12;          // of a 4-bit sample
  bool checksum = false;        // carry a CRC-16 ...
  bool damageChecksum = false;  // ... that does not match
};

class BitWriter {
 public:
  void Put(unsigned value, int bits) {
    for (int i = bits - 1; i >= 0; --i) bits_.push_back(static_cast<std::uint8_t>((value >> i) & 1));
  }
  std::size_t Size() const { return bits_.size(); }
  Bytes ToBytes(std::size_t bytes) const {
    Bytes out(bytes, 0);
    for (std::size_t i = 0; i < bits_.size() && i / 8 < bytes; ++i) {
      out[i / 8] = static_cast<std::uint8_t>(out[i / 8] | bits_[i] << (7 - i % 8));
    }
    return out;
  }

 private:
  std::vector<std::uint8_t> bits_;
};

// CRC-16 of MPEG audio (polynomial 0x8005, start 0xFFFF), fed bit ranges.
class MpegAudioCrc {
 public:
  void Add(const Bytes& data, std::size_t firstBit, std::size_t bits) {
    for (std::size_t i = firstBit; i < firstBit + bits; ++i) {
      const unsigned bit = (data[i / 8] >> (7 - i % 8)) & 1;
      const unsigned top = (crc_ >> 15) & 1;
      crc_ = ((crc_ << 1) & 0xFFFF) ^ (top != bit ? 0x8005u : 0u);
    }
  }
  unsigned Value() const { return crc_; }

 private:
  unsigned crc_ = 0xFFFF;
};

inline Bytes MakeLayer1Frame(const Layer1Frame& f) {
  constexpr unsigned kAllocation = 3;  // 4-bit samples
  const bool stereo = f.channels == 2;
  BitWriter frame;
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
  const std::size_t allocationStart = frame.Size();
  for (int sb = 0; sb < 32; ++sb) {
    for (int ch = 0; ch < f.channels; ++ch) frame.Put(sb == f.subband ? kAllocation : 0, 4);
  }
  const std::size_t allocationBits = frame.Size() - allocationStart;
  if (f.subband >= 0) {
    for (int ch = 0; ch < f.channels; ++ch) frame.Put(static_cast<unsigned>(f.scaleFactor), 6);
    for (int s = 0; s < 12; ++s) {
      for (int ch = 0; ch < f.channels; ++ch) frame.Put(static_cast<unsigned>(f.sampleCode), kAllocation + 1);
    }
  }
  Bytes bytes = frame.ToBytes(stereo ? 96 : 48);
  if (f.checksum) {
    // The checksum covers the header's last 16 bits and the allocations.
    MpegAudioCrc crc;
    crc.Add(bytes, 16, 16);
    crc.Add(bytes, allocationStart, allocationBits);
    const unsigned value = crc.Value() ^ (f.damageChecksum ? 0x1234u : 0u);
    bytes[4] = static_cast<std::uint8_t>(value >> 8);
    bytes[5] = static_cast<std::uint8_t>(value);
  }
  return bytes;
}
