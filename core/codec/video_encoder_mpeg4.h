// The MPEG-4 video encoder component: one YUV 4:2:0 picture per Encode
// into an MPEG-4 Visual elementary stream through the kit's encoder.
#pragma once

#include "core/codec/video_encoder_interfaces.h"
#include "core/table/core_component.h"
#include "kit/media/mpeg4_video_encoder.h"

// As with the decoders, the kit encoder is a member rather than a base
// placed before the XUnknown part: callers only hold the interface pointer,
// the object's address either way.
class CVideoEncoder_MPEG4 final : public CoreComponent<IVideoEncoder_MPEG4, IID_IVideoEncoder_MPEG4> {
 public:
  ~CVideoEncoder_MPEG4() override { Reset(); }

  HRESULT STDMETHODCALLTYPE Init(int format, int width, int height, const Mpeg4EncoderSettings* settings) override;
  HRESULT STDMETHODCALLTYPE Encode(BYTE** planes, int* pitches, BYTE* out, int* outSize, int* frameType) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 private:
  MPEG4VideoEncoder encoder_;
  int width_ = 0;
  int height_ = 0;
  CodedVideoData output_;
};

void* CreateVideoEncoder_MPEG4(DWORD version);
