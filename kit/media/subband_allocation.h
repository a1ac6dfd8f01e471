// Bit allocation of MPEG audio layers I and II: bits go, one quantizer step
// at a time, to the sub-band whose noise lies furthest above its mask.
#pragma once

#include "kit/media/subband_ladders.h"

struct BandDemand {
  const SubbandLadder* ladder;
  float maskDistanceDb;  // signal to mask ratio: how far the band's level lies above its mask
  int sideBits;          // scale factor bits the band costs once it is coded
  int triples;           // groups of three samples it codes a frame
};

// Sets codes[i] (0: not coded, else a step of the band's ladder) so that the
// bands take at most `bits`; returns the bits they take.
int AllocateSubbandBits(const BandDemand* bands, int count, int bits, int* codes);
