// The CRC-16 that protects MPEG audio frames.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

// CRC-16 of MPEG audio (polynomial 0x8005, starting at 0xFFFF) over
// `bits` bits of `data` from bit `firstBit` on.
unsigned MpegAudioCrc(unsigned crc, const BYTE* data, std::size_t firstBit, std::size_t bits);

// Writes into bytes 4 and 5 of `frame` the CRC of its header after the
// first 16 bits and of the `protectedBits` bits that follow the CRC.
void StoreMpegAudioCrc(BYTE* frame, std::size_t protectedBits);
