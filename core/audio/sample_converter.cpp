#include "core/audio/sample_converter.h"

#include <cstddef>

#include "core/audio/audio_component_factories.h"
#include "core/audio/sample_conversions.h"

HRESULT CSampleConverter::Init(int srcFormat, int channels, int dstFormat) {
  Reset();
  srcFormat_ = srcFormat;
  channels_ = channels;
  dstFormat_ = dstFormat;
  // Other codes pass here and are refused by Convert.
  const auto refused = [](int format) { return format == 0 || format == CORE_SAMPLEFMT_S24; };
  if (refused(srcFormat) || refused(dstFormat)) {
    Reset();
    return E_INVALIDARG;
  }
  return S_OK;
}

int CSampleConverter::Convert(const void* src, int frames, void* dst) {
  const SampleConversion conversion = FindSampleConversion(srcFormat_, dstFormat_);
  if (conversion == nullptr) return -1;
  // Two negative counts would make a positive product: either one alone
  // means there is nothing to convert.
  if (frames <= 0 || channels_ <= 0 || src == nullptr || dst == nullptr) return frames;
  conversion(src, dst, static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_));
  return frames;
}

HRESULT CSampleConverter::Reset() {
  srcFormat_ = 0;
  dstFormat_ = 0;
  channels_ = 0;
  return S_OK;
}

void* CreateSampleConverter(DWORD version) {
  return MakeCoreComponent<CSampleConverter, ISampleConverter>(version);
}
