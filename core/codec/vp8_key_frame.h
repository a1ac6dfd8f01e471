// The picture size a VP8 key frame declares in its frame header
// (RFC 6386, 9.1), read without decoding the frame.
#pragma once

#include "platform/win_types.h"

// False when the data is not a key frame with a complete header.
bool ReadVp8KeyFrameSize(const BYTE* data, int size, int* width, int* height);
