// Fixed-ratio polyphase resampling of 16-bit samples with a Kaiser-windowed
// sinc filter. The ratio is reduced to lowest terms and one filter phase is
// designed for every output position between two input samples, so each
// output instant is filtered at its exact rational position (the accurate
// variant; there is no phase interpolation).
//
// Use: query the state size, allocate that many bytes, initialise, then
// filter block after block with a running time.
#pragma once

#include <cstdint>

inline constexpr int KIT_OK = 0;
inline constexpr int KIT_ERR_SIZE = -1;     // a rate or filter length not above 0, or a state too large
inline constexpr int KIT_ERR_NULL = -2;     // a null pointer
inline constexpr int KIT_ERR_CONTEXT = -3;  // the state was not initialised
inline constexpr int KIT_ERR_RANGE = -4;    // roll-off, alpha or time out of range

struct KitResamplePolyphaseState;

// Taps per phase: the filter length rounded up to a multiple of 4.
constexpr int KitResampleTaps(int filterLength) { return (filterLength + 3) & ~3; }

int KitResamplePolyphaseGetSize(int inRate, int outRate, int filterLength, int* bytes);

// `state` points to the bytes the size query asked for. rollOff places the
// cut-off at that share of the lower rate's Nyquist frequency (0 < rollOff
// <= 1); alpha is the Kaiser window's parameter.
int KitResamplePolyphaseInit(int inRate, int outRate, int filterLength, float rollOff, float alpha,
                             KitResamplePolyphaseState* state);

// Produces one output for each instant t = *time + k x inRate / outRate
// before trunc(*time) + len: the filtered input around t, times gain,
// rounded to nearest and saturated. Stores the count in *outLen and moves
// *time to the first instant not produced; len <= 0 produces nothing and
// changes nothing. The filter reads src from trunc(t) - taps / 2 + 1 to
// trunc(t) + taps / 2, so *time must be at least taps / 2 - 1 and src must
// hold trunc(*time) + len + taps / 2 samples. The state also holds the
// float copy of the input the call filters from, so a state serves one
// stream at a time.
int KitResamplePolyphase16s(const int16_t* src, int len, int16_t* dst, float gain, double* time, int* outLen,
                            KitResamplePolyphaseState* state);
