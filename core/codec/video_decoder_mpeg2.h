// The MPEG-1 video decoder component: one packet per Decode, the picture in
// the pixel format the caller names.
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
