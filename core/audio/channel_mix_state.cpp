#include "core/audio/channel_mix_state.h"

namespace {

template <class Type>
void PackMixMatrix(ChannelMixState<Type>& state, uint32_t inMask, uint32_t outMask,
                   const MixKernelTable<Type>& kernels) {
  BuildMixMatrix(state.matrix, inMask, outMask);
  state.packedWeights.fill(0);
  int q = 0;
  int p = 0;
  for (int from = 0; from < kMixSpeakerCount; ++from) {
    if (!MaskHas(inMask, from)) continue;
    p = 0;
    for (int to = 0; to < kMixSpeakerCount; ++to) {
      if (!MaskHas(outMask, to)) continue;
      state.packedWeights[q * kMixMaxSpeakers + p] = Type::Pack(state.matrix[from * kMixSpeakerCount + to]);
      ++p;
    }
    ++q;
  }
  state.inputCount = q;
  state.outputCount = p;
  state.kernel = kernels[(q - 1) + kMixMaxSpeakers * (p - 1)];
}

}  // namespace

void PackMixMatrixInt16(ChannelMixState<MixInt16>& state, uint32_t inMask, uint32_t outMask) {
  PackMixMatrix(state, inMask, outMask, MixKernelInt16);
}
void PackMixMatrixInt32(ChannelMixState<MixInt32>& state, uint32_t inMask, uint32_t outMask) {
  PackMixMatrix(state, inMask, outMask, MixKernelInt32);
}
void PackMixMatrixFloat(ChannelMixState<MixFloat>& state, uint32_t inMask, uint32_t outMask) {
  PackMixMatrix(state, inMask, outMask, MixKernelFloat);
}
