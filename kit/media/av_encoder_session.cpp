#include "kit/media/av_encoder_session.h"

#include <climits>

extern "C" {
#include <libavutil/opt.h>
}

bool AvEncoderSession::Allocate(const AVCodec* codec) {
  if (codec == nullptr) return false;
  context.reset(avcodec_alloc_context3(codec));
  frame.reset(av_frame_alloc());
  packet.reset(av_packet_alloc());
  if (!context || !frame || !packet) return false;
  context->log_level_offset = 10 * AV_LOG_TRACE;
  return true;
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
