// The scale-factor bands of layer III long blocks for each sample rate.
#pragma once

inline constexpr int kLayer3Lines = 576;  // frequency lines of a granule
inline constexpr int kLayer3Bands = 22;   // scale-factor bands of a long block

// The first line of each band and, last, kLayer3Lines; nullptr for a rate
// outside the nine.
const int* Layer3BandEdges(int sampleRate);
