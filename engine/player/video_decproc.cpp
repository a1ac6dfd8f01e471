#include "engine/player/video_decproc.h"

#include <cstring>

#include "engine/base/media_type.h"
#include "engine/base/module_startup.h"
#include "kit/media/mpeg_video_syntax.h"
#include "platform/media_records.h"
#include "platform/memory.h"

namespace {

bool IsVideoInfoType(const AM_MEDIA_TYPE& type) {
  return type.majortype == MEDIATYPE_Video && type.formattype == FORMAT_VideoInfo;
}

std::size_t PlaneBytes(const VideoFrameDesc& frame, int plane) {
  if (frame.plane[plane] == nullptr || frame.height[plane] <= 0 || frame.pitch[plane] <= 0) return 0;
  return static_cast<std::size_t>(frame.height[plane]) * static_cast<std::size_t>(frame.pitch[plane]);
}

}  // namespace

int CVideoDecproc::GetOutputCode(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) {
  if (input == nullptr || output == nullptr) return CORE_PIXFMT_NONE;
  if (!IsVideoInfoType(*input) || !IsVideoInfoType(*output)) return CORE_PIXFMT_NONE;
  const GUID& subtype = output->subtype;
  if (subtype == MEDIASUBTYPE_YUY2) return CORE_PIXFMT_YUY2;
  if (subtype == MEDIASUBTYPE_YV12) return CORE_PIXFMT_YV12;
  if (subtype == MEDIASUBTYPE_RGB32) return CORE_PIXFMT_RGB32;
  if (subtype == MEDIASUBTYPE_RGB565) return CORE_PIXFMT_RGB565;
  if (subtype == MEDIASUBTYPE_RGB555) return CORE_PIXFMT_RGB555;
  return CORE_PIXFMT_NONE;
}

HRESULT CVideoDecproc::SetMediaTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) {
  Reset();
  outputCode_ = GetOutputCode(input, output);
  if (outputCode_ == CORE_PIXFMT_NONE) return E_FAIL;
  return KeepTypes(input, output);
}

// Each plane is copied from its own address, so nothing outside a plane the
// decoder described is read, however its planes lie in memory.
int CVideoDecproc::CopyPicture(BYTE** out) const {
  const std::size_t planes[3] = {PlaneBytes(frame_, 0), PlaneBytes(frame_, 1), PlaneBytes(frame_, 2)};
  const std::size_t total = planes[0] + planes[1] + planes[2];
  if (total == 0 || total > 0x7FFFFFFF) return 0;
  auto* block = blocks_ != nullptr ? blocks_->Take(total) : static_cast<BYTE*>(_aligned_malloc(total, 32));
  *out = block;
  if (block == nullptr) return 0;
  for (int plane = 0; plane < 3; ++plane) {
    if (planes[plane] != 0) std::memcpy(block, frame_.plane[plane], planes[plane]);
    block += planes[plane];
  }
  return static_cast<int>(total);
}

template <class Decoder, CoreComponentFactory CoreComponentTable::*Entry>
HRESULT CVideoDecprocOver<Decoder, Entry>::SetMediaTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) {
  if (FAILED(CVideoDecproc::SetMediaTypes(input, output))) return E_FAIL;
  const AM_MEDIA_TYPE& kept = Output();
  VIDEOINFOHEADER header;
  if (!ReadFormatBlock(kept, &header)) return E_FAIL;
  const FrameSize size{header.bmiHeader.biWidth, header.bmiHeader.biHeight};

  const CoreComponentTable* table = GetCoreComponentTable();
  SwapInComponent(&component_, table != nullptr ? table->*Entry : nullptr);
  if (component_ == nullptr || FAILED(component_->Init(&size))) return E_FAIL;
  frame_ = VideoFrameDesc{};
  frame_.format = outputCode_;
  return S_OK;
}

template <class Decoder, CoreComponentFactory CoreComponentTable::*Entry>
HRESULT CVideoDecprocOver<Decoder, Entry>::Reset() {
  CVideoDecproc::Reset();
  if (component_ != nullptr) component_->Reset();
  return S_OK;
}

template <class Decoder, CoreComponentFactory CoreComponentTable::*Entry>
int CVideoDecprocOver<Decoder, Entry>::DoDecode(const BYTE* data, int* size, BYTE** out) {
  if (size == nullptr || *size <= 0 || out == nullptr || component_ == nullptr) return 0;
  if (component_->Decode(data, *size, &frame_) != S_OK) return 0;
  return CopyPicture(out);
}

template <class Decoder, CoreComponentFactory CoreComponentTable::*Entry>
void CVideoDecprocOver<Decoder, Entry>::DecodeUnshown(const BYTE* data, int size) {
  if (size > 0 && component_ != nullptr) component_->Decode(data, size, &frame_);
}

template class CVideoDecprocOver<IVideoDecoder_MPEG2, &CoreComponentTable::CreateVideoDecoder_MPEG2>;
template class CVideoDecprocOver<IVideoDecoder_VP80, &CoreComponentTable::CreateVideoDecoder_VP80>;

void CVideoDecproc_MPEG1::DecodeUnshown(const BYTE* data, int size) {
  if (size > 0 && HoldsOnlyBPictures(data, static_cast<std::size_t>(size))) return;
  CVideoDecprocOver::DecodeUnshown(data, size);
}

int CVideoDecproc_MPEG1::PictureDelay() { return Component() != nullptr ? Component()->PictureDelay() : 0; }

// Nothing held is decoded: a seek shows none of it.
void CVideoDecproc_MPEG1::Flush() {
  if (PictureDelay() > 0) Component()->Flush();
}

int CVideoDecproc_MPEG1::DoDecode(const BYTE* data, int* size, BYTE** out) {
  const bool drains = data == nullptr && size != nullptr && *size == 0;
  if (!drains) return CVideoDecprocOver::DoDecode(data, size, out);
  if (out == nullptr || PictureDelay() <= 0 || Component()->Decode(nullptr, 0, &frame_) != S_OK) return 0;
  return CopyPicture(out);
}
