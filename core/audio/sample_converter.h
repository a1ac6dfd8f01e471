// CSampleConverter: interleaved PCM from one sample format to another.
#pragma once

#include "core/table/core_component.h"
#include "core/audio/sample_converter_interface.h"

class CSampleConverter final : public CoreComponent<ISampleConverter, IID_ISampleConverter> {
 public:
  CSampleConverter() = default;
  ~CSampleConverter() override { Reset(); }

  HRESULT STDMETHODCALLTYPE Init(int srcFormat, int channels, int dstFormat) override;
  int STDMETHODCALLTYPE Convert(const void* src, int frames, void* dst) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 private:
  int srcFormat_ = 0;
  int dstFormat_ = 0;
  int channels_ = 0;
};
