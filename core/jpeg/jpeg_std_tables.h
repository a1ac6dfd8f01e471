// The example tables of ITU-T T.81 Annex K: quantisation tables K.1 and K.2
// in zigzag order, Huffman tables K.3 to K.6 as BITS and HUFFVAL (each value
// list padded with zeros to 256 entries).
#pragma once

#include <cstdint>

extern const uint8_t kJpegLuminanceQuant[64];
extern const uint8_t kJpegChrominanceQuant[64];
extern const uint8_t kJpegLuminanceDcBits[16];
extern const uint8_t kJpegLuminanceDcValues[256];
extern const uint8_t kJpegChrominanceDcBits[16];
extern const uint8_t kJpegChrominanceDcValues[256];
extern const uint8_t kJpegLuminanceAcBits[16];
extern const uint8_t kJpegLuminanceAcValues[256];
extern const uint8_t kJpegChrominanceAcBits[16];
extern const uint8_t kJpegChrominanceAcValues[256];
