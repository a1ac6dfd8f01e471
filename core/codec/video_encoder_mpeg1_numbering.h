// The picture numbering of an MPEG-1 stream whose coded pictures come from
// libavcodec and whose skipped pictures are written beside it. libavcodec
// counts only the pictures it codes, so the numbers it writes are replaced
// in each coded picture: the temporal reference of the picture header and
// the time code of a group-of-pictures header. It is also told when a group
// is due, since skipped pictures count toward a group's length.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

class Mpeg1PictureNumbering {
 public:
  // `picturesPerSecond` is the frame rate rounded to whole pictures, as the
  // time code counts them.
  void Start(int gopSize, int picturesPerSecond);

  // The next coded picture must be an I picture that opens a group.
  bool GroupDue() const;
  // Renumbers a coded picture, its headers at the start of `data`, as the
  // next picture of the stream. Returns its picture_coding_type, or 0 when
  // no picture header was found (the numbering then stays as it was).
  int TakeCodedPicture(BYTE* data, std::size_t size);

  // A skipped picture repeats the one before it, so it may follow once a
  // coded picture is in the stream.
  bool SkippedPictureDue() const { return current_ >= 0; }
  // The display number of the next picture, skipped pictures included.
  int NextPicture() const { return current_ + 1; }
  // The temporal reference the next picture carries.
  int NextTemporalReference() const { return (current_ + 1 - groupStart_) & 0x3FF; }
  // Counts a skipped picture written with NextTemporalReference().
  void TakeSkippedPicture();

 private:
  void WriteTimeCode(BYTE* timeCode, int picture) const;

  int gopSize_ = 0;
  int picturesPerSecond_ = 1;
  int current_ = -1;  // display number of the last picture written
  int groupStart_ = 0;
  int picturesInGroup_ = 0;
};
