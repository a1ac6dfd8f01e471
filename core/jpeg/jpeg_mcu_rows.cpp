#include "core/jpeg/jpeg_coder.h"

#include <cstring>

#include "core/jpeg/jpeg_status.h"
#include "kit/dsp/jpeg/jpeg_color.h"
#include "kit/dsp/jpeg/jpeg_sampling.h"

namespace {

constexpr KitJpegPixelLayout kRgb = {3, 0, 1, 2};
constexpr KitJpegPixelLayout kBgr = {3, 2, 1, 0};
constexpr KitJpegPixelLayout kRgbx = {4, 0, 1, 2};

int Internal(int kitStatus) { return kitStatus == 0 ? 0 : JPEG_ERR_INTERNAL; }

BYTE* LineOf(const CJpegBuffer& buffer, int rowBytes, int line) { return buffer.data + static_cast<long>(rowBytes) * line; }

// Repeats the sample at column `last` up to the end of each line.
void ReplicateColumns(BYTE* base, int rowBytes, int lines, int last, int bytesPerSample) {
  if (last < 0) return;
  const int columns = rowBytes / bytesPerSample;
  for (int y = 0; y < lines; ++y) {
    BYTE* line = base + static_cast<long>(rowBytes) * y;
    for (int x = last + 1; x < columns; ++x)
      std::memcpy(line + x * bytesPerSample, line + last * bytesPerSample, bytesPerSample);
  }
}

// Repeats line `last` into every line below it.
void ReplicateLines(BYTE* base, int rowBytes, int lines, int last) {
  if (last < 0) return;
  for (int y = last + 1; y < lines; ++y)
    std::memcpy(base + static_cast<long>(rowBytes) * y, base + static_cast<long>(rowBytes) * last, rowBytes);
}

template <class Sample>
int Downsample(const CJpegComponentInfo& info, int lines) {
  const int inWidth = info.rowBytes / static_cast<int>(sizeof(Sample));
  for (int k = 0; k < lines / info.verticalRatio; ++k) {
    auto* out = reinterpret_cast<Sample*>(LineOf(info.downsampled, info.subRowBytes, k));
    const auto* in0 = reinterpret_cast<const Sample*>(LineOf(info.mcuRow, info.rowBytes, k * info.verticalRatio));
    int status = 0;
    if (info.verticalRatio == 2) {
      const auto* in1 = reinterpret_cast<const Sample*>(LineOf(info.mcuRow, info.rowBytes, 2 * k + 1));
      status = KitJpegDownsampleH2V2(in0, in1, inWidth, out);
    } else {
      status = KitJpegDownsampleH2V1(in0, inWidth, out);
    }
    if (status != 0) return JPEG_ERR_INTERNAL;
  }
  return 0;
}

}  // namespace

int CJpegCoder::ConvertMcuRow(int row) {
  const int lines = row == mcusDown - 1 ? mcuHeight - paddingRows : rowsPerMcuRow;
  const BYTE* src = sourcePlanes[0] + static_cast<long>(row) * mcuHeight * sourcePitches[0];
  const int step = sourcePitches[0];
  BYTE* dst[4] = {componentInfo[0].mcuRow.data, componentInfo[1].mcuRow.data, componentInfo[2].mcuRow.data,
                  componentInfo[3].mcuRow.data};
  const int dstStep = componentInfo[0].rowBytes;
  const int bytesPerSample = sourcePrecision > 8 ? 2 : 1;
  const bool wide = bytesPerSample == 2;

  if (sourceColor == JPEG_COLOR_UNKNOWN && color == JPEG_COLOR_UNKNOWN) {
    if (components == 1) return Internal(KitJpegCopyPlane(src, step, dst[0], dstStep, width, lines, bytesPerSample));
    if (components == 3 || components == 4)
      return Internal(KitJpegDeinterleave(src, step, components, dst, dstStep, width, lines, bytesPerSample));
    return JPEG_ERR_UNSUPPORTED;
  }
  if (sourceColor == JPEG_COLOR_GRAY && color == JPEG_COLOR_GRAY)
    return Internal(KitJpegCopyPlane(src, step, dst[0], dstStep, width, lines, bytesPerSample));
  if ((sourceColor == JPEG_COLOR_RGB || sourceColor == JPEG_COLOR_BGR) && color == JPEG_COLOR_RGB)
    return Internal(KitJpegDeinterleave(src, step, 3, dst, dstStep, width, lines, bytesPerSample));

  const bool known = (sourceColor == JPEG_COLOR_RGB && color == JPEG_COLOR_GRAY) ||
                     ((sourceColor == JPEG_COLOR_RGB || sourceColor == JPEG_COLOR_BGR ||
                       sourceColor == JPEG_COLOR_RGBX) &&
                      color == JPEG_COLOR_YCBCR) ||
                     (sourceColor == JPEG_COLOR_YCBCR && color == JPEG_COLOR_YCBCR &&
                      sourceSampling == JPEG_SAMPLING_422 && sampling == JPEG_SAMPLING_422) ||
                     (sourceColor == JPEG_COLOR_CMYK && (color == JPEG_COLOR_CMYK || color == JPEG_COLOR_YCCK));
  if (!known) return JPEG_ERR_UNSUPPORTED;
  if (wide) return JPEG_ERR_INTERNAL;  // the conversions take 8-bit samples only

  if (color == JPEG_COLOR_GRAY) return Internal(KitJpegRgbToGray(src, step, kRgb, dst[0], dstStep, width, lines));
  if (sourceColor == JPEG_COLOR_RGB)
    return Internal(KitJpegRgbToYcc(src, step, kRgb, KitJpegColorEquations::Jfif, dst, dstStep, width, lines));
  if (sourceColor == JPEG_COLOR_BGR)
    return Internal(KitJpegRgbToYcc(src, step, kBgr, KitJpegColorEquations::Jfif, dst, dstStep, width, lines));
  if (sourceColor == JPEG_COLOR_RGBX)
    return Internal(KitJpegRgbToYcc(src, step, kRgbx, KitJpegColorEquations::Studio, dst, dstStep, width, lines));
  if (sourceColor == JPEG_COLOR_YCBCR) {
    const int steps[3] = {componentInfo[0].rowBytes, componentInfo[1].rowBytes, componentInfo[2].rowBytes};
    return Internal(KitJpegSplit422(src, step, dst, steps, width, lines));
  }
  if (color == JPEG_COLOR_CMYK) return Internal(KitJpegDeinterleave(src, step, 4, dst, dstStep, width, lines, 1));
  return Internal(KitJpegCmykToYcck(src, step, dst, dstStep, width, lines));
}

