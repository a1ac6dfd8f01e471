#include "core/video/color_converter.h"

#include <cstdlib>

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
  const BYTE* const src = srcPlanes[0];
  const auto& routines = ColorConverterRoutines;
  switch (srcFormat_) {
    case CORE_PIXFMT_YV12: routines.copyYuv420Planar.load(kRelaxed)(y, v, u, src, width_, height_, dstPitches[0]); return;
    case CORE_PIXFMT_I420: routines.copyYuv420Planar.load(kRelaxed)(y, u, v, src, width_, height_, dstPitches[0]); return;
    case CORE_PIXFMT_YUY2: routines.convertYuy2ToYuv420.load(kRelaxed)(y, u, v, src, width_, height_, dstPitches[0]); return;
    case CORE_PIXFMT_YVYU: routines.convertYuy2ToYuv420.load(kRelaxed)(y, v, u, src, width_, height_, dstPitches[0]); return;
    case CORE_PIXFMT_UYVY: routines.convertUyvyToYuv420.load(kRelaxed)(y, u, v, src, width_, height_, dstPitches[0]); return;
    default: break;
  }
  if (!IsRgbFormat(srcFormat_)) return;
  const RgbBuffer rgb = RgbRows(srcPlanes[0], srcPitches[0], srcFormat_, height_);
  const KitPlanes420<uint8_t> planes = {{y, u, v}, {dstPitches[0], dstPitches[1], dstPitches[2]}};
  KitRgbToYuv420(rgb.first, rgb.stride, planes, width_, std::abs(height_), RgbFormat(srcFormat_));
}

void CColorConverter::ConvertFromYuv420(BYTE** srcPlanes, const int* srcPitches, BYTE** dstPlanes,
                                        const int* dstPitches) const {
  const BYTE* const y = srcPlanes[0];
  const BYTE* const u = srcPlanes[1];
  const BYTE* const v = srcPlanes[2];
  BYTE* const dst = dstPlanes[0];
  const int pitchY = srcPitches[0];
  const int pitchC = srcPitches[1];
  const auto& routines = ColorConverterRoutines;
  switch (dstFormat_) {
    case CORE_PIXFMT_YV12:
      routines.packYuv420Planes.load(kRelaxed)(dst, dstPitches[0], y, v, u, pitchY, pitchC, width_, height_);
      return;
    case CORE_PIXFMT_I420:
      routines.packYuv420Planes.load(kRelaxed)(dst, dstPitches[0], y, u, v, pitchY, pitchC, width_, height_);
      return;
    case CORE_PIXFMT_YUY2:
      routines.convertYuv420ToYuy2.load(kRelaxed)(dst, dstPitches[0], y, u, v, pitchY, pitchC, width_, height_);
      return;
    case CORE_PIXFMT_YVYU:
      routines.convertYuv420ToYuy2.load(kRelaxed)(dst, dstPitches[0], y, v, u, pitchY, pitchC, width_, height_);
      return;
    case CORE_PIXFMT_UYVY:
      routines.convertYuv420ToUyvy.load(kRelaxed)(dst, dstPitches[0], y, u, v, pitchY, pitchC, width_, height_);
      return;
    default: break;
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
