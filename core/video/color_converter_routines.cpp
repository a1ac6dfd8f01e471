#include "core/video/color_converter_routines.h"

#include <cstdlib>
#include <cstring>
#include <utility>

ColorConverterRoutineTable ColorConverterRoutines;

namespace {

// Byte offsets of Y0, U, Y1 and V in a packed pixel pair.
struct PackedOrder {
  int y0, u, y1, v;
};
constexpr PackedOrder kYuy2 = {0, 1, 2, 3};
constexpr PackedOrder kUyvy = {1, 0, 3, 2};

// Row `index` of `rows`, counted from the bottom when flipped.
int OrderedRow(int index, int rows, bool flipped) { return flipped ? rows - 1 - index : index; }

BYTE* At(BYTE* base, int row, int pitch) { return base + static_cast<ptrdiff_t>(row) * pitch; }
const BYTE* At(const BYTE* base, int row, int pitch) { return base + static_cast<ptrdiff_t>(row) * pitch; }

constexpr BYTE kBlackLuma = 16;
constexpr BYTE kNeutralChroma = 128;

// The sample of an odd last column, which the one-buffer side does not hold.
void RepeatIntoLastColumn(BYTE* row, int column, BYTE none) { row[column] = column > 0 ? row[column - 1] : none; }

// A planar buffer holds width/2 x h/2 chroma samples; at an odd size the
// plane's last column and row repeat the samples beside them.
void CompleteChromaPlane(BYTE* plane, int pitch, int width, int rows) {
  const int chromaRows = rows / 2;
  if (width % 2 != 0) {
    for (int r = 0; r < chromaRows; ++r) RepeatIntoLastColumn(At(plane, r, pitch), width / 2, kNeutralChroma);
  }
  if (rows % 2 == 0) return;
  BYTE* last = At(plane, chromaRows, pitch);
  if (chromaRows > 0) {
    std::memcpy(last, At(plane, chromaRows - 1, pitch), (width + 1) / 2);
  } else {
    std::memset(last, kNeutralChroma, (width + 1) / 2);
  }
}

void PackedToPlanes(const PackedOrder& order, BYTE* dstY, BYTE* dstU, BYTE* dstV, const BYTE* src, int width,
                    int height, int pitchY, int pitchU, int pitchV) {
  const int rows = std::abs(height);
  const int pairs = width / 2;
  for (int r = 0; r < rows; ++r) {
    const BYTE* in = src + static_cast<ptrdiff_t>(r) * 4 * pairs;
    const int lumaRow = OrderedRow(r, rows, height < 0);
    BYTE* y = At(dstY, lumaRow, pitchY);
    BYTE* u = At(dstU, lumaRow / 2, pitchU);
    BYTE* v = At(dstV, lumaRow / 2, pitchV);
    for (int j = 0; j < pairs; ++j, in += 4) {
      y[2 * j] = in[order.y0];
      y[2 * j + 1] = in[order.y1];
      u[j] = in[order.u];
      v[j] = in[order.v];
    }
    if (width % 2 != 0) {
      RepeatIntoLastColumn(y, width - 1, kBlackLuma);
      RepeatIntoLastColumn(u, pairs, kNeutralChroma);
      RepeatIntoLastColumn(v, pairs, kNeutralChroma);
    }
  }
}

void PlanesToPacked(const PackedOrder& order, BYTE* dst, int dstPitch, const BYTE* srcY, const BYTE* srcU,
                    const BYTE* srcV, int pitchY, int pitchU, int pitchV, int width, int height) {
  const int rows = std::abs(height);
  const int pairs = width / 2;
  for (int r = 0; r < rows; ++r) {
    BYTE* out = dst + static_cast<ptrdiff_t>(r) * 2 * dstPitch;
    const int lumaRow = OrderedRow(r, rows, height < 0);
    const BYTE* y = At(srcY, lumaRow, pitchY);
    const BYTE* u = At(srcU, lumaRow / 2, pitchU);
    const BYTE* v = At(srcV, lumaRow / 2, pitchV);
    for (int j = 0; j < pairs; ++j, out += 4) {
      out[order.y0] = y[2 * j];
      out[order.y1] = y[2 * j + 1];
      out[order.u] = u[j];
      out[order.v] = v[j];
    }
  }
}

}  // namespace

