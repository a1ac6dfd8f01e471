// The kit's MPEG video decoder, set up for MPEG-1 video (ISO/IEC 11172-2),
// over libavcodec's MPEG-1 video decoder with one thread.
//
// What the MPEG-1 video decoder component relies on, and how it is provided:
// - the elementary stream is parsed here and in libavcodec; each GetFrame
//   sends the packet and takes at most one picture back, and libavcodec
//   returns pictures in display order; a call that yields none reports
//   "more input needed" (KIT_ERR_NOT_ENOUGH_DATA);
// - bytes before the first sequence header are dropped here, so that such
//   data reports "more input needed";
// - a sequence header followed by a sequence extension (MPEG-2 syntax) is
//   looked for in every packet; such a packet fails (KIT_ERR_UNSUPPORTED)
//   and is not decoded;
// - a call without data puts libavcodec into draining and hands out one
//   held picture per call; data after that starts a fresh decode;
// - the picture is converted into the output VideoData's colour format and
//   layout (ConvertPlanar420);
// - time stamps are neither set nor read.
#pragma once

#include "kit/media/av_handles.h"
#include "kit/media/media_data.h"
#include "kit/media/video_data.h"

inline constexpr int KIT_STREAM_MPEG1_VIDEO = 17;

struct VideoDecoderParams {
  int width = 0;
  int height = 0;
  int streamType = 0;
  int numThreads = 1;
};

class MPEG2VideoDecoder {
 public:
  // Closes an earlier instance first. Refuses a size outside 1-65,535 and
  // every stream type but KIT_STREAM_MPEG1_VIDEO.
  int Init(const VideoDecoderParams& params);
  int GetInfo(VideoDecoderParams* info) const;
  // Takes the whole of `input`'s data; null or empty input drains.
  int GetFrame(MediaData* input, VideoData* output);
  int Close();
  bool HasInstance() const { return context_ != nullptr; }

 private:
  int SendPacket(MediaData& input);

  VideoDecoderParams params_;
  bool sequenceSeen_ = false;
  bool draining_ = false;
  AvCodecContextPtr context_;
  AvPacketPtr packet_;
  AvFramePtr frame_;
};
