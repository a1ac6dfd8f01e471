#include "core/codec/video_encoder_mpeg4.h"

#include <cstdint>

#include "kit/media/media_status.h"

void* CreateVideoEncoder_MPEG4(DWORD version) {
  return MakeCoreComponent<CVideoEncoder_MPEG4, IVideoEncoder_MPEG4>(version);
}

HRESULT CVideoEncoder_MPEG4::Init(int format, int width, int height, const Mpeg4EncoderSettings* settings) {
  Reset();
  if (format != CORE_PIXFMT_YUV420P || settings == nullptr) return E_INVALIDARG;
  width_ = width;
  height_ = height;
  MPEG4EncoderParams params;
  params.width = width;
  params.height = height;
  params.frameRate = settings->frameRate;
  const bool rateControl = settings->rateControl >= 1;
  params.rateControl = rateControl ? settings->rateControl : 0;
  params.bitRate = rateControl ? settings->bitRate : 0;
  params.quantiser = settings->quantiser;
  params.intraPeriod = settings->intraPeriod;
  params.searchWidthP = settings->searchWidth;
  params.searchHeightP = settings->searchHeight;
  params.numThreads = settings->threads;
  return encoder_.Init(params) == KIT_OK ? S_OK : E_FAIL;
}

HRESULT CVideoEncoder_MPEG4::Encode(BYTE** planes, int* pitches, BYTE* out, int* outSize, int* frameType) {
  if (planes == nullptr || pitches == nullptr || out == nullptr || outSize == nullptr ||
      frameType == nullptr)
    return E_FAIL;
  const std::int64_t capacity = std::int64_t{width_} * height_ * 3;
  output_.SetBuffer(out, static_cast<std::size_t>(capacity), 0);
  const Planar420Source input = {{planes[0], planes[1], planes[2]}, {pitches[0], pitches[1], pitches[2]}, width_, height_};
  if (encoder_.GetFrame(input, &output_) != KIT_OK) return E_FAIL;
  switch (output_.pictureType) {
    case CodedPictureType::I: *frameType = 1; break;
    case CodedPictureType::P: *frameType = 2; break;
    case CodedPictureType::B: *frameType = 3; break;
    default: *frameType = 0; break;
  }
  *outSize = static_cast<int>(output_.DataSize());
  return S_OK;
}

HRESULT CVideoEncoder_MPEG4::Reset() {
  width_ = 0;
  height_ = 0;
  encoder_.Close();
  output_.Release();
  return S_OK;
}
