#include "kit/dsp/audio_kernels.h"

#include "kit/dsp/layer3_rows.h"
#include "kit/dsp/resample_dot.h"
#include "kit/dsp/sample_convert_rows.h"

void KitSelectAudioKernels(KitCpuLevel level) {
  KitSelectSampleConvertKernels(level);
  KitSelectResampleKernels(level);
  KitSelectLayer3Kernels(level);
}
