// The kit's MPEG video decoder, set up for MPEG-1 video (ISO/IEC 11172-2),
// over libavcodec's MPEG-1 video decoder with one thread.
//
// What the MPEG-1 video decoder component relies on, and how it is provided:
// - the elementary stream is parsed here and in libavcodec: each GetFrame
//   cuts the data into coded pictures (libavcodec would decode only the
//   first of a packet), queues them, sends what libavcodec takes and takes
//   at most one picture back, in display order; a call that yields none
//   reports "more input needed" (KIT_ERR_NOT_ENOUGH_DATA). Pictures beyond
//   the one handed out wait in the queue (PacketQueue: it grows as needed,
//   up to 1,024 pictures or 64 MiB of buffers) and come out one per
//   following call, also calls without data. A packet whose pictures would
//   take the queue beyond that bound, or that finds no memory, fails
//   (KIT_ERR_FAILED, KIT_ERR_ALLOC) and is not taken; what is queued and
//   held stays, so the packet may be given again;
// - the data may come in pieces of any size. A picture is known whole when
//   a start code that opens the next one follows its slices, or when a
//   call without data ends the data. The picture a packet ends with is
//   sent at once while the stream shows packets of whole pictures (each
//   packet after the first began with a start code that opens a picture,
//   so the one before ended a picture); until then, and for good once a
//   packet continued a held picture, it is held for the next data. So a
//   demultiplexer's packets of one picture each come out one packet late,
//   from the second packet on (libavcodec holds each reference picture
//   until the next one is decoded), and pieces cut anywhere give the same
//   pictures;
// - bytes before the first sequence header are dropped here, so that such
//   data reports "more input needed";
// - a sequence header followed by a sequence extension (MPEG-2 syntax) is
//   looked for in every packet; such a packet fails (KIT_ERR_UNSUPPORTED)
//   and is not decoded; so does a packet with a sequence header of a size
//   other than Init's, before libavcodec could allocate for it;
// - a call without data sends what is held and queued, then puts
//   libavcodec into draining and hands out one held picture per call; data
//   after that starts a fresh decode (libavcodec forgets its reference
//   pictures, as after a seek);
// - the picture is delivered in the output VideoData's colour format and
//   pitches: a planar output picture of the first call's layout is decoded
//   straight into pooled buffers with its pitches (PlanarPicturePool) when
//   they meet libavcodec's alignment, and its planes are handed out where
//   they lie, in one buffer with gaps between them (the rows libavcodec
//   decodes below the picture, and each plane's start rounded to 64 bytes);
//   anything else is converted into the output picture's own buffer
//   (ConvertPlanar420);
// - time stamps are neither set nor read.
#pragma once

#include <vector>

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
  // MPEG-1 sequence headers carry 12-bit sizes.
  static constexpr int kMaxDimension = 4095;

  // Closes an earlier instance first. Refuses a size outside 1-4,095 and
  // every stream type but KIT_STREAM_MPEG1_VIDEO.
  int Init(const VideoDecoderParams& params);
  int GetInfo(VideoDecoderParams* info) const;
  // Takes the whole of `input`'s data; null or empty input ends the data
  // given so far (see above). On KIT_OK `planes` hold, in `output`'s plane
  // order, the planes of the picture with `output`'s pitches: those of
  // `output`'s own buffer, or of one the decoder holds (null for planes
  // `output` lacks). They stay valid and unchanged until a later call
  // delivers a picture, or Close or Init.
  int GetFrame(MediaData* input, VideoData* output, BYTE* planes[VideoData::kMaxPlanes]);
  // Drops every picture queued, held or inside libavcodec without decoding
  // it; the next data starts a fresh decode, as after draining. The picture
  // handed out last stays valid.
  int Discard();
  int Close();
  bool HasInstance() const { return context_ != nullptr; }

 private:
  // Whether the data seen so far came as whole pictures per packet.
  enum class Framing { kUnknown, kWholePictures, kPieces };

  int SendPacket(MediaData& input);
  // Queues the pictures of `work` (which `outline_` describes) that are
  // known whole; see the .cpp.
  std::size_t QueueWholePictures(const BYTE* work, bool all);
  int SendHeld();
  int Deliver(VideoData& output, BYTE* planes[VideoData::kMaxPlanes]);

  VideoDecoderParams params_;
  bool sequenceSeen_ = false;
  bool draining_ = false;
  bool poolAttached_ = false;
  Framing framing_ = Framing::kUnknown;
  // Declared before the context, so that the context goes first.
  PlanarPicturePool pool_;
  AvCodecContextPtr context_;
  PacketQueue pending_;
  // Data not yet known to end a picture: the start of the last picture
  // given, with the headers before it.
  std::vector<BYTE> held_;
  VideoPacketOutline outline_;  // kept for its storage
  AvFramePtr frame_;
  AvFramePtr delivered_;  // the picture handed out without a copy
};
