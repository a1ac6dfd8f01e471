// The three libavcodec objects a video encoder works with: its context, the
// input record it fills and the packet it takes back.
#pragma once

#include "kit/media/av_handles.h"

struct AvEncoderSession {
  // Allocates all three for `codec`, with libavcodec's log quieted:
  // failures are reported by status alone. False when any is missing.
  bool Allocate(const AVCodec* codec);
  void Release();
  // Leaves gop_size as the only source of I pictures: libavcodec's video
  // encoders otherwise code a P picture whose content changed a lot (a
  // scene cut, noise) as an I picture. Before the context is opened; false
  // when the encoder has no such detection to turn off.
  bool KeepIntraPeriod();
  // avcodec_open2 on the context, its picture size checked first without a
  // word to the host's log.
  int Open(const AVCodec* codec);
  // Sends the frame and takes back one packet: 0 with a packet, which the
  // caller unreferences, AVERROR(EAGAIN) while the encoder holds the input
  // back, or another negative failure.
  int EncodeFrame();

  AvCodecContextPtr context;
  AvFramePtr frame;
  AvPacketPtr packet;
};
