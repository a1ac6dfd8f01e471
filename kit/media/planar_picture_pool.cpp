#include "kit/media/planar_picture_pool.h"

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavutil/cpu.h>
}

namespace {

// Plane starts, as libavcodec's own buffers have them, and never less than
// the CPU's widest loads and stores need.
std::size_t PlaneAlignment() { return std::max<std::size_t>(64, av_cpu_max_align()); }
// Room after the last plane for SIMD reads past its last row, as
// libavcodec leaves in its own picture buffers.
constexpr std::size_t kTailPadding = 16;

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
  buffers_.Reset();
  layout_ = {};
}

std::size_t PlanarPicturePool::BytesFor(AVCodecContext& context, const AVFrame& frame, std::size_t offsets[3]) const {
  if (frame.format != AV_PIX_FMT_YUV420P || frame.width != layout_.width || frame.height != layout_.height) return 0;
  int width = frame.width;
  int height = frame.height;
  int pitchAlignment[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(&context, &width, &height, pitchAlignment);
  const std::size_t planeAlignment = PlaneAlignment();
  std::size_t end = 0;
  const int memoryOrder[3] = {0, layout_.vBeforeU ? 2 : 1, layout_.vBeforeU ? 1 : 2};
  for (const int p : memoryOrder) {
    const int shift = ChromaShift(p);
    const int pitch = layout_.pitch[p];
    // Every alignment libavcodec asks for, not only what the MPEG-1
    // reconstruction of this build happens to store at: another build's
    // wider SIMD code may rely on it.
    if (pitchAlignment[p] < 1 || pitch % pitchAlignment[p] != 0 || pitch < CeilShift(width, shift)) return 0;
    offsets[p] = end;
    end = RoundUp(end + static_cast<std::size_t>(pitch) * static_cast<std::size_t>(CeilShift(height, shift)),
                  planeAlignment);
  }
  return end + kTailPadding + planeAlignment - 1;
}

int PlanarPicturePool::GetBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
  auto& self = *static_cast<PlanarPicturePool*>(context->opaque);
  std::size_t offsets[3] = {};
  const std::size_t bytes = self.BytesFor(*context, *frame, offsets);
  if (bytes == 0) return avcodec_default_get_buffer2(context, frame, flags);
  AVBufferRef* buffer = self.buffers_.Get(bytes);
  if (buffer == nullptr) return AVERROR(ENOMEM);
  const std::size_t planeAlignment = PlaneAlignment();
  const auto start = reinterpret_cast<std::uintptr_t>(buffer->data);
  BYTE* base = buffer->data + ((planeAlignment - start % planeAlignment) % planeAlignment);
  frame->buf[0] = buffer;
  for (int p = 0; p < 3; ++p) {
    frame->data[p] = base + offsets[p];
    frame->linesize[p] = self.layout_.pitch[p];
  }
  frame->extended_data = frame->data;
  return 0;
}
