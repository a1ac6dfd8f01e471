// Fixed-point constants of the BT.601 studio-range colour conversions.
//
// Every path (scalar and SIMD) evaluates exactly these integer expressions,
// so the fast paths give the scalar results bit for bit.
//
// YCbCr to RGB, results in Q6 (1/64 of a code value), 16-bit lanes:
//   yTerm = ((Y * 257) * kYMul) >> 16        (unsigned 16x16 high product,
//                                             = 1.164 * 64 * Y within 0.02)
//   B = (yTerm - kYBias + kUToB * (U - 128)) >> 6
//   G = (yTerm - kYBias - kUToG * (U - 128) - kVToG * (V - 128)) >> 6
//   R = (yTerm - kYBias + kVToR * (V - 128)) >> 6
// each clamped to 0-255. kYBias folds the -16 offset and the rounding half.
// The chroma factors are the BT.601 ones rounded to Q6 (error below 0.0025),
// so a result stays within 0.6 of the exact equation. The blue sum can pass
// 32767; the SIMD paths saturate it, which still clamps to 255.
//
// RGB to Y, Q8, unsigned 16-bit lanes (the sum stays below 65536):
//   Y = ((kRToY R + kGToY G + kBToY B + 128) >> 8) + 16
// error below 0.21 before rounding.
//
// RGB to Cb/Cr from the sums SR, SG, SB over a 2x2 block (each up to 1020),
// Q15 factors on the sum of four (shift 17), 32-bit multiply-adds:
//   Cb = 128 + ((kBToU SB - kGToU SG - kRToU SR + 65536) >> 17)
//   Cr = 128 + ((kRToV SR - kGToV SG - kBToV SB + 65536) >> 17)
// (arithmetic shift: rounds half up), error below 0.001 before rounding.
#pragma once

namespace kit_color {

inline constexpr int kYMul = 18997;
inline constexpr int kYBias = 1192 - 32;
inline constexpr int kUToB = 129;  // 2.017
inline constexpr int kUToG = 25;   // 0.392
inline constexpr int kVToG = 52;   // 0.813
inline constexpr int kVToR = 102;  // 1.596

inline constexpr int kRToY = 66;   // 0.257
inline constexpr int kGToY = 129;  // 0.504
inline constexpr int kBToY = 25;   // 0.098

inline constexpr int kBToU = 14385;  // 0.439
inline constexpr int kGToU = 9535;   // 0.291
inline constexpr int kRToU = 4850;   // 0.148
inline constexpr int kRToV = 14385;  // 0.439
inline constexpr int kGToV = 12059;  // 0.368
inline constexpr int kBToV = 2326;   // 0.071
inline constexpr int kChromaRound = 1 << 16;
inline constexpr int kChromaShift = 17;

}  // namespace kit_color
