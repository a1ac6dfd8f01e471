#include "core/video/color_converter.h"

#include <atomic>
#include <cstdlib>
#include <optional>

#include "core/video/color_converter_routines.h"
#include "kit/dsp/color_convert.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

bool IsRgbFormat(int format) { return format >= CORE_PIXFMT_RGB555 && format <= CORE_PIXFMT_RGB32; }

KitRgbFormat RgbFormat(int format) {
  switch (format) {
    case CORE_PIXFMT_RGB555: return KitRgbFormat::Rgb555;
    case CORE_PIXFMT_RGB565: return KitRgbFormat::Rgb565;
    case CORE_PIXFMT_RGB24: return KitRgbFormat::Rgb24;
    default: return KitRgbFormat::Rgb32;
  }
}

// The RGB side of a conversion: bottom-up for a positive height, so it is
// handed over from its last row with a negated pitch.
struct RgbBuffer {
  BYTE* first;
  ptrdiff_t stride;
};

RgbBuffer RgbRows(BYTE* buffer, int pitchInPixels, int format, int height) {
  const ptrdiff_t stride = static_cast<ptrdiff_t>(pitchInPixels) * KitRgbBytesPerPixel(RgbFormat(format));
  if (height <= 0) return {buffer, stride};
  return {buffer + stride * (height - 1), -stride};
}

// The chroma pitches the one-buffer YUV conversions use. Callers were once
// free to leave them 0, as they were not read: a destination's then follows
// pitch 0, a source's plane 2 plane 1.
struct ChromaPitches {
  int u, v;
};

ChromaPitches DestinationChromaPitches(const int* pitches) {
  return {pitches[1] != 0 ? pitches[1] : pitches[0] / 2, pitches[2] != 0 ? pitches[2] : pitches[0] / 2};
}

ChromaPitches SourceChromaPitches(const int* pitches) { return {pitches[1], pitches[2] != 0 ? pitches[2] : pitches[1]}; }

// The routines between a one-buffer YUV format and the planes, each way,
// and whether they take the chroma planes as V, U: the order YV12 stores
// them in, and the byte order of YVYU against YUY2.
struct YuvRoutines {
  std::atomic<YuvBufferToPlanesFn> ColorConverterRoutineTable::*toPlanes;
  std::atomic<YuvPlanesToBufferFn> ColorConverterRoutineTable::*fromPlanes;
  bool vFirst;
};

std::optional<YuvRoutines> YuvRoutinesOf(int format) {
  using Table = ColorConverterRoutineTable;
  switch (format) {
    case CORE_PIXFMT_YV12: return YuvRoutines{&Table::copyYuv420Planar, &Table::packYuv420Planes, true};
    case CORE_PIXFMT_I420: return YuvRoutines{&Table::copyYuv420Planar, &Table::packYuv420Planes, false};
    case CORE_PIXFMT_YUY2: return YuvRoutines{&Table::convertYuy2ToYuv420, &Table::convertYuv420ToYuy2, false};
    case CORE_PIXFMT_YVYU: return YuvRoutines{&Table::convertYuy2ToYuv420, &Table::convertYuv420ToYuy2, true};
    case CORE_PIXFMT_UYVY: return YuvRoutines{&Table::convertUyvyToYuv420, &Table::convertYuv420ToUyvy, false};
    default: return std::nullopt;
  }
}

}  // namespace

HRESULT CColorConverter::Init(int srcFormat, int width, int height, int dstFormat) {
  if (srcFormat == dstFormat) return E_INVALIDARG;
  Direction direction;
  if (srcFormat == CORE_PIXFMT_YUV420P) {
    direction = &CColorConverter::ConvertFromYuv420;
  } else if (dstFormat == CORE_PIXFMT_YUV420P) {
    direction = &CColorConverter::ConvertToYuv420;
  } else {
    return E_INVALIDARG;
  }
  width_ = width;
  height_ = height;
  srcFormat_ = srcFormat;
  dstFormat_ = dstFormat;
  direction_ = direction;
  return S_OK;
}

