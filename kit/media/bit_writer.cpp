#include "kit/media/bit_writer.h"

void BitWriter::Put(std::uint32_t value, int bits) {
  for (int bit = bits - 1; bit >= 0; --bit) PutBit((value >> bit) & 1u);
}

void BitWriter::AlignWithZeros() {
  while (used_ % 8 != 0) PutBit(0);
}

void BitWriter::PutBit(std::uint32_t bit) {
  const std::size_t byte = used_ / 8;
  if (byte >= capacity_) {
    overflowed_ = true;
    return;
  }
  const int shift = 7 - static_cast<int>(used_ % 8);
  if (shift == 7) out_[byte] = 0;
  out_[byte] = static_cast<BYTE>(out_[byte] | bit << shift);
  ++used_;
}
