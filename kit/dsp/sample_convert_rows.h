// Row functions behind the vector sample conversions: the plain C rows are
// the reference, each instruction set's rows live in their own file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/dsp/dispatch.h"

struct SampleConvertRows {
  void (*floatToS16)(const float* src, int16_t* dst, std::size_t count);
  void (*floatToS32)(const float* src, int32_t* dst, std::size_t count);
  void (*s16ToFloat)(const int16_t* src, float* dst, std::size_t count);
  void (*s32ToFloat)(const int32_t* src, float* dst, std::size_t count);
};

// The reference rows; the vector rows also use them for their ragged ends.
void FloatToS16Row_C(const float* src, int16_t* dst, std::size_t count);
void FloatToS32Row_C(const float* src, int32_t* dst, std::size_t count);
void S16ToFloatRow_C(const int16_t* src, float* dst, std::size_t count);
void S32ToFloatRow_C(const int32_t* src, float* dst, std::size_t count);

extern const SampleConvertRows kSampleConvertRowsC;
extern const SampleConvertRows kSampleConvertRowsSSE2;
extern const SampleConvertRows kSampleConvertRowsAVX2;

// Picks the rows the conversions use from now on.
void KitSelectSampleConvertKernels(KitCpuLevel level);

// Runs the vector row over the whole multiples of `step` and the C row over
// the ragged end.
template <auto vectorRow, auto scalarRow, std::size_t step, class Src, class Dst>
void KitAnyRow(const Src* src, Dst* dst, std::size_t count) {
  const std::size_t whole = count - count % step;
  vectorRow(src, dst, whole);
  scalarRow(src + whole, dst + whole, count - whole);
}
