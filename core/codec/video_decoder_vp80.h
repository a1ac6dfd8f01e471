// The VP8 video decoder component, over libvpx: one compressed frame per
// Decode, the picture described as planes Y, V, U.
#pragma once

#include <vpx/vpx_decoder.h>

#include "core/codec/decoder_interfaces.h"
#include "core/table/core_component.h"

class CVideoDecoder_VP80 final : public CoreComponent<IVideoDecoder_VP80, IID_IVideoDecoder_VP80> {
 public:
  ~CVideoDecoder_VP80() override { Reset(); }

  HRESULT STDMETHODCALLTYPE Init(const FrameSize* size) override;
  HRESULT STDMETHODCALLTYPE Decode(const BYTE* data, int size, VideoFrameDesc* frame) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 private:
  vpx_codec_ctx_t context_{};
  int width_ = 0;
  int height_ = 0;
};

void* CreateVideoDecoder_VP80(DWORD version);
