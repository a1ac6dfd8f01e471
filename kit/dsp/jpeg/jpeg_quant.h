// Quantisation tables: quality scaling and the forward table the DCT step
// divides with.
#pragma once

#include <cstdint>

// Scales 64 table values by the IJG quality formula, limited to 1 ... 255;
// quality 0 copies them unchanged. -1 for a negative quality.
int KitJpegScaleQuantTable(const uint8_t* raw, int quality, uint8_t* scaled);

// Per coefficient, in natural order, 1 / (8 s(u) s(v) q): the reciprocal of
// the table value with the output scaling of the fast DCT folded in.
struct KitJpegForwardQuant {
  alignas(32) float factor[64];
};

// `zigzagValues` as carried by DQT. -1 for a value of 0.
int KitJpegBuildForwardQuant(const uint16_t* zigzagValues, KitJpegForwardQuant* table);
