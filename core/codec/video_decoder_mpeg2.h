// The MPEG-1 video decoder component: one packet per Decode, the picture in
// the pixel format the caller names.
//
// At most one picture comes out of a call, in display order; pictures a
// packet brings beyond that wait and come out of the following calls, also
// calls without data (data null, size 0), which also end the data given so
// far and hand out the pictures held back. For packets of one whole picture
// each, the picture a call hands out is the one displayed before the
// packet's own place (PictureDelay 1: libavcodec holds each reference
// picture until the next one is decoded), from the second packet on.
//
// A YV12 picture's planes lie in one buffer, Y, V, U, with the promised
// pitches (luma width rounded up to 32, chroma half of it), but not always
// without gaps: decoded in place, each plane is followed by the rows
// libavcodec decodes below the picture (the height avcodec_align_dimensions2
// pads it to), and the next one starts on a 64-byte boundary, because
// libavcodec writes those rows and its SIMD code loads and stores from each
// plane's start. Callers read each plane from
// its own address (the player's wrapper copies each on its own). Where
// those pitches do not meet the alignment libavcodec asks for, libavcodec
// decodes into buffers of its own and the picture is copied into ours,
// which has no gaps.
#pragma once

#include "core/codec/decoder_interfaces.h"
#include "core/table/core_component.h"
#include "kit/media/mpeg2_video_decoder.h"

// The kit decoder is a member rather than a base placed before the XUnknown
// part: callers only ever hold the interface pointer, which is the object's
// address either way, and the one delegating trio serves.
class CVideoDecoder_MPEG2 final : public CoreComponent<IVideoDecoder_MPEG2, IID_IVideoDecoder_MPEG2> {
 public:
  ~CVideoDecoder_MPEG2() override { Reset(); }

  HRESULT STDMETHODCALLTYPE Init(const FrameSize* size) override;
  HRESULT STDMETHODCALLTYPE Decode(const BYTE* data, int size, VideoFrameDesc* frame) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  int STDMETHODCALLTYPE PictureDelay() override { return 1; }
  HRESULT STDMETHODCALLTYPE Flush() override;

 private:
  bool SetUpPicture(int format);

  MPEG2VideoDecoder decoder_;
  int width_ = 0;
  int height_ = 0;
  int pictureFormat_ = CORE_PIXFMT_NONE;
  MediaData input_;
  VideoData picture_;
};

void* CreateVideoDecoder_MPEG2(DWORD version);