void CopyYuv420Planar(BYTE* dstY, BYTE* dstA, BYTE* dstB, const BYTE* src, int width, int height, int pitchY,
                      int pitchA, int pitchB) {
  const int rows = std::abs(height);
  const bool flipped = height < 0;
  for (int r = 0; r < rows; ++r, src += width) std::memcpy(At(dstY, OrderedRow(r, rows, flipped), pitchY), src, width);
  const int chromaRows = rows / 2;
  const int chromaWidth = width / 2;
  for (const auto& [plane, pitch] : {std::pair{dstA, pitchA}, std::pair{dstB, pitchB}}) {
    for (int r = 0; r < chromaRows; ++r, src += chromaWidth) {
      std::memcpy(At(plane, OrderedRow(r, chromaRows, flipped), pitch), src, chromaWidth);
    }
    CompleteChromaPlane(plane, pitch, width, rows);
  }
}

void ConvertYuy2ToYuv420(BYTE* dstY, BYTE* dstU, BYTE* dstV, const BYTE* src, int width, int height, int pitchY,
                         int pitchU, int pitchV) {
  PackedToPlanes(kYuy2, dstY, dstU, dstV, src, width, height, pitchY, pitchU, pitchV);
}

void ConvertUyvyToYuv420(BYTE* dstY, BYTE* dstU, BYTE* dstV, const BYTE* src, int width, int height, int pitchY,
                         int pitchU, int pitchV) {
  PackedToPlanes(kUyvy, dstY, dstU, dstV, src, width, height, pitchY, pitchU, pitchV);
}

void PackYuv420Planes(BYTE* dst, int dstPitch, const BYTE* srcY, const BYTE* srcA, const BYTE* srcB, int pitchY,
                      int pitchA, int pitchB, int width, int height) {
  const int rows = std::abs(height);
  const bool flipped = height < 0;
  for (int r = 0; r < rows; ++r) std::memcpy(At(dst, r, dstPitch), At(srcY, OrderedRow(r, rows, flipped), pitchY), width);
  const int chromaRows = rows / 2;
  BYTE* out = At(dst, rows, dstPitch);
  for (const auto& [plane, pitch] : {std::pair{srcA, pitchA}, std::pair{srcB, pitchB}}) {
    for (int r = 0; r < chromaRows; ++r, out += dstPitch / 2) {
      std::memcpy(out, At(plane, OrderedRow(r, chromaRows, flipped), pitch), width / 2);
    }
  }
}

void ConvertYuv420ToYuy2(BYTE* dst, int dstPitch, const BYTE* srcY, const BYTE* srcU, const BYTE* srcV, int pitchY,
                         int pitchU, int pitchV, int width, int height) {
  PlanesToPacked(kYuy2, dst, dstPitch, srcY, srcU, srcV, pitchY, pitchU, pitchV, width, height);
}

void ConvertYuv420ToUyvy(BYTE* dst, int dstPitch, const BYTE* srcY, const BYTE* srcU, const BYTE* srcV, int pitchY,
                         int pitchU, int pitchV, int width, int height) {
  PlanesToPacked(kUyvy, dst, dstPitch, srcY, srcU, srcV, pitchY, pitchU, pitchV, width, height);
}

void InitColorConverters() {
  constexpr auto order = std::memory_order_relaxed;
  ColorConverterRoutines.copyYuv420Planar.store(CopyYuv420Planar, order);
  ColorConverterRoutines.convertYuy2ToYuv420.store(ConvertYuy2ToYuv420, order);
  ColorConverterRoutines.convertUyvyToYuv420.store(ConvertUyvyToYuv420, order);
  ColorConverterRoutines.packYuv420Planes.store(PackYuv420Planes, order);
  ColorConverterRoutines.convertYuv420ToYuy2.store(ConvertYuv420ToYuy2, order);
  ColorConverterRoutines.convertYuv420ToUyvy.store(ConvertYuv420ToUyvy, order);
}
