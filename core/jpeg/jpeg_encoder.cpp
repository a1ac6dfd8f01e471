#include "core/jpeg/jpeg_encoder.h"

#include "core/jpeg/jpeg_memory_output.h"
#include "core/table/core_component.h"

CJpegEncoder::~CJpegEncoder() { format_ = width_ = height_ = 0; }

HRESULT CJpegEncoder::NonDelegatingQueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (AnswerInterface(iid, IID_IJpegEncoder, static_cast<IJpegEncoder*>(this), out)) return S_OK;
  return XUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CJpegEncoder::Init(int format, int width, int height) {
  Reset();
  format_ = format;
  width_ = width;
  height_ = height;
  if (format == CORE_PIXFMT_YUV420P || format == CORE_PIXFMT_RGB24) return S_OK;
  Reset();
  return E_INVALIDARG;
}

HRESULT CJpegEncoder::Encode(BYTE** planes, int* pitches, BYTE* out, int* outSize, int quality) {
  if (format_ != CORE_PIXFMT_YUV420P && format_ != CORE_PIXFMT_RGB24) return S_OK;
  if (planes == nullptr || pitches == nullptr || out == nullptr || outSize == nullptr) return E_FAIL;
  int samplingCode = JPEG_SAMPLING_420;
  if (format_ == CORE_PIXFMT_YUV420P) {
    SetSource(planes, pitches, width_, height_);
  } else {
    for (int i = 0; i < 4; ++i) {
      sourcePlanes[i] = nullptr;
      sourcePitches[i] = 0;
    }
    sourcePlanes[0] = planes[0];
    sourcePitches[0] = pitches[0];
    width = width_;
    height = height_;
    planar = 0;
    sourcePrecision = 8;
    sourceColor = JPEG_COLOR_BGR;
    sourceSampling = JPEG_SAMPLING_444;
    samplingCode = JPEG_SAMPLING_444;
  }
  CJpegMemoryOutput output(out, *outSize);
  writer.Bind(&output);
  int status = SetParams(quality, samplingCode);
  if (status == 0) status = WriteHeader();
  if (status == 0) status = WriteData();
  writer.stream = nullptr;  // the stream lives on this call's stack only
  if (status != 0) return E_FAIL;
  *outSize = output.total;
  return S_OK;
}

HRESULT CJpegEncoder::Reset() {
  format_ = width_ = height_ = 0;
  return S_OK;
}

void* CreateJpegEncoder(DWORD version) {
  return MakeCoreComponent<CJpegEncoder, IJpegEncoder>(version);
}
