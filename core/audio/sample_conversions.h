// The per-pair sample conversions behind CSampleConverter.
#pragma once

#include <cstddef>

// Converts `count` samples from src to dst.
using SampleConversion = void (*)(const void* src, void* dst, std::size_t count);

// Null for a format converted to itself and for any code outside U8, S16,
// S32 and FLOAT.
SampleConversion FindSampleConversion(int srcFormat, int dstFormat);
