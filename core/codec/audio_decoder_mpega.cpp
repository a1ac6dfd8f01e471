#include "core/codec/audio_decoder_mpega.h"

#include <cstring>
#include <new>

#include "kit/media/media_status.h"

void* CreateAudioDecoder_MPEGA(DWORD version) {
  return MakeCoreComponent<CAudioDecoder_MPEGA, IAudioDecoder_MPEGA>(version);
}

HRESULT CAudioDecoder_MPEGA::Init(const AudioStreamInfo* info) {
  if (info == nullptr) return E_FAIL;
  // A second Init must not leak the buffers of the first.
  Reset();
  MP3DecoderParams params;
  params.numThreads = 1;
  if (decoder_.Init(params) != KIT_OK) return E_FAIL;
  info_ = *info;
  for (BYTE*& buffer : buffers_) buffer = new (std::nothrow) BYTE[kInputBufferBytes];
  if (buffers_[0] == nullptr || buffers_[1] == nullptr) {
    Reset();
    return E_FAIL;
  }
  current_ = 0;
  input_.SetBuffer(buffers_[current_], kInputBufferBytes, 0);
  return S_OK;
}

bool CAudioDecoder_MPEGA::Append(const BYTE* data, int length) {
  const std::size_t held = input_.DataSize();
  if (held + static_cast<std::size_t>(length) > kInputBufferBytes) return false;
  if (held > 0) {
    current_ = 1 - current_;
    std::memcpy(buffers_[current_], input_.DataPointer(), held);
  }
  std::memcpy(buffers_[current_] + held, data, static_cast<std::size_t>(length));
  input_.SetBuffer(buffers_[current_], kInputBufferBytes, held + static_cast<std::size_t>(length));
  return true;
}

HRESULT CAudioDecoder_MPEGA::Decode(const BYTE* data, int length, BYTE* out, int* outBytes) {
  if (buffers_[0] == nullptr || outBytes == nullptr || length < 0) return E_FAIL;
  if (data != nullptr && !Append(data, length)) return E_FAIL;
  const int capacity = out != nullptr && *outBytes > 0 ? *outBytes : 0;
  output_.SetBuffer(out, static_cast<std::size_t>(capacity), 0);
  const int status = decoder_.GetFrame(&input_, &output_);
  if (status != KIT_OK) {
    *outBytes = 0;
    return status == KIT_ERR_NOT_ENOUGH_DATA ? S_FALSE : E_FAIL;
  }
  *outBytes = static_cast<int>(output_.DataSize());
  return S_OK;
}

HRESULT CAudioDecoder_MPEGA::Reset() {
  output_.Release();
  input_.Release();
  decoder_.Close();
  for (BYTE*& buffer : buffers_) {
    delete[] buffer;
    buffer = nullptr;
  }
  current_ = 0;
  return S_OK;
}
