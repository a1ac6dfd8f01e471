// MPEG audio layers I and II of our own: the polyphase filter bank, scale
// factors for each part of 12 samples a sub-band, a bit allocation against
// a fixed threshold, the frame header and, when asked, its CRC. Channels
// are coded apart (stereo or single channel). Nothing is allocated: all
// state is held in the object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/dsp/subband_analysis.h"
#include "kit/media/bit_writer.h"
#include "kit/media/mpeg_audio_frame.h"
#include "kit/media/subband_ladders.h"

struct SubbandEncoderParams {
  int layer = 2;  // 1 or 2
  int channels = 0;
  int sampleRate = 0;  // MPEG-1 rates, or 16000, 22050 and 24000 Hz
  int kilobits = 0;    // a rate of the layer's table
  bool checksum = false;
};

class SubbandEncoder {
 public:
  // KIT_OK, or KIT_ERR_INVALID_PARAMS for settings no standard defines and
  // for a frame too short to hold its own allocation.
  int Init(const SubbandEncoderParams& params);
  int SamplesPerFrame() const { return parts_ * kPartSamples * kSubbands; }
  // The longest frame at the bit rate: one padding slot over the frame length.
  std::size_t MaxFrameBytes() const { return lengths_.MaxBytes(); }
  // Codes one frame of interleaved PCM into `out`, which holds `room` bytes
  // (MaxFrameBytes() always suffice); returns the frame's length, or 0 when
  // the frame did not fit, which leaves no frame to use.
  std::size_t EncodeFrame(const std::int16_t* pcm, BYTE* out, std::size_t room);

 private:
  static constexpr int kPartSamples = 384 / 32;  // samples a sub-band in each part
  static constexpr int kMaxParts = 3;

  void Analyse(const std::int16_t* pcm);
  void ChooseScaleFactors();
  void ChooseSelection(int channel, int band);
  int AllocationBits() const;
  int SideBits() const;  // header, CRC and allocation: what every frame holds
  void AllocateBits(int bits);
  void WriteSideInfo(BitWriter& writer) const;
  void WriteSamples(BitWriter& writer) const;
  int ScaleFactorCount(int channel, int band) const;
  const SubbandLadder& LadderOf(int band) const { return layer2_.ladders ? layer2_.ladders[band] : Layer1Ladder(); }

  SubbandEncoderParams params_;
  int parts_ = 1;   // 1 for layer I, 3 for layer II
  int bands_ = 0;   // sub-bands coded
  Layer2Table layer2_{nullptr, 0};
  int bitRateIndex_ = 0;
  MpegAudioFrameLengths lengths_;
  SubbandAnalysis analysis_[2];
  float samples_[2][kMaxParts * kPartSamples][kSubbands];
  int scaleIndex_[2][kMaxParts][kSubbands];
  int selection_[2][kSubbands];  // which scale factors of the parts are sent (layer II)
  int codes_[2][kSubbands];      // allocation code of each sub-band
};
