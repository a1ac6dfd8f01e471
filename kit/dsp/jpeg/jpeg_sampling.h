// Box down-sampling of one line of component samples (8-bit or 16-bit).
#pragma once

#include <cstdint>

// out[j] = (in[2j] + in[2j+1] + b) >> 1, b alternating 0, 1 so that the
// rounding does not drift. -1 for a null line or a width below 2.
int KitJpegDownsampleH2V1(const uint8_t* in, int inWidth, uint8_t* out);
int KitJpegDownsampleH2V1(const uint16_t* in, int inWidth, uint16_t* out);
// out[j] = (sum of the 2x2 block + e) >> 2, e alternating 1, 2.
int KitJpegDownsampleH2V2(const uint8_t* in0, const uint8_t* in1, int inWidth, uint8_t* out);
int KitJpegDownsampleH2V2(const uint16_t* in0, const uint16_t* in1, int inWidth, uint16_t* out);
