// Everything one sample type needs to mix: the matrix, its weights packed
// for the speakers present, the two counts and the kernel for them.
#pragma once

#include <cstdint>

#include "core/audio/mix_kernels.h"
#include "core/audio/mix_matrix.h"

template <class Type>
struct ChannelMixState {
  MixMatrix matrix{};
  // Entry q x 9 + p: from the q-th present input to the p-th present output.
  std::array<typename Type::Weight, kMixKernelCount> packedWeights{};
  int inputCount = 0;
  int outputCount = 0;
  MixKernel<Type> kernel = nullptr;
};

// Each builds the state's matrix for the two masks and packs it. The masks
// must be non-empty and within kMixAllowedMask.
void PackMixMatrixInt16(ChannelMixState<MixInt16>& state, uint32_t inMask, uint32_t outMask);
void PackMixMatrixInt32(ChannelMixState<MixInt32>& state, uint32_t inMask, uint32_t outMask);
void PackMixMatrixFloat(ChannelMixState<MixFloat>& state, uint32_t inMask, uint32_t outMask);
