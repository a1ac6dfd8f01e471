// Conversion of interleaved PCM between two sample formats.
#pragma once

#include "core/table/core_component_table.h"

struct ISampleConverter : IUnknown {
  // Note the order: the channel count stands between the two formats.
  // E_INVALIDARG for a format of 0 or CORE_SAMPLEFMT_S24 on either side.
  virtual HRESULT STDMETHODCALLTYPE Init(int srcFormat, int channels, int dstFormat) = 0;
  // Returns frames, or -1 (nothing written) for a pair it does not convert.
  virtual int STDMETHODCALLTYPE Convert(const void* src, int frames, void* dst) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~ISampleConverter() = default;
};
