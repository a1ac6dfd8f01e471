// MPEG audio layer III over libshine (fixed point, no bit reservoir), one
// whole frame out for each frame in.
//
// libshine hands its output over in 32-bit words: up to three bytes at the
// end of each frame stay in its bit cache until the next frame is coded.
// To return each frame whole, the encoder reads those bytes from the cache
// (found once by the output pointer next to it, and each frame's length
// checked against its header) and drops them when they come out at the
// start of the next call. A libshine whose state does not match fails
// with KIT_ERR_FAILED rather than giving a cut frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

struct shine_global_flags;

struct Layer3EncoderParams {
  int channels = 0;
  int sampleRate = 0;
  int kilobits = 0;
  bool jointStereo = false;
};

class Layer3Encoder {
 public:
  Layer3Encoder() = default;
  Layer3Encoder(const Layer3Encoder&) = delete;
  Layer3Encoder& operator=(const Layer3Encoder&) = delete;
  ~Layer3Encoder() { Close(); }

  // KIT_OK, KIT_ERR_INVALID_PARAMS for a rate libshine does not code, or
  // KIT_ERR_ALLOC.
  int Init(const Layer3EncoderParams& params);
  void Close();
  int SamplesPerFrame() const { return samplesPerFrame_; }
  // The longest frame at the bit rate, with its padding byte.
  std::size_t MaxFrameBytes() const { return maxFrameBytes_; }
  // Codes one frame of interleaved PCM into `out`, which holds at least
  // MaxFrameBytes(); sets *written to the frame's length.
  int EncodeFrame(std::int16_t* pcm, BYTE* out, std::size_t* written);

 private:
  bool ReadCachedTail(const unsigned char* output, BYTE* tail, std::size_t* bytes);

  shine_global_flags* shine_ = nullptr;
  int samplesPerFrame_ = 0;
  std::size_t maxFrameBytes_ = 0;
  std::size_t carried_ = 0;  // bytes at the start of the next output that close the last frame
  std::ptrdiff_t cacheOffset_ = -1;  // where libshine's bit stream record lies in its state
};
