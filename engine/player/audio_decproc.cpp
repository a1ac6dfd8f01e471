#include "engine/player/audio_decproc.h"

#include "engine/base/media_type.h"
#include "engine/base/module_startup.h"
#include "platform/memory.h"

bool CAudioDecproc::IsAudioTypePair(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) {
  auto isWave = [](const AM_MEDIA_TYPE* type) {
    return type != nullptr && type->majortype == MEDIATYPE_Audio && type->formattype == FORMAT_WaveFormatEx;
  };
  return isWave(input) && isWave(output);
}

HRESULT CAudioDecproc::SetMediaTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) {
  Reset();
  if (!IsAudioTypePair(input, output) || FAILED(KeepTypes(input, output))) return E_FAIL;
  outputBlockBytes_ = kOutputBlockBytes;
  return S_OK;
}

HRESULT CAudioDecproc_MPEGA::SetMediaTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) {
  if (FAILED(CAudioDecproc::SetMediaTypes(input, output))) return E_FAIL;
  const AM_MEDIA_TYPE& kept = Output();
  WAVEFORMATEX format;
  if (!ReadFormatBlock(kept, &format)) return E_FAIL;
  const AudioStreamInfo info{static_cast<int>(format.nSamplesPerSec), format.nChannels};

  const CoreComponentTable* table = GetCoreComponentTable();
  SwapInComponent(&component_, table != nullptr ? table->CreateAudioDecoder_MPEGA : nullptr);
  if (component_ == nullptr || FAILED(component_->Init(&info))) return E_FAIL;
  return S_OK;
}

HRESULT CAudioDecproc_MPEGA::Reset() {
  CAudioDecproc::Reset();
  if (component_ != nullptr) component_->Reset();
  return S_OK;
}

// Hands the packet over once, then drains the component into the rest of
// the block until it has nothing more or the block is full.
int CAudioDecproc_MPEGA::DoDecode(const BYTE* data, int* size, BYTE** out) {
  if (out == nullptr || component_ == nullptr || outputBlockBytes_ <= 0) return 0;
  auto* block = static_cast<BYTE*>(_aligned_malloc(static_cast<std::size_t>(outputBlockBytes_), 32));
  *out = block;
  if (block == nullptr) return 0;
  int length = size != nullptr ? *size : 0;
  int written = outputBlockBytes_;
  const HRESULT first = component_->Decode(data, length, block, &written);
  if (size != nullptr) *size = 0;
  if (first != S_OK) return 0;

  int total = 0;
  while (written > 0 && written <= outputBlockBytes_ - total) {
    total += written;
    written = outputBlockBytes_ - total;
    if (component_->Decode(nullptr, 0, block + total, &written) != S_OK) break;
  }
  return total;
}
