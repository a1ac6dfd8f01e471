#include "core/codec/audio_encoder_mp3.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kit/media/media_status.h"

void* CreateAudioEncoder_MP3(DWORD version) {
  return MakeCoreComponent<CAudioEncoder_MP3, IAudioEncoder_MP3>(version);
}

HRESULT CAudioEncoder_MP3::Init(const Mp3EncoderSettings* settings) {
  Reset();
  if (settings == nullptr || settings->sampleFormat != CORE_SAMPLEFMT_S16) return E_INVALIDARG;
  MP3EncoderParams params;
  params.channels = settings->channels;
  params.sampleRate = settings->sampleRate;
  params.bitRate = settings->bitRate;
  params.stereoMode = settings->stereoMode < 0 || settings->stereoMode > 3 ? 1 : settings->stereoMode;
  if (settings->channels == 1) params.stereoMode = 0;
  params.layer = settings->layer;
  params.flag = settings->flag;
  params.option = settings->option;
  if (encoder_.Init(params) != KIT_OK) return E_FAIL;
  const int frameBytes = encoder_.SamplesPerFrame() * params.channels * 2;
  frame_.reset(new (std::nothrow) BYTE[static_cast<std::size_t>(frameBytes)]);
  if (!frame_) {
    Reset();
    return E_FAIL;
  }
  frameBytes_ = frameBytes;
  input_.SetBuffer(frame_.get(), static_cast<std::size_t>(frameBytes_), 0);
  return S_OK;
}

HRESULT CAudioEncoder_MP3::Encode(const BYTE* pcm, int* inBytes, BYTE* out, int* outBytes) {
  if (inBytes == nullptr || outBytes == nullptr) return E_FAIL;
  const int offered = std::max(*inBytes, 0);
  if (frameBytes_ == 0 || (offered > 0 && pcm == nullptr)) {
    *inBytes = 0;
    return E_FAIL;
  }
  const int held = static_cast<int>(input_.DataSize());
  const int taken = std::min(frameBytes_ - held, offered);
  if (taken > 0) std::memcpy(frame_.get() + held, pcm, static_cast<std::size_t>(taken));
  input_.SetBuffer(frame_.get(), static_cast<std::size_t>(frameBytes_), static_cast<std::size_t>(held + taken));
  *inBytes = taken;
  if (held + taken < frameBytes_) {
    *outBytes = 0;
    return S_FALSE;
  }
  output_.SetBuffer(out, static_cast<std::size_t>(std::max(*outBytes, 0)), 0);
  // A frame that fails stays collected, to be tried again.
  if (encoder_.GetFrame(&input_, &output_) != KIT_OK) return E_FAIL;
  *outBytes = static_cast<int>(output_.DataSize());
  input_.SetBuffer(frame_.get(), static_cast<std::size_t>(frameBytes_), 0);
  return S_OK;
}

HRESULT CAudioEncoder_MP3::Reset() {
  encoder_.Close();
  input_.Release();
  output_.Release();
  frame_.reset();
  frameBytes_ = 0;
  return S_OK;
}
