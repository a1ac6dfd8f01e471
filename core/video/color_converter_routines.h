// The converter's own routines between the three-plane 4:2:0 layout and the
// one-buffer YUV formats. Plain functions over caller buffers: no state, no
// allocation, no checks. Sizes are in pixels, pitches of planes and planar
// buffers in bytes; the pitch of a packed buffer counts two-byte pixels. A
// negative height flips the one-buffer side; h = |height|. Every plane of the
// three-plane side has its own pitch. Its chroma planes are sized for
// (width + 1)/2 x (h + 1)/2 samples, and the routines stay inside them: they
// read width/2 columns, the planar buffers' h/2 chroma rows, and, on the
// packed side, the chroma rows of the luma rows they sit beside. Into planes
// they write every sample: where the one-buffer side has none for an odd
// last column or row, it repeats the one beside it, or is black where the
// picture has none at all.
#pragma once

#include <atomic>

#include "platform/win_types.h"

// Buffer to planes; A and B are the buffer's chroma planes in its own order.
using YuvBufferToPlanesFn = void (*)(BYTE* dstY, BYTE* dstA, BYTE* dstB, const BYTE* src, int width, int height,
                                     int pitchY, int pitchA, int pitchB);
// Planes to buffer.
using YuvPlanesToBufferFn = void (*)(BYTE* dst, int dstPitch, const BYTE* srcY, const BYTE* srcA, const BYTE* srcB,
                                     int pitchY, int pitchA, int pitchB, int width, int height);

// Y plane, then plane A, then plane B, rows without padding.
void CopyYuv420Planar(BYTE* dstY, BYTE* dstA, BYTE* dstB, const BYTE* src, int width, int height, int pitchY,
                      int pitchA, int pitchB);
// Rows of pixel pairs Y0 U Y1 V (U Y0 V Y1), without padding; the chroma of
// two lines is that of the second one.
void ConvertYuy2ToYuv420(BYTE* dstY, BYTE* dstU, BYTE* dstV, const BYTE* src, int width, int height, int pitchY,
                         int pitchU, int pitchV);
void ConvertUyvyToYuv420(BYTE* dstY, BYTE* dstU, BYTE* dstV, const BYTE* src, int width, int height, int pitchY,
                         int pitchU, int pitchV);

// The Y plane (h rows of dstPitch), then A and B (h/2 rows of dstPitch/2).
void PackYuv420Planes(BYTE* dst, int dstPitch, const BYTE* srcY, const BYTE* srcA, const BYTE* srcB, int pitchY,
                      int pitchA, int pitchB, int width, int height);
// Row r starts 2 x dstPitch x r bytes in; each chroma row serves two rows.
void ConvertYuv420ToYuy2(BYTE* dst, int dstPitch, const BYTE* srcY, const BYTE* srcU, const BYTE* srcV, int pitchY,
                         int pitchU, int pitchV, int width, int height);
void ConvertYuv420ToUyvy(BYTE* dst, int dstPitch, const BYTE* srcY, const BYTE* srcU, const BYTE* srcV, int pitchY,
                         int pitchU, int pitchV, int width, int height);

// The process-wide table through which converters reach the routines. Every
// fill stores the same addresses; the atomics make concurrent fills and
// reads well defined.
struct ColorConverterRoutineTable {
  std::atomic<YuvBufferToPlanesFn> copyYuv420Planar{nullptr};
  std::atomic<YuvBufferToPlanesFn> convertYuy2ToYuv420{nullptr};
  std::atomic<YuvBufferToPlanesFn> convertUyvyToYuv420{nullptr};
  std::atomic<YuvPlanesToBufferFn> packYuv420Planes{nullptr};
  std::atomic<YuvPlanesToBufferFn> convertYuv420ToYuy2{nullptr};
  std::atomic<YuvPlanesToBufferFn> convertYuv420ToUyvy{nullptr};
};

extern ColorConverterRoutineTable ColorConverterRoutines;

void InitColorConverters();
