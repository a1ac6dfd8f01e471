// Forward DCT of one 8x8 data unit with quantisation (T.81 A.3.3, A.3.4).
#pragma once

#include <cstdint>

#include "kit/dsp/dispatch.h"
#include "kit/dsp/jpeg/jpeg_quant.h"

// `step` is the distance between sample rows in bytes. The samples are level
// shifted by 128 (8-bit) or 2048 (12-bit samples in 16-bit words), and each
// coefficient is divided by its table value and rounded to nearest; the 64
// results come out in natural order. A factored single-precision transform:
// each result lies within 0.5 + 1/64 of the exact quotient for 8- and
// 12-bit samples. -1 for a missing table or address.
int KitJpegForwardDctQuant8(const uint8_t* samples, int step, const KitJpegForwardQuant* table, int16_t* out);
int KitJpegForwardDctQuant12(const uint16_t* samples, int step, const KitJpegForwardQuant* table, int16_t* out);

// Picks the transform kernels for `level` (the caller caps it at what the
// processor runs); the scalar ones are in place until the first call.
void KitSelectJpegKernels(KitCpuLevel level);
