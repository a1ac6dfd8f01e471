// The speaker-layout rules of the channel mixer: which share of every input
// speaker goes to every output speaker.
#pragma once

#include <array>
#include <cstdint>

// Speakers in table order, which is ascending bit order; the matrix's rows
// and columns and the samples of a frame follow it.
enum MixSpeaker { kFL, kFR, kFC, kLFE, kBL, kBR, kBC, kSL, kSR, kMixSpeakerCount };

inline constexpr uint32_t kMixSpeakerBits[kMixSpeakerCount] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x100, 0x200, 0x400};
inline constexpr uint32_t kMixAllowedMask = 0x73F;

// w(X -> Y) at X x 9 + Y.
using MixMatrix = std::array<double, kMixSpeakerCount * kMixSpeakerCount>;

inline bool MaskHas(uint32_t mask, int speaker) { return (mask & kMixSpeakerBits[speaker]) != 0; }

// Fills every weight, for all nine speakers whether present or not. Equal
// masks give the identity; otherwise every input speaker reaches at least
// one output speaker.
void BuildMixMatrix(MixMatrix& matrix, uint32_t inMask, uint32_t outMask);
