// Conversion of interleaved PCM from one speaker layout to another.
#pragma once

#include <cstdint>

#include "core/table/core_component_table.h"

struct IChannelMixer : IUnknown {
  // format: CORE_SAMPLEFMT_S16, _S32 or _FLOAT; masks: speaker bits within
  // 0x73F, not empty. S_OK or E_INVALIDARG.
  virtual HRESULT STDMETHODCALLTYPE Init(int format, uint32_t inMask, uint32_t outMask) = 0;
  // Returns frames while an Init is in force, else 0.
  virtual int STDMETHODCALLTYPE Mix(const void* src, int frames, void* dst) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IChannelMixer() = default;
};
