// The MP3 encoder component: interleaved 16-bit PCM in, collected into
// whole frames, one MPEG audio frame out per complete frame.
#pragma once

#include <memory>

#include "core/codec/audio_encoder_interface.h"
#include "core/table/core_component.h"
#include "kit/media/mp3_encoder.h"

// As with the decoders, the kit encoder is a member rather than a base
// placed before the XUnknown part: callers only hold the interface pointer,
// the object's address either way.
class CAudioEncoder_MP3 final : public CoreComponent<IAudioEncoder_MP3, IID_IAudioEncoder_MP3> {
 public:
  ~CAudioEncoder_MP3() override { Reset(); }

  HRESULT STDMETHODCALLTYPE Init(const Mp3EncoderSettings* settings) override;
  HRESULT STDMETHODCALLTYPE Encode(const BYTE* pcm, int* inBytes, BYTE* out, int* outBytes) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 private:
  MP3Encoder encoder_;
  std::unique_ptr<BYTE[]> frame_;  // the PCM collected toward the next frame
  MediaData input_;
  MediaData output_;
  int frameBytes_ = 0;
};

void* CreateAudioEncoder_MP3(DWORD version);
