#include "kit/media/picture_conversion.h"

#include <algorithm>
#include <cstring>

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

BYTE Clamp(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

// BT.601 studio range to full-range RGB, in 8.8 fixed point.
template <class StorePixel>
void WriteRgb(const Planar420Source& s, VideoData& t, int bytesPerPixel, StorePixel store) {
  for (int y = 0; y < s.height; ++y) {
    const BYTE* luma = s.plane[0] + y * s.pitch[0];
    const BYTE* u = s.plane[1] + (y / 2) * s.pitch[1];
    const BYTE* v = s.plane[2] + (y / 2) * s.pitch[2];
    BYTE* row = t.PlanePointer(0) + y * t.PlanePitch(0);
    for (int x = 0; x < s.width; ++x) {
      const int c = 298 * (luma[x] - 16);
      const int d = u[x / 2] - 128;
      const int e = v[x / 2] - 128;
      store(row + x * bytesPerPixel, Clamp((c + 409 * e + 128) >> 8), Clamp((c - 100 * d - 208 * e + 128) >> 8),
            Clamp((c + 516 * d + 128) >> 8));
    }
  }
}

void StoreWord(BYTE* pixel, unsigned word) {
  pixel[0] = static_cast<BYTE>(word);
  pixel[1] = static_cast<BYTE>(word >> 8);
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
      WriteRgb(source, target, 2, [](BYTE* px, BYTE r, BYTE g, BYTE b) {
        StoreWord(px, (r >> 3u) << 10u | (g >> 3u) << 5u | (b >> 3u));
      });
      return KIT_OK;
    case VideoColorFormat::RGB565:
      WriteRgb(source, target, 2, [](BYTE* px, BYTE r, BYTE g, BYTE b) {
        StoreWord(px, (r >> 3u) << 11u | (g >> 2u) << 5u | (b >> 3u));
      });
      return KIT_OK;
    case VideoColorFormat::RGB24:
      WriteRgb(source, target, 3, [](BYTE* px, BYTE r, BYTE g, BYTE b) {
        px[0] = b;
        px[1] = g;
        px[2] = r;
      });
      return KIT_OK;
    case VideoColorFormat::RGB32:
      WriteRgb(source, target, 4, [](BYTE* px, BYTE r, BYTE g, BYTE b) {
        px[0] = b;
        px[1] = g;
        px[2] = r;
        px[3] = 255;
      });
      return KIT_OK;
    default:
      return KIT_ERR_UNSUPPORTED;
  }
}
