// The inner product at the heart of the polyphase filter: 16-bit samples
// against float taps, a multiple of 4 of them. The C row is the reference;
// the vector rows add in another order, so they may differ from it in the
// last bits of the float sum.
#pragma once

#include <cstdint>

#include "kit/dsp/dispatch.h"

using KitDotRow = float (*)(const int16_t* samples, const float* taps, int count);

float DotS16F32Row_C(const int16_t* samples, const float* taps, int count);
float DotS16F32Row_SSE2(const int16_t* samples, const float* taps, int count);
float DotS16F32Row_AVX2(const int16_t* samples, const float* taps, int count);

// The row in use, as last chosen by KitSelectResampleKernels.
KitDotRow KitResampleDotRow();
void KitSelectResampleKernels(KitCpuLevel level);
