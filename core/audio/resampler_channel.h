// One channel of the streaming resampler: its filter, its held input and
// the position of its next output instant.
#pragma once

#include <cstdint>

#include "core/audio/aligned_block.h"
#include "kit/dsp/resample_polyphase.h"

struct ResamplerChannel {
  AlignedBlock<KitResamplePolyphaseState> filter;
  int history = 0;   // H: samples the filter needs on each side of an instant
  double time = 0;   // the next output instant, in samples of `input`
  int filled = 0;    // samples held in `input`
  AlignedBlock<int16_t> input;
  AlignedBlock<int16_t> output;
  int capacity = 0;  // the most frames per call the buffers are sized for
};

// The rates the buffers are sized for.
struct ResampleRates {
  int in;
  int out;
};

// The history for a filter length: half the taps the filter uses, plus one.
int ResamplerHistory(int filterLength);

// Builds the channel's filter and its buffers for 512 frames, with H
// samples of silence before the first input. False when the filter refuses
// the parameters or memory cannot be had.
bool SetUpResamplerChannel(ResamplerChannel& channel, ResampleRates rates, int filterLength);

// New buffers of `channel` for `capacity` frames, holding what the old
// input held; null blocks when memory cannot be had.
struct ResamplerBuffers {
  AlignedBlock<int16_t> input;
  AlignedBlock<int16_t> output;
};
ResamplerBuffers GrowResamplerBuffers(const ResamplerChannel& channel, ResampleRates rates, int capacity);

// Takes frames samples of this channel (every `stride`-th from src),
// filters what the held input allows and writes the outputs to every
// `stride`-th sample of dst. Returns the outputs written.
int ResampleChannelBlock(ResamplerChannel& channel, const int16_t* src, int frames, int stride, int16_t* dst);
