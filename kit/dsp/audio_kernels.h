// Selects the code paths of the audio primitives: the sample conversions
// and the resampling filter's inner product.
#pragma once

#include "kit/dsp/dispatch.h"

void KitSelectAudioKernels(KitCpuLevel level);
