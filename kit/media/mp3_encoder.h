// The kit's MPEG audio encoder: layer III through libavcodec's libmp3lame
// encoder, layer II through its mp2 encoder, from interleaved signed
// 16-bit PCM.
//
// What the MP3 encoder component relies on, and how it is provided:
// - Init refuses a sample rate other than 8000, 11025, 12000, 16000, 22050,
//   24000, 32000, 44100 and 48000 Hz, a layer outside 1-3, a flag outside
//   0 and 1, a bit rate the layer and sample rate do not allow (ISO/IEC
//   11172-3 and 13818-3 tables; the rate is used in whole kilobits, the
//   rest of a thousand dropped) and a channel count
//   other than 1 and 2 (KIT_ERR_INVALID_PARAMS); layer I, layer II below
//   16000 Hz and any option but 0 have no encoder here
//   (KIT_ERR_UNSUPPORTED);
// - SamplesPerFrame() is what libavcodec reports once the encoder is open:
//   1152, or 576 for layer III below 32000 Hz;
// - GetFrame takes exactly one frame of samples from the input and writes
//   at most one whole frame to the output; libmp3lame looks ahead, so the
//   first frames of a stream (up to three) produce no bytes (success with a data
//   size of 0), and each later frame then releases one;
// - an output with less room than the longest frame at the bit rate (plus
//   1024 bytes for layer III) fails (KIT_ERR_NOT_ENOUGH_BUFFER), as does
//   input short of a frame (KIT_ERR_NOT_ENOUGH_DATA); either leaves the
//   input untouched.
// Stereo mode 0 codes the channels apart, 1 to 3 as joint stereo (layer
// III; layer II always codes them apart). The flag set to 1 turns off the
// layer III bit reservoir, so that every frame can be decoded on its own.
#pragma once

#include "kit/media/av_encoder_session.h"
#include "kit/media/media_data.h"

struct MP3EncoderParams {
  int channels = 0;
  int sampleRate = 0;
  int bitRate = 0;  // bits per second
  int stereoMode = 0;
  int layer = 3;
  int flag = 0;
  int option = 0;
};

class MP3Encoder {
 public:
  // Closes an earlier instance first.
  int Init(const MP3EncoderParams& params);
  int SamplesPerFrame() const { return samplesPerFrame_; }
  // Encodes the frame at the front of `input` into the room of `output`
  // after its data pointer and sets its data size.
  int GetFrame(MediaData* input, MediaData* output);
  int Close();

 private:
  int Open(const MP3EncoderParams& params);
  void CopySamples(const BYTE* pcm);

  int samplesPerFrame_ = 0;
  int channels_ = 0;
  std::size_t maxFrameBytes_ = 0;
  AvEncoderSession session_;
};
