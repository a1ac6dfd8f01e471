// Where the entropy coders send symbols and raw bits: into an output buffer,
// or into histograms when only counting. One coding routine serves both.
#pragma once

#include <cstdint>

#include "kit/dsp/jpeg/jpeg_huffman.h"

namespace kit_jpeg {

// Number of bits in the magnitude of `value` (the category SSSS).
inline int Category(int value) {
  const unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  return magnitude == 0 ? 0 : 32 - __builtin_clz(magnitude);
}

// The additional bits of a value of `category` bits (F.1.2.1).
inline uint32_t AdditionalBits(int value, int category) {
  const int bits = value < 0 ? value - 1 : value;
  return static_cast<uint32_t>(bits) & ((1u << category) - 1u);
}

class EmitSink {
 public:
  EmitSink(uint8_t* buffer, int size, int* position, KitJpegHuffState* state, const KitJpegHuffEncoder* first,
           const KitJpegHuffEncoder* second = nullptr)
      : buffer_(buffer), size_(size), position_(position), state_(state), tables_{first, second} {}

  bool Valid() const {
    return buffer_ != nullptr && position_ != nullptr && state_ != nullptr && *position_ >= 0 &&
           *position_ <= size_;
  }

  // `table` 0 or 1: the first or second table given at construction.
  bool Symbol(int table, int symbol) {
    const KitJpegHuffEncoder* encoder = tables_[table];
    if (encoder == nullptr || encoder->length[symbol] == 0) return false;
    return Bits(encoder->code[symbol], encoder->length[symbol]);
  }

  // A symbol's code followed by `count` additional bits, in one step.
  bool SymbolWithBits(int table, int symbol, uint32_t value, int count) {
    const KitJpegHuffEncoder* encoder = tables_[table];
    if (encoder == nullptr || encoder->length[symbol] == 0) return false;
    const uint32_t extra = static_cast<uint32_t>(value & ((1ull << count) - 1ull));
    return Bits((static_cast<uint64_t>(encoder->code[symbol]) << count) | extra, encoder->length[symbol] + count);
  }

  // Up to 32 bits; whole bytes go out once 32 are pending, so the state may
  // keep up to 31 between calls.
  bool Bits(uint64_t value, int count) {
    if (count == 0) return true;
    state_->accumulator = (state_->accumulator << count) | (value & ((1ull << count) - 1ull));
    state_->bitCount += count;
    return state_->bitCount < 32 || Drain();
  }

  // Completes the last byte with one-bits (F.1.2.3).
  bool PadToByte() {
    const int spare = (8 - state_->bitCount % 8) % 8;
    if (!Bits((1u << spare) - 1u, spare) || !Drain()) return false;
    state_->accumulator = 0;
    state_->bitCount = 0;
    return true;
  }

 private:
  // Every whole byte of the accumulator, each FF followed by 00.
  bool Drain() {
    while (state_->bitCount >= 8) {
      const auto byte = static_cast<uint8_t>(state_->accumulator >> (state_->bitCount - 8));
      const int needed = byte == 0xFF ? 2 : 1;
      if (*position_ + needed > size_) return false;
      buffer_[(*position_)++] = byte;
      if (byte == 0xFF) buffer_[(*position_)++] = 0;
      state_->bitCount -= 8;
    }
    state_->accumulator &= (1ull << state_->bitCount) - 1ull;
    return true;
  }

  uint8_t* buffer_;
  int size_;
  int* position_;
  KitJpegHuffState* state_;
  const KitJpegHuffEncoder* tables_[2];
};

class CountSink {
 public:
  explicit CountSink(uint32_t* first, uint32_t* second = nullptr) : histograms_{first, second} {}
  bool Valid() const { return histograms_[0] != nullptr; }
  bool Symbol(int table, int symbol) {
    if (histograms_[table] == nullptr) return false;
    ++histograms_[table][symbol];
    return true;
  }
  bool SymbolWithBits(int table, int symbol, uint32_t, int) { return Symbol(table, symbol); }
  bool Bits(uint64_t, int) { return true; }
  bool PadToByte() { return true; }

 private:
  uint32_t* histograms_[2];
};

}  // namespace kit_jpeg
