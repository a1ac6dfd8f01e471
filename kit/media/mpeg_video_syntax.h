// Start codes of MPEG video elementary streams (ISO/IEC 11172-2, 13818-2).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win_types.h"

// The offset of the first start code prefix (00 00 01) at or after `from`
// whose code byte lies inside the data, or `size` when there is none.
std::size_t FindStartCode(const BYTE* data, std::size_t size, std::size_t from);

// What a decoder checks in a packet before decoding it, from one pass over
// its start codes.
struct VideoPacketOutline {
  // A sequence header is followed by an MPEG-2 sequence extension
  // (00 00 01 B5 with extension identifier 1).
  bool sequenceExtension = false;
  // A sequence header declares a size other than the one asked for; a
  // header cut off before its sizes declares none.
  bool otherSize = false;
  // The offset of the first sequence header (00 00 01 B3), or the size.
  std::size_t firstSequenceHeader = 0;
  // Where each coded picture with the headers before it ends: at the next
  // sequence header, group header or picture start code that follows a
  // slice, the last one at the size. Pictures that begin at a start code
  // split alike however much of the data before them is left out.
  std::vector<std::size_t> pictureEnds;
};

// Outlines the data for pictures of `width` x `height`, reusing the
// outline's storage; false, with the outline incomplete, when that storage
// cannot grow.
bool OutlineVideoPacket(const BYTE* data, std::size_t size, int width, int height, VideoPacketOutline* outline);

// True when the data holds at least one picture, every picture in it is
// bidirectionally predicted (picture_coding_type 3), and it carries no
// sequence header. No other picture refers to such pictures, so a decoder
// may leave them out when they are not to be shown.
bool HoldsOnlyBPictures(const BYTE* data, std::size_t size);

// How data given in pieces begins: with zero bytes alone (stuffing, which
// belongs to nothing), with a start code that opens a new coded picture (a
// sequence header, a group header, a picture start code or a sequence end,
// after any zero bytes), or with anything else, which continues a picture.
enum class PieceStart { kStuffing, kPicture, kContinuation };
PieceStart ClassifyPieceStart(const BYTE* data, std::size_t size);

// True when the data's first group header (00 00 01 B8) opens an open group
// (closed_gop 0) whose link is not broken: the B pictures that follow its
// first picture in the data but come before it in display order refer to
// the previous group's last reference picture. False without a group
// header, for a closed group, or for a broken link (whose leading B
// pictures cannot be decoded right at all).
bool OpensOpenGroup(const BYTE* data, std::size_t size);
