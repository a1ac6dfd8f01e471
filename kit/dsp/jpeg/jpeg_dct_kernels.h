// The forward DCT kernels behind jpeg_dct.h: the scalar one and the vector
// ones, picked by KitSelectJpegKernels. Arguments are already checked.
#pragma once

#include <cstdint>

namespace kit_jpeg {

using DctQuant8Kernel = void (*)(const uint8_t* samples, int step, const float* factors, int16_t* out);
using DctQuant12Kernel = void (*)(const uint16_t* samples, int step, const float* factors, int16_t* out);

void DctQuant8Avx2(const uint8_t* samples, int step, const float* factors, int16_t* out);
void DctQuant12Avx2(const uint16_t* samples, int step, const float* factors, int16_t* out);

}  // namespace kit_jpeg
