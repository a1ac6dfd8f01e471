// Start codes of MPEG video elementary streams (ISO/IEC 11172-2, 13818-2).
#pragma once

#include <cstddef>

#include "platform/win_types.h"

// The first sequence header (00 00 01 B3) in the data, or null.
const BYTE* FindSequenceHeader(const BYTE* data, std::size_t size);

// True when a sequence header in the data is followed by an MPEG-2
// sequence extension (00 00 01 B5 with extension identifier 1).
bool HasSequenceExtension(const BYTE* data, std::size_t size);

// False when a sequence header in the data declares a size other than
// `width` x `height`; a header cut off before its sizes declares none.
bool SequenceHeadersDeclare(const BYTE* data, std::size_t size, int width, int height);

// The bytes of the first coded picture in the data with the headers before
// it: everything up to the next sequence header, group header or picture
// start code that follows a slice, or the whole data.
std::size_t FirstPictureUnitSize(const BYTE* data, std::size_t size);

// True when the data holds at least one picture, every picture in it is
// bidirectionally predicted (picture_coding_type 3), and it carries no
// sequence header. No other picture refers to such pictures, so a decoder
// may leave them out when they are not to be shown.
bool HoldsOnlyBPictures(const BYTE* data, std::size_t size);
