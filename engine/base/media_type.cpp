#include "engine/base/media_type.h"

#include <cstring>

#include "engine/base/com_references.h"

AM_MEDIA_TYPE MediaTypeEmpty() {
  AM_MEDIA_TYPE type{};
  type.bFixedSizeSamples = TRUE;
  type.lSampleSize = 1;
  return type;
}

void MediaTypeFree(AM_MEDIA_TYPE* type) {
  if (type->cbFormat != 0) {
    CoTaskMemFree(type->pbFormat);
    type->cbFormat = 0;
    type->pbFormat = nullptr;
  }
  SafeRelease(&type->pUnk);
}

HRESULT MediaTypeCopy(AM_MEDIA_TYPE* destination, const AM_MEDIA_TYPE* source) {
  *destination = *source;
  if (source->cbFormat != 0) {
    destination->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
    if (destination->pbFormat == nullptr) {
      destination->cbFormat = 0;
      // The copy holds no reference of its own; it must not release one.
      destination->pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(destination->pbFormat, source->pbFormat, source->cbFormat);
  }
  if (destination->pUnk != nullptr) destination->pUnk->AddRef();
  return S_OK;
}

HRESULT MediaTypeAssign(AM_MEDIA_TYPE* destination, const AM_MEDIA_TYPE* source) {
  if (destination == source) return S_OK;
  MediaTypeFree(destination);
  return FAILED(MediaTypeCopy(destination, source)) ? E_OUTOFMEMORY : S_OK;
}

BYTE* MediaTypeAllocFormat(AM_MEDIA_TYPE* type, ULONG size) {
  if (size == type->cbFormat) return type->pbFormat;
  if (size == 0) {
    // A record of size 0 holds no block, so that MediaTypeFree stays exact.
    CoTaskMemFree(type->pbFormat);
    type->pbFormat = nullptr;
    type->cbFormat = 0;
    return nullptr;
  }
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(size));
  if (block == nullptr) return size > type->cbFormat ? nullptr : type->pbFormat;
  if (type->cbFormat != 0) CoTaskMemFree(type->pbFormat);
  type->pbFormat = block;
  type->cbFormat = size;
  return block;
}

BOOL MediaTypeSetFormat(AM_MEDIA_TYPE* type, ULONG size, const void* bytes) {
  BYTE* block = MediaTypeAllocFormat(type, size);
  if (size == 0) return TRUE;
  if (block == nullptr) return FALSE;
  std::memcpy(block, bytes, size);
  return TRUE;
}

void MakeFourCCGuid(GUID* out, DWORD value) {
  *out = {value, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
