// Media types of the kinds the demultiplexer describes, for tests.
#pragma once

#include "engine/base/media_type.h"

// A video-info type with `fourcc` (or the output `subtype`) and the size.
AM_MEDIA_TYPE VideoType(DWORD fourcc, int width, int height, const GUID& subtype = GUID_NULL);
AM_MEDIA_TYPE AudioType(WORD tag, int channels, int rate);
