// Routines that free, copy, assign and size AM_MEDIA_TYPE records. Format
// blocks come from the COM task allocator.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/media_records.h"

// The state of a record that nothing has filled yet.
AM_MEDIA_TYPE MediaTypeEmpty();

void MediaTypeFree(AM_MEDIA_TYPE* type);
// The destination is expected to be empty: its own block is not freed.
HRESULT MediaTypeCopy(AM_MEDIA_TYPE* destination, const AM_MEDIA_TYPE* source);
HRESULT MediaTypeAssign(AM_MEDIA_TYPE* destination, const AM_MEDIA_TYPE* source);
// The block's contents are not initialised; null when a larger block
// cannot be had.
BYTE* MediaTypeAllocFormat(AM_MEDIA_TYPE* type, ULONG size);
BOOL MediaTypeSetFormat(AM_MEDIA_TYPE* type, ULONG size, const void* bytes);

// {value-0000-0010-8000-00AA00389B71}: the subtype of a FOURCC or a wave
// format tag.
void MakeFourCCGuid(GUID* out, DWORD value);

// Copies a format block's leading bytes over `record`, no more than it
// holds; bytes the block lacks keep their values. True when the block
// holds the whole record.
template <class Record>
bool ReadFormatBlock(const BYTE* block, std::size_t size, Record* record) {
  if (block == nullptr) return false;
  std::memcpy(record, block, std::min(size, sizeof(Record)));
  return size >= sizeof(Record);
}

template <class Record>
bool ReadFormatBlock(const AM_MEDIA_TYPE& type, Record* record) {
  return ReadFormatBlock(type.pbFormat, type.cbFormat, record);
}
