#include "kit/dsp/jpeg/jpeg_progressive_huffman.h"

#include "kit/dsp/jpeg/jpeg_entropy_sink.h"
#include "kit/dsp/jpeg/jpeg_zigzag.h"

using kit_jpeg::AdditionalBits;
using kit_jpeg::Category;

namespace {

constexpr int kMaxEobRun = 0x7FFF;
// A block adds at most 63 refinement bits; emit the run before the
// buffer could overflow.
constexpr int kCorrectionLimit = KitJpegHuffState::kMaxCorrections - 63;

bool ValidBand(int ss, int se, int al) { return ss >= 1 && ss <= se && se <= 63 && al >= 0 && al < 14; }

template <class Sink>
bool EmitBits(Sink& sink, const uint8_t* bits, int count) {
  for (int i = 0; i < count; ++i)
    if (!sink.Bits(bits[i], 1)) return false;
  return true;
}

// The pending end-of-band run, then the refinement bits that wait for it.
template <class Sink>
bool EmitEobRun(Sink& sink, KitJpegHuffState* state) {
  if (state->eobRun == 0) return true;
  const int bits = Category(state->eobRun) - 1;
  if (!sink.Symbol(0, bits << 4) || !sink.Bits(static_cast<uint32_t>(state->eobRun), bits)) return false;
  state->eobRun = 0;
  const bool emitted = EmitBits(sink, state->corrections, state->correctionCount);
  state->correctionCount = 0;
  return emitted;
}

template <class Sink>
bool DcFirst(const int16_t* block, int16_t* predictor, int al, Sink& sink) {
  const int value = block[0] >> al;
  const int difference = value - *predictor;
  *predictor = static_cast<int16_t>(value);
  const int category = Category(difference);
  return category <= 15 && sink.Symbol(0, category) && sink.Bits(AdditionalBits(difference, category), category);
}

template <class Sink>
bool AcFirst(const int16_t* block, int ss, int se, int al, KitJpegHuffState* state, Sink& sink) {
  int run = 0;
  for (int k = ss; k <= se; ++k) {
    int value = block[kKitJpegZigzagToNatural[k]];
    int bits = value;
    if (value < 0) {
      value = -value >> al;
      bits = ~value;
    } else {
      value >>= al;
      bits = value;
    }
    if (value == 0) {
      ++run;
      continue;
    }
    if (!EmitEobRun(sink, state)) return false;
    for (; run > 15; run -= 16)
      if (!sink.Symbol(0, 0xF0)) return false;
    const int category = Category(value);
    if (category > 14 || !sink.Symbol(0, (run << 4) | category) ||
        !sink.Bits(static_cast<uint32_t>(bits) & ((1u << category) - 1u), category))
      return false;
    run = 0;
  }
  if (run > 0 && ++state->eobRun == kMaxEobRun) return EmitEobRun(sink, state);
  return true;
}

// G.1.2.3: coefficients that were already non-zero send one correction bit
// each, buffered until the next coded symbol; newly non-zero ones are coded
// with their run.
template <class Sink>
bool AcRefine(const int16_t* block, int ss, int se, int al, KitJpegHuffState* state, Sink& sink) {
  int magnitudes[64];
  int lastNew = 0;
  for (int k = ss; k <= se; ++k) {
    const int value = block[kKitJpegZigzagToNatural[k]];
    magnitudes[k] = (value < 0 ? -value : value) >> al;
    if (magnitudes[k] == 1) lastNew = k;
  }
  int run = 0;
  int start = state->correctionCount;  // this block's bits follow the pending ones
  int count = 0;
  for (int k = ss; k <= se; ++k) {
    const int magnitude = magnitudes[k];
    if (magnitude == 0) {
      ++run;
      continue;
    }
    while (run > 15 && k <= lastNew) {
      if (!EmitEobRun(sink, state) || !sink.Symbol(0, 0xF0)) return false;
      run -= 16;
      if (!EmitBits(sink, state->corrections + start, count)) return false;
      start = 0;
      count = 0;
    }
    if (magnitude > 1) {
      state->corrections[start + count++] = static_cast<uint8_t>(magnitude & 1);
      continue;
    }
    if (!EmitEobRun(sink, state) || !sink.Symbol(0, (run << 4) | 1) ||
        !sink.Bits(block[kKitJpegZigzagToNatural[k]] < 0 ? 0 : 1, 1) ||
        !EmitBits(sink, state->corrections + start, count))
      return false;
    start = 0;
    count = 0;
    run = 0;
  }
  if (run > 0 || count > 0) {
    ++state->eobRun;
    state->correctionCount += count;
    if (state->eobRun == kMaxEobRun || state->correctionCount > kCorrectionLimit) return EmitEobRun(sink, state);
  }
  return true;
}


int AcStatistics(bool refine, const int16_t* block, uint32_t* histogram, int ss, int se, int al,
                 KitJpegHuffState* state, int flush) {
  kit_jpeg::CountSink sink(histogram);
  if (!sink.Valid() || state == nullptr) return -1;
  if (block == nullptr) return flush != 0 && EmitEobRun(sink, state) ? 0 : -1;
  if (!ValidBand(ss, se, al)) return -1;
  const bool ok = refine ? AcRefine(block, ss, se, al, state, sink) : AcFirst(block, ss, se, al, state, sink);
  return ok ? 0 : -1;
}

int AcEncode(bool refine, const int16_t* block, uint8_t* buffer, int size, int* position, int ss, int se, int al,
             const KitJpegHuffEncoder* ac, KitJpegHuffState* state, int flush) {
  kit_jpeg::EmitSink sink(buffer, size, position, state, ac);
  if (!sink.Valid() || ac == nullptr) return -1;
  if (block == nullptr) return flush != 0 && EmitEobRun(sink, state) && sink.PadToByte() ? 0 : -1;
  if (!ValidBand(ss, se, al)) return -1;
  const bool ok = refine ? AcRefine(block, ss, se, al, state, sink) : AcFirst(block, ss, se, al, state, sink);
  return ok ? 0 : -1;
}

}  // namespace

