// Owning handles for the libavcodec objects the kit's codecs hold.
#pragma once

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

// An opened decoder context with `threads` decoding threads and the given
// AV_EF_* error checks, or null. Audio decoders are asked for interleaved
// 16-bit samples.
AvCodecContextPtr OpenAvDecoder(const AVCodec* codec, int threads, int errorRecognition);
