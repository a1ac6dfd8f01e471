// The inner loops of layer III encoding: the 18-point MDCT over 36
// samples with the long window, for all 32 sub-bands of a granule at once,
// and the power-law quantiser's two steps, the lines to the power 3/4 and
// their rounding at a step. The C rows
// are the reference; the vector rows may differ from them in the last bits
// of each MDCT sum (another order of rounding) and so, now and then, by one
// in a quantised value that lies on a rounding boundary.
#pragma once

#include "kit/dsp/dispatch.h"

inline constexpr int kLayer3MdctIn = 36;
inline constexpr int kLayer3MdctOut = 18;
inline constexpr int kLayer3RowBands = 32;
inline constexpr int kLayer3RowLines = 576;

// `in`: 36 rows of 32 sub-band samples, oldest first; `out`: 18 rows of
// 32 lines. Line k of a sub-band is the sum over n of w(n) cos(pi / 72
// (2n + 19)(2k + 1)) x(n) / 9, w(n) = sin(pi / 36 (n + 1/2)): the 1/9
// makes the decoder's inverse, which has no scale of its own, give back
// what came in.
using Layer3MdctRow = void (*)(const float* in, float* out);
// powered[i] = |lines[i]|^(3/4) for the 576 lines of a granule; returns
// the largest. The same in every row.
using Layer3PowerRow = float (*)(const float* lines, float* powered);
// values[i] = the integer part of powered[i] x step + rounding, for the
// 576 lines of a granule; every product stays below 2^30.
using Layer3QuantizeRow = void (*)(const float* powered, float step, float rounding, int* values);

void Layer3Mdct_C(const float* in, float* out);
void Layer3Mdct_SSE2(const float* in, float* out);
void Layer3Mdct_AVX2(const float* in, float* out);
float Layer3Power_C(const float* lines, float* powered);
float Layer3Power_SSE2(const float* lines, float* powered);
float Layer3Power_AVX2(const float* lines, float* powered);
void Layer3Quantize_C(const float* powered, float step, float rounding, int* values);
void Layer3Quantize_SSE2(const float* powered, float step, float rounding, int* values);
void Layer3Quantize_AVX2(const float* powered, float step, float rounding, int* values);

// The MDCT's weights, [k][n].
const float* Layer3MdctWeights();

// The rows in use, as last chosen by KitSelectLayer3Kernels.
Layer3MdctRow KitLayer3Mdct();
Layer3PowerRow KitLayer3Power();
Layer3QuantizeRow KitLayer3Quantize();
void KitSelectLayer3Kernels(KitCpuLevel level);
