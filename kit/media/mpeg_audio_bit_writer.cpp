#include "kit/media/mpeg_audio_bit_writer.h"

#include <cstring>

MpegAudioBitWriter::MpegAudioBitWriter(BYTE* data, std::size_t bytes) : data_(data) { std::memset(data, 0, bytes); }

void MpegAudioBitWriter::Put(unsigned value, int bits) {
  for (int i = bits - 1; i >= 0; --i, ++position_) {
    if ((value >> i) & 1) data_[position_ / 8] = static_cast<BYTE>(data_[position_ / 8] | 0x80 >> position_ % 8);
  }
}

unsigned MpegAudioCrc(unsigned crc, const BYTE* data, std::size_t firstBit, std::size_t bits) {
  for (std::size_t i = firstBit; i < firstBit + bits; ++i) {
    const unsigned bit = (data[i / 8] >> (7 - i % 8)) & 1;
    const unsigned top = (crc >> 15) & 1;
    crc = ((crc << 1) & 0xFFFF) ^ (top != bit ? 0x8005u : 0u);
  }
  return crc;
}
