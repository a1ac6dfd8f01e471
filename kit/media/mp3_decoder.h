// The kit's MPEG audio decoder (MPEG-1, -2 and -2.5, layers I, II and III),
// over libavcodec's fixed-point decoders.
//
// What the MPEG audio decoder component relies on, and how it is provided:
// - one frame per GetFrame, as interleaved signed 16-bit PCM at the start of
//   the output: the frame is found and measured from its own header here,
//   and exactly that frame is handed to libavcodec; the input moves past
//   the frame and past any bytes skipped before its header;
// - "more input needed" (KIT_ERR_NOT_ENOUGH_DATA) while no whole frame is
//   held; the partial frame stays in the input;
// - an output smaller than the frame's PCM fails (KIT_ERR_NOT_ENOUGH_BUFFER)
//   before anything of the frame is consumed;
// - a frame that libavcodec refuses (a checksum that does not match, where
//   the stream carries one, or broken data it detects) gives silence of
//   the frame's length and counts as success;
// - rate and channel count come from each frame's header and are reported
//   in the output AudioData.
#pragma once

#include "kit/media/av_handles.h"
#include "kit/media/media_data.h"

struct MP3DecoderParams {
  int numThreads = 1;
};

class MP3Decoder {
 public:
  int Init(const MP3DecoderParams& params);
  // Decodes the next frame of `input` into `output`'s buffer.
  int GetFrame(MediaData* input, AudioData* output);
  int Close();

 private:
  // A decoder for `layer`, reopened when the stream changes layer.
  AVCodecContext* DecoderFor(int layer);
  bool DecodeInto(const BYTE* frameData, int frameBytes, BYTE* pcm, int pcmBytes, int channels);

  bool initialized_ = false;
  int threads_ = 1;
  int openLayer_ = 0;
  AvCodecContextPtr context_;
  AvPacketPtr packet_;
  AvFramePtr frame_;
};
