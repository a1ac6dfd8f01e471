// Lets libavcodec decode planar 4:2:0 pictures straight into buffers laid
// out as the caller's output picture (one buffer, its plane order and
// pitches), so that delivering such a picture needs no copy.
//
// A picture libavcodec cannot decode into that layout gets libavcodec's own
// buffer instead: another size or pixel format, pitches that its SIMD code
// cannot use (avcodec_align_dimensions2), or a plane followed too closely by
// the next one for the rows libavcodec writes below the visible picture.
// The choice depends only on the picture's size and format, so the pitches
// stay the same from picture to picture of one size, as libavcodec needs.
#pragma once

#include <cstddef>

#include "kit/media/av_handles.h"
#include "kit/media/video_data.h"

// A planar 4:2:0 picture's geometry in libavcodec's plane order Y, U, V.
struct PlanarLayout {
  int width = 0;
  int height = 0;
  int pitch[3] = {};
  std::ptrdiff_t offset[3] = {};
  std::size_t size = 0;
};

// The layout of a YV12 or YUV420 picture laid out by Init; false for any
// other format.
bool PlanarLayoutOf(const VideoData& picture, PlanarLayout* layout);

// Whether `frame` is a yuv420p picture of `layout`'s size that lies in its
// first buffer exactly as `layout` places the planes, wherever it came from.
bool IsLaidOutAs(const AVFrame& frame, const PlanarLayout& layout);

class PlanarPicturePool {
 public:
  PlanarPicturePool() = default;
  ~PlanarPicturePool() { Detach(); }
  PlanarPicturePool(const PlanarPicturePool&) = delete;
  PlanarPicturePool& operator=(const PlanarPicturePool&) = delete;

  // Before `context` decodes its first picture: it takes its pictures from
  // this pool in `layout` from now on. The pool must outlive the context's
  // decoding calls; buffers still referenced elsewhere outlive the pool.
  void Attach(AVCodecContext& context, const PlanarLayout& layout);
  // Forgets the layout and lets go of the pool's buffers.
  void Detach();

 private:
  static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);
  // Bytes a buffer needs for `frame` in the layout, alignment slack
  // included; 0 when libavcodec cannot decode into the layout.
  std::size_t BytesFor(AVCodecContext& context, const AVFrame& frame, std::size_t* alignment) const;
  bool EnsureBuffersOf(std::size_t bytes);

  PlanarLayout layout_;
  AVBufferPool* pool_ = nullptr;
  std::size_t poolBytes_ = 0;
};
