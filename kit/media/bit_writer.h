// Writes a bit stream most significant bit first into a caller's buffer;
// stops writing, and remembers it, at the end of the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

class BitWriter {
 public:
  BitWriter(BYTE* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

  void Put(std::uint32_t value, int bits);
  void AlignWithZeros();
  bool Overflowed() const { return overflowed_; }
  std::size_t BitPosition() const { return used_; }
  std::size_t BytesWritten() const { return used_ / 8; }

 private:
  void PutBit(std::uint32_t bit);

  BYTE* out_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool overflowed_ = false;
};
