// Writes a decoded planar 4:2:0 picture into a VideoData of any of the
// kit's colour formats (the decoders' output conversion).
#pragma once

#include "kit/media/video_data.h"

// Planes Y, U, V; the chroma planes are ((width+1)/2) x ((height+1)/2).
struct Planar420Source {
  const BYTE* plane[3];
  int pitch[3];
  int width;
  int height;
};

// `target` must be laid out and allocated for the source's size.
// KIT_OK, or a failure for a size mismatch or a format it cannot write.
int ConvertPlanar420(const Planar420Source& source, VideoData& target);
