// Design of the polyphase bank of a Kaiser-windowed sinc low-pass filter.
#pragma once

// Fills phases x taps coefficients: phase p serves an output instant p /
// phases of an input sample after the input sample it is anchored to, and
// its taps apply to the input samples from taps / 2 - 1 before that anchor
// to taps / 2 after it. cutoff is in cycles per input sample (below 0.5).
// Each phase is scaled to a gain of exactly 1 at DC.
void KitDesignKaiserSincBank(float* bank, int phases, int taps, double cutoff, double alpha);
