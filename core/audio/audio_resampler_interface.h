// Streaming fixed-ratio sample-rate conversion of interleaved 16-bit PCM.
#pragma once

#include "core/table/core_component_table.h"

struct IAudioResampler : IUnknown {
  // S_OK, E_INVALIDARG (format other than S16, more than 8 channels) or
  // E_FAIL (the filter refused the rates or the length, or no memory).
  virtual HRESULT STDMETHODCALLTYPE Init(int format, int channels, int inRate, int outRate, int filterLength) = 0;
  // Returns the output frames written; dst must hold frames x outRate /
  // inRate frames, rounded up.
  virtual int STDMETHODCALLTYPE Process(const short* src, int frames, short* dst) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IAudioResampler() = default;
};