int KitJpegProgDcFirstStats(const int16_t* block, uint32_t* histogram, int16_t* predictor, int al) {
  kit_jpeg::CountSink sink(histogram);
  if (block == nullptr || predictor == nullptr || !sink.Valid() || al < 0 || al > 13) return -1;
  return DcFirst(block, predictor, al, sink) ? 0 : -1;
}

int KitJpegProgAcFirstStats(const int16_t* block, uint32_t* histogram, int ss, int se, int al,
                            KitJpegHuffState* state, int flush) {
  return AcStatistics(false, block, histogram, ss, se, al, state, flush);
}

int KitJpegProgAcRefineStats(const int16_t* block, uint32_t* histogram, int ss, int se, int al,
                             KitJpegHuffState* state, int flush) {
  return AcStatistics(true, block, histogram, ss, se, al, state, flush);
}

int KitJpegProgDcFirstEncode(const int16_t* block, uint8_t* buffer, int size, int* position, int16_t* predictor,
                             int al, const KitJpegHuffEncoder* dc, KitJpegHuffState* state, int flush) {
  kit_jpeg::EmitSink sink(buffer, size, position, state, dc);
  if (!sink.Valid()) return -1;
  if (block == nullptr) return flush != 0 && sink.PadToByte() ? 0 : -1;
  if (predictor == nullptr || dc == nullptr || al < 0 || al > 13) return -1;
  return DcFirst(block, predictor, al, sink) ? 0 : -1;
}

int KitJpegProgDcRefineEncode(const int16_t* block, uint8_t* buffer, int size, int* position, int al,
                              KitJpegHuffState* state, int flush) {
  kit_jpeg::EmitSink sink(buffer, size, position, state, nullptr);
  if (!sink.Valid()) return -1;
  if (block == nullptr) return flush != 0 && sink.PadToByte() ? 0 : -1;
  if (al < 0 || al > 13) return -1;
  return sink.Bits(static_cast<uint32_t>(block[0] >> al) & 1u, 1) ? 0 : -1;
}

int KitJpegProgAcFirstEncode(const int16_t* block, uint8_t* buffer, int size, int* position, int ss, int se, int al,
                             const KitJpegHuffEncoder* ac, KitJpegHuffState* state, int flush) {
  return AcEncode(false, block, buffer, size, position, ss, se, al, ac, state, flush);
}

int KitJpegProgAcRefineEncode(const int16_t* block, uint8_t* buffer, int size, int* position, int ss, int se, int al,
                              const KitJpegHuffEncoder* ac, KitJpegHuffState* state, int flush) {
  return AcEncode(true, block, buffer, size, position, ss, se, al, ac, state, flush);
}
