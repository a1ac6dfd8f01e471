#include "kit/media/layer3_bands.h"

namespace {

// ISO/IEC 11172-3 Table B.8 (32, 44.1 and 48 kHz) and ISO/IEC 13818-3
// Table B.2 (16, 22.05 and 24 kHz), long blocks. The MPEG-2.5 rates are
// no part of either standard: 11.025 and 12 kHz take the bands of
// 22.05 kHz, 8 kHz bands twice as wide, as the decoders have them.
constexpr int kEdges[][kLayer3Bands + 1] = {
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},    // 44.1
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},    // 48
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},   // 32
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},  // 22.05, 16, 11.025, 12
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},  // 24
    {0, 12, 24, 36, 48, 60, 72, 88, 108, 132, 160, 192, 232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576},  // 8
};

}  // namespace

const int* Layer3BandEdges(int sampleRate) {
  switch (sampleRate) {
    case 44100: return kEdges[0];
    case 48000: return kEdges[1];
    case 32000: return kEdges[2];
    case 22050:
    case 16000:
    case 11025:
    case 12000: return kEdges[3];
    case 24000: return kEdges[4];
    case 8000: return kEdges[5];
    default: return nullptr;
  }
}
