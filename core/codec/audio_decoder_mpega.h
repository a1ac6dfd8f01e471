// The MPEG audio decoder component: packets of any size in, one frame of
// interleaved signed 16-bit PCM out per Decode.
#pragma once

#include "core/codec/decoder_interfaces.h"
#include "core/table/core_component.h"
#include "kit/media/mp3_decoder.h"

// As with the video decoder, the kit decoder is a member: the interface
// pointer is still the object's address and one delegating trio serves.
class CAudioDecoder_MPEGA final : public CoreComponent<IAudioDecoder_MPEGA, IID_IAudioDecoder_MPEGA> {
 public:
  static constexpr int kInputBufferBytes = 0x9000;

  ~CAudioDecoder_MPEGA() override { Reset(); }

  HRESULT STDMETHODCALLTYPE Init(const AudioStreamInfo* info) override;
  HRESULT STDMETHODCALLTYPE Decode(const BYTE* data, int length, BYTE* out, int* outBytes) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 private:
  bool Append(const BYTE* data, int length);

  MP3Decoder decoder_;
  AudioStreamInfo info_{};
  MediaData input_;
  AudioData output_;
  // Unused bytes move from one buffer to the other as a packet is appended.
  BYTE* buffers_[2] = {};
  int current_ = 0;
};

void* CreateAudioDecoder_MPEGA(DWORD version);
