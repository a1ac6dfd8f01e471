// Moving source pixels into component planes: copies, de-interleaving and the
// colour conversions of the JPEG coder. Steps are in bytes; every routine
// returns 0, or -1 for a null address or a width or line count of 0 or less.
#pragma once

#include <cstdint>

// `bytesPerSample` is 1 or 2; the source step may have any sign.
int KitJpegCopyPlane(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int lines,
                     int bytesPerSample);

// Channel k of each pixel of `channels` (3 or 4) samples goes to dst[k].
int KitJpegDeinterleave(const uint8_t* src, int srcStep, int channels, uint8_t* const* dst, int dstStep,
                        int width, int lines, int bytesPerSample);

// Which byte of a source pixel holds which colour.
struct KitJpegPixelLayout {
  int bytesPerPixel;
  int red, green, blue;
};

enum class KitJpegColorEquations { Jfif, Studio };

// Y, Cb, Cr planes (T.871, or BT.601 video range); also refuses a source
// step of 0 or less.
int KitJpegRgbToYcc(const uint8_t* src, int srcStep, KitJpegPixelLayout layout, KitJpegColorEquations equations,
                    uint8_t* const* dst, int dstStep, int width, int lines);
// The Y plane of the JFIF equations only.
int KitJpegRgbToGray(const uint8_t* src, int srcStep, KitJpegPixelLayout layout, uint8_t* dst, int dstStep,
                     int width, int lines);
// JFIF Y, Cb, Cr of (255 - C, 255 - M, 255 - Y), then K copied.
int KitJpegCmykToYcck(const uint8_t* src, int srcStep, uint8_t* const* dst, int dstStep, int width, int lines);
// Packed Y0 Cb Y1 Cr: Y at full width, Cb and Cr at half; the width is taken
// down to even.
int KitJpegSplit422(const uint8_t* src, int srcStep, uint8_t* const* dst, const int* dstSteps, int width,
                    int lines);
