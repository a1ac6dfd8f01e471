// Image resizing of 8-bit pictures with 1, 3 or 4 interleaved channels.
//
// The caller owns all memory: it asks for the sizes of the prepared state
// (the resize plan) and of the preparation scratch, prepares the
// resize plan once per pair of sizes and interpolation, asks for the size
// of the work buffer, and then resizes any number of pictures.
//
// Scaling is separable: a horizontal pass over each needed source row, then
// a vertical pass. A destination pixel's centre maps to the source position
// (d + 0.5) * src / dst - 0.5. Filters are not widened when shrinking (no
// anti-aliasing) except super-sampling, which by definition averages the
// whole box a destination pixel covers. Taps that fall outside the source
// take the nearest edge pixel. Weights are 14-bit fixed point and sum to
// exactly 1, so a constant picture stays constant; the horizontal pass keeps
// 6 fractional bits, and the vertical pass rounds half up and saturates to
// 0..255.
#pragma once

#include <cstddef>
#include <cstdint>

enum class KitInterpolation { Nearest, Linear, Cubic, Super, Lanczos };

enum KitStatus : int {
  KitOk = 0,
  KitErrNullPointer = -1,
  KitErrSize = -2,          // a size below 1, or super-sampling that would enlarge
  KitErrInterpolation = -3,
  KitErrChannels = -4,
  KitErrStep = -5,          // a row step shorter than a row
};

struct KitSize {
  int width;
  int height;
};

// Prepared state; lives inside the caller's resize plan buffer.
struct KitResizeSpec;

// Sizes in bytes of the resize plan and of the scratch that preparing it
// needs (0 when none is needed).
KitStatus KitResizeGetSize(KitSize src, KitSize dst, KitInterpolation interpolation, std::size_t* specBytes,
                           std::size_t* initBytes);

// Prepares `specMemory` (of the size asked for, 32-byte aligned) and returns
// the resize plan in `spec`. `initMemory` is the scratch, null when its
// size was 0.
KitStatus KitResizeInit(KitSize src, KitSize dst, KitInterpolation interpolation, void* specMemory,
                        void* initMemory, KitResizeSpec** spec);

// Size in bytes of the work buffer one resize with `spec` needs.
KitStatus KitResizeGetBufferSize(const KitResizeSpec* spec, int channels, std::size_t* workBytes);

// Scales the whole source picture into the whole destination picture, rows
// `srcStep` and `dstStep` bytes apart.
KitStatus KitResize8u(int channels, const std::uint8_t* src, std::ptrdiff_t srcStep, std::uint8_t* dst,
                      std::ptrdiff_t dstStep, const KitResizeSpec* spec, void* workMemory);
