// Writes MPEG audio frames bit by bit, most significant bit first, into a
// caller's buffer that holds the whole frame.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

class MpegAudioBitWriter {
 public:
  // Clears `bytes` bytes at `data`: bits not written stay 0.
  MpegAudioBitWriter(BYTE* data, std::size_t bytes);
  void Put(unsigned value, int bits);
  std::size_t BitPosition() const { return position_; }

 private:
  BYTE* data_;
  std::size_t position_ = 0;
};

// CRC-16 of MPEG audio (polynomial 0x8005, starting at 0xFFFF) over
// `bits` bits of `data` from bit `firstBit` on.
unsigned MpegAudioCrc(unsigned crc, const BYTE* data, std::size_t firstBit, std::size_t bits);
