// The records the decoder components share with their callers.
#pragma once

#include "platform/win_types.h"

// Init record of both video decoders.
struct FrameSize {
  int width;
  int height;
};

// Init record of the MPEG audio decoder.
struct AudioStreamInfo {
  int samplesPerSec;
  int channels;
};

// One decoded picture. The planes' memory belongs to the decoder and stays
// valid until its next Decode or Reset. Planes a picture does not have are
// all 0.
struct VideoFrameDesc {
  int format;    // in: the pixel format wanted; out for VP8: always 10
  int reserved;  // written 0, read by nobody
  BYTE* plane[4];
  int pitch[4];  // bytes
  int width[4];  // samples of the plane
  int height[4];
};
