// Lets libavcodec decode planar 4:2:0 pictures straight into buffers whose
// pitches are those of the caller's output picture, so that delivering such
// a picture needs no copy: the planes are handed out where they lie.
//
// Each buffer is laid out from libavcodec's aligned dimensions
// (avcodec_align_dimensions2), its planes in the output picture's order:
// every plane holds the rows and columns that libavcodec writes beyond the
// visible picture, and starts on a boundary of at least 64 bytes (and of
// what av_cpu_max_align asks). The planes therefore lie in one buffer with
// gaps between them: the rows libavcodec decodes below the picture and the
// rounding of each plane's start. The output's pitches are used only when
// each is a multiple of the alignment avcodec_align_dimensions2 asks for
// its plane (its linesize_align, 64 on an x86-64 build with AVX-512) and
// wide enough for the aligned width, as the get_buffer2 contract demands;
// a picture of another size or pixel format, or pitches that do not meet
// those, gets libavcodec's own buffer instead (and the caller copies). The
// choice depends only on the picture's size and format, so the pitches
// stay the same from picture to picture of one size, as libavcodec needs.
#pragma once

#include <cstddef>

#include "kit/media/av_handles.h"
#include "kit/media/video_data.h"

// A planar 4:2:0 picture's size and pitches in libavcodec's plane order
// Y, U, V, and whether V lies before U in memory (YV12).
struct PlanarLayout {
  int width = 0;
  int height = 0;
  int pitch[3] = {};
  bool vBeforeU = false;
};

// The layout of a YV12 or YUV420 picture laid out by Init; false for any
// other format.
bool PlanarLayoutOf(const VideoData& picture, PlanarLayout* layout);

// Whether `frame` is a yuv420p picture of `layout`'s size with `layout`'s
// pitches, wherever its planes lie.
bool HasPitchesOf(const AVFrame& frame, const PlanarLayout& layout);

class PlanarPicturePool {
 public:
  PlanarPicturePool() = default;
  ~PlanarPicturePool() { Detach(); }
  PlanarPicturePool(const PlanarPicturePool&) = delete;
  PlanarPicturePool& operator=(const PlanarPicturePool&) = delete;

  // Before `context` decodes its first picture: it takes its pictures from
  // this pool with `layout`'s pitches from now on. The pool must outlive the
  // context's decoding calls; buffers still referenced elsewhere outlive
  // the pool.
  void Attach(AVCodecContext& context, const PlanarLayout& layout);
  // Forgets the layout and lets go of the pool's buffers.
  void Detach();

 private:
  static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);
  // Where each plane starts in a buffer for `frame`, and the bytes the
  // buffer needs, alignment slack included; 0 when libavcodec cannot
  // decode with the layout's pitches.
  std::size_t BytesFor(AVCodecContext& context, const AVFrame& frame, std::size_t offsets[3]) const;

  PlanarLayout layout_;
  // Zeroed, as libavcodec's own buffers are: a damaged stream can leave
  // parts of a picture unwritten.
  GrowingBufferPool buffers_{true, false};
};