HRESULT CColorConverter::Convert(BYTE** srcPlanes, int* srcPitches, BYTE** dstPlanes, int* dstPitches) {
  if (direction_ == nullptr) return E_FAIL;
  // Init takes any width; the routines copy rows of `width` bytes, so a
  // picture without columns must not reach them.
  if (width_ <= 0) return S_OK;
  (this->*direction_)(srcPlanes, srcPitches, dstPlanes, dstPitches);
  return S_OK;
}

HRESULT CColorConverter::Reset() {
  width_ = 0;
  height_ = 0;
  srcFormat_ = 0;
  dstFormat_ = 0;
  direction_ = nullptr;
  return S_OK;
}

// The one-buffer YUV sources are read as rows without padding, so their
// pitches are not used.
void CColorConverter::ConvertToYuv420(BYTE** srcPlanes, const int* srcPitches, BYTE** dstPlanes,
                                      const int* dstPitches) const {
  BYTE* const y = dstPlanes[0];
  BYTE* const u = dstPlanes[1];
  BYTE* const v = dstPlanes[2];
  if (const auto yuv = YuvRoutinesOf(srcFormat_)) {
    const ChromaPitches c = DestinationChromaPitches(dstPitches);
    const YuvBufferToPlanesFn convert = (ColorConverterRoutines.*yuv->toPlanes).load(kRelaxed);
    if (yuv->vFirst) {
      convert(y, v, u, srcPlanes[0], width_, height_, dstPitches[0], c.v, c.u);
    } else {
      convert(y, u, v, srcPlanes[0], width_, height_, dstPitches[0], c.u, c.v);
    }
    return;
  }
  if (!IsRgbFormat(srcFormat_)) return;
  const RgbBuffer rgb = RgbRows(srcPlanes[0], srcPitches[0], srcFormat_, height_);
  const KitPlanes420<uint8_t> planes = {{y, u, v}, {dstPitches[0], dstPitches[1], dstPitches[2]}};
  KitRgbToYuv420(rgb.first, rgb.stride, planes, width_, std::abs(height_), RgbFormat(srcFormat_),
                 KitOddChroma::kOwnSample);
}

void CColorConverter::ConvertFromYuv420(BYTE** srcPlanes, const int* srcPitches, BYTE** dstPlanes,
                                        const int* dstPitches) const {
  const BYTE* const y = srcPlanes[0];
  const BYTE* const u = srcPlanes[1];
  const BYTE* const v = srcPlanes[2];
  BYTE* const dst = dstPlanes[0];
  if (const auto yuv = YuvRoutinesOf(dstFormat_)) {
    const ChromaPitches c = SourceChromaPitches(srcPitches);
    const YuvPlanesToBufferFn convert = (ColorConverterRoutines.*yuv->fromPlanes).load(kRelaxed);
    if (yuv->vFirst) {
      convert(dst, dstPitches[0], y, v, u, srcPitches[0], c.v, c.u, width_, height_);
    } else {
      convert(dst, dstPitches[0], y, u, v, srcPitches[0], c.u, c.v, width_, height_);
    }
    return;
  }
  if (!IsRgbFormat(dstFormat_)) return;
  const RgbBuffer rgb = RgbRows(dst, dstPitches[0], dstFormat_, height_);
  const KitPlanes420<const uint8_t> planes = {{y, u, v}, {srcPitches[0], srcPitches[1], srcPitches[2]}};
  KitYuv420ToRgb(planes, rgb.first, rgb.stride, width_, std::abs(height_), RgbFormat(dstFormat_),
                 KitOddChroma::kOwnSample);
}

void* CreateColorConverter(DWORD version) {
  InitColorConverters();
  return MakeCoreComponent<CColorConverter, IColorConverter>(version);
}
