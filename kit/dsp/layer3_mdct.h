// The 18-point MDCT of layer III over 36 samples with the long window,
// for all 32 sub-bands of a granule at once. The C row is the reference;
// the vector rows add in another order, so they may differ from it in the
// last bits of each sum.
#pragma once

#include "kit/dsp/dispatch.h"

// `in`: 36 rows of 32 sub-band samples, oldest first; `out`: 18 rows of
// 32 lines. Line k of a sub-band is the sum over n of w(n) cos(pi / 72
// (2n + 19)(2k + 1)) x(n) / 9, w(n) = sin(pi / 36 (n + 1/2)).
using Layer3MdctKernel = void (*)(const float* in, float* out);

void Layer3Mdct_C(const float* in, float* out);

// The row in use.
Layer3MdctKernel Layer3MdctRows();
