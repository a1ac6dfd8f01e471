// The kit's MPEG audio encoder, from interleaved signed 16-bit PCM, all of
// our own: layers I and II (SubbandEncoder) and layer III (Layer3Encoder).
//
// What the MP3 encoder component relies on, and how it is provided:
// - Init refuses a sample rate other than 8000, 11025, 12000, 16000, 22050,
//   24000, 32000, 44100 and 48000 Hz, a layer outside 1-3, a flag outside
//   0 and 1, a bit rate the layer and sample rate do not allow (ISO/IEC
//   11172-3 and 13818-3 tables; the rate is used in whole kilobits, the
//   rest of a thousand dropped), layers I and II below 16000 Hz (no
//   standard defines them), layer I in stereo where its frame cannot hold
//   the allocation of two channels (32 kbit/s at 44.1 and 48 kHz) and a
//   channel count other than 1 and 2 (KIT_ERR_INVALID_PARAMS); any option
//   but 0 has no encoder here (KIT_ERR_UNSUPPORTED);
// - SamplesPerFrame() is 384 for layer I, 1152 for layer II, and 1152 or,
//   below 32000 Hz, 576 for layer III;
// - GetFrame takes exactly one frame of samples from the input and writes
//   that frame, whole, to the output: nothing is held back or looked ahead;
// - an output with less room than the longest frame at the bit rate (plus
//   1024 bytes for layer III) fails (KIT_ERR_NOT_ENOUGH_BUFFER), as does
//   input short of a frame (KIT_ERR_NOT_ENOUGH_DATA); either leaves the
//   input untouched;
// - after Init nothing is allocated.
// Layers I and II code the channels apart; layer III codes them apart with
// stereo mode 0 and, with 1 to 3, as joint stereo: mid/side in the frames
// where that lowers the error. The flag set to 1 gives the frames of all
// three layers a CRC. Layer III frames never lean on a bit reservoir.
#pragma once

#include <cstdint>
#include <memory>

#include "kit/media/layer3_encoder.h"
#include "kit/media/media_data.h"
#include "kit/media/subband_encoder.h"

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

  int layer_ = 0;  // 0 when closed
  int samplesPerFrame_ = 0;
  int channels_ = 0;
  std::size_t maxFrameBytes_ = 0;
  std::unique_ptr<std::int16_t[]> samples_;  // one frame, aligned for the coders
  SubbandEncoder subband_;
  Layer3Encoder layer3_;
};
