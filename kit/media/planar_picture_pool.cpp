#include "kit/media/planar_picture_pool.h"

#include <algorithm>
#include <cstdint>

namespace {

// Room after the last plane for SIMD reads past its last row, as
// libavcodec leaves in its own picture buffers.
constexpr std::size_t kTailPadding = 16;

int ChromaShift(int plane) { return plane == 0 ? 0 : 1; }
int CeilShift(int value, int shift) { return (value + (1 << shift) - 1) >> shift; }

}  // namespace

bool PlanarLayoutOf(const VideoData& picture, PlanarLayout* layout) {
  const VideoColorFormat format = picture.ColorFormat();
  if (format != VideoColorFormat::YV12 && format != VideoColorFormat::YUV420) return false;
  const int planes[3] = {0, picture.UPlane(), picture.VPlane()};
  layout->width = picture.Width();
  layout->height = picture.Height();
  for (int p = 0; p < 3; ++p) {
    layout->pitch[p] = picture.PlanePitch(planes[p]);
    layout->offset[p] = picture.PlaneOffset(planes[p]);
  }
  layout->size = picture.BufferSize();
  return true;
}

bool IsLaidOutAs(const AVFrame& frame, const PlanarLayout& layout) {
  if (frame.format != AV_PIX_FMT_YUV420P || frame.width != layout.width || frame.height != layout.height ||
      frame.buf[0] == nullptr) {
    return false;
  }
  const auto base = reinterpret_cast<std::uintptr_t>(frame.data[0]);
  for (int p = 0; p < 3; ++p) {
    const auto plane = reinterpret_cast<std::uintptr_t>(frame.data[p]);
    if (frame.linesize[p] != layout.pitch[p] || plane != base + static_cast<std::uintptr_t>(layout.offset[p])) {
      return false;
    }
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(frame.buf[0]->data);
  return base >= begin && base - begin <= frame.buf[0]->size && layout.size <= frame.buf[0]->size - (base - begin);
}

void PlanarPicturePool::Attach(AVCodecContext& context, const PlanarLayout& layout) {
  Detach();
  layout_ = layout;
  context.opaque = this;
  context.get_buffer2 = GetBuffer;
}

void PlanarPicturePool::Detach() {
  // Buffers still referenced return to the pool's remains and are freed
  // with the last of them.
  av_buffer_pool_uninit(&pool_);
  poolBytes_ = 0;
  layout_ = {};
}

std::size_t PlanarPicturePool::BytesFor(AVCodecContext& context, const AVFrame& frame, std::size_t* alignment) const {
  if (frame.format != AV_PIX_FMT_YUV420P || frame.width != layout_.width || frame.height != layout_.height) return 0;
  int width = frame.width;
  int height = frame.height;
  int pitchAlignment[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(&context, &width, &height, pitchAlignment);
  std::size_t end = layout_.size;
  std::size_t maxAlignment = 1;
  for (int p = 0; p < 3; ++p) {
    const int shift = ChromaShift(p);
    const int pitch = layout_.pitch[p];
    if (pitchAlignment[p] < 1 || pitch % pitchAlignment[p] != 0 || pitch < CeilShift(width, shift)) return 0;
    // Every row libavcodec may write must lie before the next plane.
    const auto planeEnd = static_cast<std::size_t>(layout_.offset[p]) +
                          static_cast<std::size_t>(pitch) * static_cast<std::size_t>(CeilShift(height, shift));
    for (int q = 0; q < 3; ++q) {
      if (layout_.offset[q] > layout_.offset[p] && planeEnd > static_cast<std::size_t>(layout_.offset[q])) return 0;
    }
    end = std::max(end, planeEnd);
    maxAlignment = std::max(maxAlignment, static_cast<std::size_t>(pitchAlignment[p]));
  }
  *alignment = maxAlignment;
  return end + kTailPadding + maxAlignment - 1;
}

bool PlanarPicturePool::EnsureBuffersOf(std::size_t bytes) {
  if (pool_ != nullptr && poolBytes_ >= bytes) return true;
  av_buffer_pool_uninit(&pool_);
  poolBytes_ = 0;
  if (bytes > static_cast<std::size_t>(INT32_MAX)) return false;
  // Zeroed, as libavcodec's own buffers are: a damaged stream can leave
  // parts of a picture unwritten.
  pool_ = av_buffer_pool_init(bytes, av_buffer_allocz);
  if (pool_ == nullptr) return false;
  poolBytes_ = bytes;
  return true;
}

int PlanarPicturePool::GetBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
  auto& self = *static_cast<PlanarPicturePool*>(context->opaque);
  std::size_t alignment = 1;
  const std::size_t bytes = self.BytesFor(*context, *frame, &alignment);
  if (bytes == 0) return avcodec_default_get_buffer2(context, frame, flags);
  if (!self.EnsureBuffersOf(bytes)) return AVERROR(ENOMEM);
  AVBufferRef* buffer = av_buffer_pool_get(self.pool_);
  if (buffer == nullptr) return AVERROR(ENOMEM);
  const auto start = reinterpret_cast<std::uintptr_t>(buffer->data);
  BYTE* base = buffer->data + ((alignment - start % alignment) % alignment);
  frame->buf[0] = buffer;
  for (int p = 0; p < 3; ++p) {
    frame->data[p] = base + self.layout_.offset[p];
    frame->linesize[p] = self.layout_.pitch[p];
  }
  frame->extended_data = frame->data;
  return 0;
}
