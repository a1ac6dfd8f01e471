// The MPEG audio decoder wrapper: one packet in, the 16-bit PCM of the
// frames it completes out, up to one 18,432-byte block per packet.
#pragma once

#include "core/codec/decoder_interfaces.h"
#include "engine/player/decproc.h"

class CAudioDecproc : public CDecproc {
 public:
  // 4 frames of 1,152 stereo samples: the frame that finds no room stays in
  // the component and comes out with the next packet.
  static constexpr int kOutputBlockBytes = 18432;

  HRESULT STDMETHODCALLTYPE SetMediaTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) override;

  static bool IsAudioTypePair(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output);

 protected:
  int outputBlockBytes_ = 0;
};

class CAudioDecproc_MPEGA final : public CAudioDecproc {
 public:
  ~CAudioDecproc_MPEGA() override { SafeRelease(&component_); }

  HRESULT STDMETHODCALLTYPE SetMediaTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 protected:
  int DoDecode(const BYTE* data, int* size, BYTE** out) override;

 private:
  IAudioDecoder_MPEGA* component_ = nullptr;
};
