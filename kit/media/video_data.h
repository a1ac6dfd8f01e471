// A picture the kit's codecs read or write: up to three planes in one
// buffer that the picture owns, laid out for its colour format.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

enum class VideoColorFormat {
  None,
  YV12,    // planar 4:2:0 in the plane order Y, V, U
  YUV420,  // planar 4:2:0 in the plane order Y, U, V
  YUY2,    // packed 4:2:2: Y0 U Y1 V
  RGB555,  // 16-bit words, blue in the low bits
  RGB565,
  RGB24,  // blue, green, red
  RGB32,  // blue, green, red, unused
};

class VideoData {
 public:
  static constexpr int kMaxPlanes = 3;

  VideoData() = default;
  ~VideoData();
  VideoData(const VideoData&) = delete;
  VideoData& operator=(const VideoData&) = delete;

  // Row pitches are rounded up to a multiple of `bytes` (a power of two);
  // a planar picture rounds its luma pitch to twice that, so that each
  // chroma pitch is exactly half of it and still a multiple of `bytes`.
  void SetAlignment(int bytes) { alignment_ = bytes; }
  // Lays the picture out; frees any buffer it had. KIT_OK or a failure.
  int Init(int width, int height, VideoColorFormat format);
  // Allocates the buffer for the layout of Init.
  int Alloc();
  // Frees the buffer and forgets the layout.
  void ReleaseImage();

  VideoColorFormat ColorFormat() const { return format_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int PlaneCount() const { return planeCount_; }
  BYTE* PlanePointer(int plane) const { return planeOffset_[plane] >= 0 && buffer_ ? buffer_ + planeOffset_[plane] : nullptr; }
  // Bytes from the start of the buffer to the plane; -1 for a plane the
  // picture does not have.
  std::ptrdiff_t PlaneOffset(int plane) const { return planeOffset_[plane]; }
  int PlanePitch(int plane) const { return pitch_[plane]; }
  int PlaneWidth(int plane) const { return planeWidth_[plane]; }
  int PlaneHeight(int plane) const { return planeHeight_[plane]; }
  std::size_t BufferSize() const { return bufferSize_; }
  // Planes lie in the buffer in index order, without gaps; of a planar
  // picture these name the chroma planes.
  int UPlane() const { return format_ == VideoColorFormat::YV12 ? 2 : 1; }
  int VPlane() const { return format_ == VideoColorFormat::YV12 ? 1 : 2; }

 private:
  void ForgetLayout();

  int alignment_ = 16;
  VideoColorFormat format_ = VideoColorFormat::None;
  int width_ = 0;
  int height_ = 0;
  int planeCount_ = 0;
  std::ptrdiff_t planeOffset_[kMaxPlanes] = {-1, -1, -1};
  int pitch_[kMaxPlanes] = {};
  int planeWidth_[kMaxPlanes] = {};
  int planeHeight_[kMaxPlanes] = {};
  BYTE* buffer_ = nullptr;
  std::size_t bufferSize_ = 0;
};
