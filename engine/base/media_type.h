// Routines that free, copy, assign and size AM_MEDIA_TYPE records. Format
// blocks come from the COM task allocator.
#pragma once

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
