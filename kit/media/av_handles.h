// Owning handles for the libavcodec objects the kit's codecs hold.
#pragma once

#include <cstddef>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

struct AvCodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct AvFrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct AvPacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Added to the level of everything libavcodec logs on the library's
// contexts, so that it falls below any level a host may have set: failures
// are reported by status alone, and the host's log stays quiet.
inline constexpr int kAvQuietLogOffset = 10 * AV_LOG_TRACE;

using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextFree>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;

// An AVBufferPool whose buffers are as large as the largest size asked for
// so far: a request for more makes a new pool in place of the old one,
// whose buffers still referenced elsewhere free themselves with their last
// reference. The one way the kit's queues and picture pools grow theirs.
class GrowingBufferPool {
 public:
  // `zeroed`: buffers come zeroed from their first allocation (a pooled
  // buffer handed out again keeps what it held). `headroom`: a new pool's
  // buffers are half as large again as asked, so that slowly rising sizes
  // seldom need a new pool.
  GrowingBufferPool(bool zeroed, bool headroom) : zeroed_(zeroed), headroom_(headroom) {}
  ~GrowingBufferPool() { Reset(); }
  GrowingBufferPool(const GrowingBufferPool&) = delete;
  GrowingBufferPool& operator=(const GrowingBufferPool&) = delete;

  // A buffer of at least `bytes`, or null (out of memory, or more than
  // libavutil allocates at all).
  AVBufferRef* Get(std::size_t bytes);
  // Lets go of the pool; its buffers still referenced outlive it.
  void Reset();

 private:
  bool Grow(std::size_t bytes);

  const bool zeroed_;
  const bool headroom_;
  AVBufferPool* pool_ = nullptr;
  std::size_t bufferBytes_ = 0;
};

// An opened decoder context with `threads` decoding threads and the given
// AV_EF_* error checks, or null. Audio decoders are asked for interleaved
// 16-bit samples.
AvCodecContextPtr OpenAvDecoder(const AVCodec* codec, int threads, int errorRecognition);
