#include "kit/media/av_encoder_session.h"

#include <climits>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

bool AvEncoderSession::Allocate(const AVCodec* codec) {
  if (codec == nullptr) return false;
  context.reset(avcodec_alloc_context3(codec));
  frame.reset(av_frame_alloc());
  packet.reset(av_packet_alloc());
  if (!context || !frame || !packet) return false;
  context->log_level_offset = kAvQuietLogOffset;
  return true;
}

int AvEncoderSession::Open(const AVCodec* codec) {
  // avcodec_open2 would check the size itself, logging on a context of its
  // own that the context's log offset does not reach.
  if (av_image_check_size2(static_cast<unsigned>(context->width), static_cast<unsigned>(context->height), INT64_MAX,
                           AV_PIX_FMT_NONE, kAvQuietLogOffset, nullptr) < 0) {
    return AVERROR(EINVAL);
  }
  return avcodec_open2(context.get(), codec, nullptr);
}

void AvEncoderSession::Release() {
  context.reset();
  frame.reset();
  packet.reset();
}

bool AvEncoderSession::KeepIntraPeriod() {
  // A picture turns into an I picture when its scene-change score exceeds
  // the threshold; no score exceeds the largest int.
  return av_opt_set_int(context->priv_data, "sc_threshold", INT_MAX, 0) >= 0;
}

int AvEncoderSession::EncodeFrame() {
  const int sent = avcodec_send_frame(context.get(), frame.get());
  return sent < 0 ? sent : avcodec_receive_packet(context.get(), packet.get());
}
