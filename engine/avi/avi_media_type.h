// The DirectShow media type that describes one AVI stream.
#pragma once

#include "engine/avi/avi_records.h"

// S_OK, also for a stream kind it does not describe (`type` untouched);
// E_OUTOFMEMORY when the format block cannot be had.
HRESULT FillAviMediaType(const AviStreamRecord& record, AM_MEDIA_TYPE* type);
