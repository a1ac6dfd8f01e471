#include "kit/media/mpeg_audio_crc.h"

#include "kit/media/mpeg_audio_frame.h"

unsigned MpegAudioCrc(unsigned crc, const BYTE* data, std::size_t firstBit, std::size_t bits) {
  for (std::size_t i = firstBit; i < firstBit + bits; ++i) {
    const unsigned bit = (data[i / 8] >> (7 - i % 8)) & 1;
    const unsigned top = (crc >> 15) & 1;
    crc = ((crc << 1) & 0xFFFF) ^ (top != bit ? 0x8005u : 0u);
  }
  return crc;
}

void StoreMpegAudioCrc(BYTE* frame, std::size_t protectedBits) {
  unsigned crc = MpegAudioCrc(0xFFFF, frame, kMpegAudioHeaderBits / 2, kMpegAudioHeaderBits / 2);
  crc = MpegAudioCrc(crc, frame, kMpegAudioHeaderBits + kMpegAudioCrcBits, protectedBits);
  frame[4] = static_cast<BYTE>(crc >> 8);
  frame[5] = static_cast<BYTE>(crc & 0xFF);
}