int CJpegCoder::PadAndSubsampleMcuRow(int row) {
  const int bytesPerSample = WideSamples() ? 2 : 1;
  const bool split = sourceColor == JPEG_COLOR_YCBCR && sourceSampling == JPEG_SAMPLING_422;
  const bool lastRow = row == mcusDown - 1;
  const int realLines = lastRow ? mcuHeight - paddingRows : rowsPerMcuRow;
  for (int i = 0; i < components; ++i) {
    CJpegComponentInfo& info = componentInfo[i];
    // The split leaves half-width chroma lines and an even luma width.
    int realColumns = width;
    if (split) realColumns = info.horizontalRatio == 2 ? width / 2 : width & ~1;
    if (paddingColumns > 0 || realColumns < width)
      ReplicateColumns(info.mcuRow.data, info.rowBytes, realLines, realColumns - 1, bytesPerSample);
    if (lastRow) ReplicateLines(info.mcuRow.data, info.rowBytes, info.rows, realLines - 1);

    if (info.horizontalRatio == 1 && info.verticalRatio == 1) {
      std::memcpy(info.downsampled.data, info.mcuRow.data, info.size);
    } else if (info.verticalRatio == 1 && sourceSampling == JPEG_SAMPLING_422) {
      for (int k = 0; k < info.subRows; ++k)
        std::memcpy(LineOf(info.downsampled, info.subRowBytes, k), LineOf(info.mcuRow, info.rowBytes, k),
                    info.subRowBytes);
    } else {
      JPEG_RETURN_IF_FAILED(WideSamples() ? Downsample<uint16_t>(info, info.rows)
                                          : Downsample<uint8_t>(info, info.rows));
    }
  }
  return 0;
}

int CJpegCoder::CopyMcuRow(int row) {
  const int bytesPerSample = WideSamples() ? 2 : 1;
  const bool lastRow = row == mcusDown - 1;
  for (int i = 0; i < components; ++i) {
    CJpegComponentInfo& info = componentInfo[i];
    const int lines = info.subRows;
    const int padRows = info.verticalRatio == 2 ? paddingRows / 2 : paddingRows;
    // Half a one-pixel width rounds down to no column at all; that picture
    // still has its one chroma column.
    const int columns = info.horizontalRatio == 2 ? (width == 1 ? 1 : width / 2) : width;
    const int copied = lastRow ? lines - padRows : lines;
    const BYTE* src = sourcePlanes[i] == nullptr
                          ? nullptr
                          : sourcePlanes[i] + static_cast<long>(lines) * sourcePitches[i] * row;
    if (KitJpegCopyPlane(src, sourcePitches[i], info.downsampled.data, info.subRowBytes, columns, copied,
                         bytesPerSample) != 0)
      return JPEG_ERR_INTERNAL;
    // The last copied column fills the rest of each line, including the
    // column an odd width leaves in the chroma.
    if (paddingColumns > 0) ReplicateColumns(info.downsampled.data, info.subRowBytes, copied, columns - 1, bytesPerSample);
    if (lastRow) ReplicateLines(info.downsampled.data, info.subRowBytes, lines, copied - 1);
  }
  return 0;
}
