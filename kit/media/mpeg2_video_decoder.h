// The kit's MPEG video decoder, set up for MPEG-1 video (ISO/IEC 11172-2),
// over libavcodec's MPEG-1 video decoder with one thread.
//
// What the MPEG-1 video decoder component relies on, and how it is provided:
// - the elementary stream is parsed here and in libavcodec; each GetFrame
//   splits the packet into coded pictures (libavcodec would decode only the
//   first of a packet), queues them, sends what libavcodec takes and takes
//   at most one picture back, in display order; a call that yields none
//   reports "more input needed" (KIT_ERR_NOT_ENOUGH_DATA);
// - bytes before the first sequence header are dropped here, so that such
//   data reports "more input needed";
// - a sequence header followed by a sequence extension (MPEG-2 syntax) is
//   looked for in every packet; such a packet fails (KIT_ERR_UNSUPPORTED)
//   and is not decoded; so does a packet with a sequence header of a size
//   other than Init's, before libavcodec could allocate for it;
// - a call without data puts libavcodec into draining and hands out one
//   held picture per call; data after that starts a fresh decode;
// - the picture is delivered in the output VideoData's colour format and
//   pitches: a planar output picture of the first call's layout is decoded
//   straight into pooled buffers with its pitches (PlanarPicturePool) and
//   its planes are handed out where they lie; anything else is converted
//   into the output picture's own buffer (ConvertPlanar420);
// - time stamps are neither set nor read.
#pragma once

#include "kit/media/av_handles.h"
#include "kit/media/media_data.h"
#include "kit/media/mpeg_video_syntax.h"
#include "kit/media/packet_queue.h"
#include "kit/media/planar_picture_pool.h"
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
  // Takes the whole of `input`'s data; null or empty input drains. On
  // KIT_OK `planes` hold, in `output`'s plane order, the planes of the
  // picture with `output`'s pitches: those of `output`'s own buffer, or of
  // one the decoder holds (null for planes `output` lacks). They stay valid
  // and unchanged until a later call delivers a picture, or Close or Init.
  int GetFrame(MediaData* input, VideoData* output, BYTE* planes[VideoData::kMaxPlanes]);
  int Close();
  bool HasInstance() const { return context_ != nullptr; }

 private:
  int SendPacket(MediaData& input);
  int Deliver(VideoData& output, BYTE* planes[VideoData::kMaxPlanes]);

  VideoDecoderParams params_;
  bool sequenceSeen_ = false;
  bool draining_ = false;
  bool poolAttached_ = false;
  // Declared before the context, so that the context goes first.
  PlanarPicturePool pool_;
  AvCodecContextPtr context_;
  PacketQueue pending_;
  VideoPacketOutline outline_;  // kept for its storage
  AvFramePtr frame_;
  AvFramePtr delivered_;  // the picture handed out without a copy
};
