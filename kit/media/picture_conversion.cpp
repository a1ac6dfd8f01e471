#include "kit/media/picture_conversion.h"

#include <cstring>

#include "kit/dsp/color_convert.h"
#include "kit/media/media_status.h"

namespace {

void CopyPlane(const BYTE* from, int fromPitch, BYTE* to, int toPitch, int width, int height) {
  for (int y = 0; y < height; ++y) std::memcpy(to + y * toPitch, from + y * fromPitch, static_cast<std::size_t>(width));
}

void WriteYuy2(const Planar420Source& s, VideoData& t) {
  BYTE* out = t.PlanePointer(0);
  for (int y = 0; y < s.height; ++y) {
    const BYTE* luma = s.plane[0] + y * s.pitch[0];
    const BYTE* u = s.plane[1] + (y / 2) * s.pitch[1];
    const BYTE* v = s.plane[2] + (y / 2) * s.pitch[2];
    BYTE* row = out + y * t.PlanePitch(0);
    for (int x = 0; x < s.width; x += 2) {
      BYTE* pair = row + 2 * x;
      pair[0] = luma[x];
      pair[1] = u[x / 2];
      if (x + 1 < s.width) {
        pair[2] = luma[x + 1];
        pair[3] = v[x / 2];
      }
    }
  }
}

// The kit's BT.601 studio-range conversion, top row first.
void WriteRgb(const Planar420Source& s, VideoData& t, KitRgbFormat format) {
  const KitPlanes420<const uint8_t> planes{{s.plane[0], s.plane[1], s.plane[2]}, {s.pitch[0], s.pitch[1], s.pitch[2]}};
  KitYuv420ToRgb(planes, t.PlanePointer(0), t.PlanePitch(0), s.width, s.height, format);
}

}  // namespace

int ConvertPlanar420(const Planar420Source& source, VideoData& target) {
  if (target.PlanePointer(0) == nullptr || target.Width() != source.width || target.Height() != source.height) {
    return KIT_ERR_INVALID_PARAMS;
  }
  switch (target.ColorFormat()) {
    case VideoColorFormat::YV12:
    case VideoColorFormat::YUV420: {
      const int targetPlane[3] = {0, target.UPlane(), target.VPlane()};
      for (int p = 0; p < 3; ++p) {
        const int t = targetPlane[p];
        CopyPlane(source.plane[p], source.pitch[p], target.PlanePointer(t), target.PlanePitch(t), target.PlaneWidth(t),
                  target.PlaneHeight(t));
      }
      return KIT_OK;
    }
    case VideoColorFormat::YUY2:
      WriteYuy2(source, target);
      return KIT_OK;
    case VideoColorFormat::RGB555:
      WriteRgb(source, target, KitRgbFormat::Rgb555);
      return KIT_OK;
    case VideoColorFormat::RGB565:
      WriteRgb(source, target, KitRgbFormat::Rgb565);
      return KIT_OK;
    case VideoColorFormat::RGB24:
      WriteRgb(source, target, KitRgbFormat::Rgb24);
      return KIT_OK;
    case VideoColorFormat::RGB32:
      WriteRgb(source, target, KitRgbFormat::Rgb32);
      return KIT_OK;
    default:
      return KIT_ERR_UNSUPPORTED;
  }
}
