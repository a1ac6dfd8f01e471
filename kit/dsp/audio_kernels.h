// Selects the code paths of the audio primitives: the sample conversions,
// the resampling filter's inner product and the inner loops of layer III.
#pragma once

#include "kit/dsp/dispatch.h"

void KitSelectAudioKernels(KitCpuLevel level);
