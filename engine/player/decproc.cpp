#include "engine/player/decproc.h"

#include "engine/base/media_type.h"
#include "platform/memory.h"

CDecproc::CDecproc() : input_(MediaTypeEmpty()), output_(MediaTypeEmpty()) {}

CDecproc::~CDecproc() {
  MediaTypeFree(&input_);
  MediaTypeFree(&output_);
}

HRESULT CDecproc::NonDelegatingQueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (AnswerInterface(iid, IID_IMorvaDecproc, static_cast<IMorvaDecproc*>(this), out)) return S_OK;
  return XUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CDecproc::Reset() {
  MediaTypeFree(&input_);
  MediaTypeFree(&output_);
  input_ = AM_MEDIA_TYPE{};
  output_ = AM_MEDIA_TYPE{};
  return S_OK;
}

void CDecproc::DecodeUnshown(const BYTE* data, int size) {
  BYTE* block = nullptr;
  DoDecode(data, &size, &block);
  _aligned_free(block);
}

HRESULT CDecproc::KeepTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) {
  if (FAILED(MediaTypeAssign(&input_, input)) || FAILED(MediaTypeAssign(&output_, output))) return E_FAIL;
  return S_OK;
}
