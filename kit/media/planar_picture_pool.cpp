#include "kit/media/planar_picture_pool.h"

#include <cstdint>

namespace {

// Plane starts, as libavcodec's own buffers have them.
constexpr std::size_t kPlaneAlignment = 64;
// Room after the last plane for SIMD reads past its last row, as
// libavcodec leaves in its own picture buffers.
constexpr std::size_t kTailPadding = 16;
// libavcodec asks for pitches of a multiple of 64 on behalf of the widest
// SIMD code of all its decoders; MPEG-1 reconstruction stores at most 16
// bytes at a time, at 16-byte aligned positions of a luma row and 8-byte
// ones of a chroma row, which every output picture's pitches (a multiple of
// 32 for luma, half of it for chroma) give.
constexpr int kPitchAlignment[3] = {16, 8, 8};

int ChromaShift(int plane) { return plane == 0 ? 0 : 1; }
int CeilShift(int value, int shift) { return (value + (1 << shift) - 1) >> shift; }
std::size_t RoundUp(std::size_t value, std::size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

}  // namespace

bool PlanarLayoutOf(const VideoData& picture, PlanarLayout* layout) {
  const VideoColorFormat format = picture.ColorFormat();
  if (format != VideoColorFormat::YV12 && format != VideoColorFormat::YUV420) return false;
  const int planes[3] = {0, picture.UPlane(), picture.VPlane()};
  layout->width = picture.Width();
  layout->height = picture.Height();
  for (int p = 0; p < 3; ++p) layout->pitch[p] = picture.PlanePitch(planes[p]);
  layout->vBeforeU = format == VideoColorFormat::YV12;
  return true;
}

bool HasPitchesOf(const AVFrame& frame, const PlanarLayout& layout) {
  if (frame.format != AV_PIX_FMT_YUV420P || frame.width != layout.width || frame.height != layout.height) return false;
  for (int p = 0; p < 3; ++p) {
    if (frame.data[p] == nullptr || frame.linesize[p] != layout.pitch[p]) return false;
  }
  return true;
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

std::size_t PlanarPicturePool::BytesFor(AVCodecContext& context, const AVFrame& frame, std::size_t offsets[3]) const {
  if (frame.format != AV_PIX_FMT_YUV420P || frame.width != layout_.width || frame.height != layout_.height) return 0;
  int width = frame.width;
  int height = frame.height;
  int pitchAlignment[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(&context, &width, &height, pitchAlignment);
  std::size_t end = 0;
  const int memoryOrder[3] = {0, layout_.vBeforeU ? 2 : 1, layout_.vBeforeU ? 1 : 2};
  for (const int p : memoryOrder) {
    const int shift = ChromaShift(p);
    const int pitch = layout_.pitch[p];
    if (pitch % kPitchAlignment[p] != 0 || pitch < CeilShift(width, shift)) return 0;
    offsets[p] = end;
    end = RoundUp(end + static_cast<std::size_t>(pitch) * static_cast<std::size_t>(CeilShift(height, shift)),
                  kPlaneAlignment);
  }
  return end + kTailPadding + kPlaneAlignment - 1;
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
  std::size_t offsets[3] = {};
  const std::size_t bytes = self.BytesFor(*context, *frame, offsets);
  if (bytes == 0) return avcodec_default_get_buffer2(context, frame, flags);
  if (!self.EnsureBuffersOf(bytes)) return AVERROR(ENOMEM);
  AVBufferRef* buffer = av_buffer_pool_get(self.pool_);
  if (buffer == nullptr) return AVERROR(ENOMEM);
  const auto start = reinterpret_cast<std::uintptr_t>(buffer->data);
  BYTE* base = buffer->data + ((kPlaneAlignment - start % kPlaneAlignment) % kPlaneAlignment);
  frame->buf[0] = buffer;
  for (int p = 0; p < 3; ++p) {
    frame->data[p] = base + offsets[p];
    frame->linesize[p] = self.layout_.pitch[p];
  }
  frame->extended_data = frame->data;
  return 0;
}
