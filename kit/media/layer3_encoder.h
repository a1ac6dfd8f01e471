// MPEG audio layer III of our own (ISO/IEC 11172-3 and 13818-3, with the
// MPEG-2.5 rates): the hybrid filter bank, the power-law quantiser with
// one global gain a granule and channel, the Huffman coding, and frames
// that never lean on a bit reservoir (main_data_begin is always 0), so
// each frame comes out whole on the call that codes it. Long blocks only;
// no scale factors are sent, so the quantisation noise lies flat across
// the spectrum, which for a given number of bits is what keeps the decoded
// error (rather than its audibility) lowest. Nothing is allocated: all
// state is held in the object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/dsp/layer3_filter_bank.h"
#include "kit/media/bit_writer.h"
#include "kit/media/layer3_bands.h"
#include "kit/media/layer3_granule.h"
#include "kit/media/mpeg_audio_frame.h"

struct Layer3EncoderParams {
  int channels = 0;
  int sampleRate = 0;
  int kilobits = 0;
  bool jointStereo = false;  // mid/side where it lowers the error, frame by frame
  bool checksum = false;
};

class Layer3Encoder {
 public:
  // KIT_OK, or KIT_ERR_INVALID_PARAMS for a rate no table holds.
  int Init(const Layer3EncoderParams& params);
  void Close();
  int SamplesPerFrame() const { return granules_ * kLayer3Granule; }
  // The longest frame at the bit rate: one padding byte over the frame length.
  std::size_t MaxFrameBytes() const { return lengths_.MaxBytes(); }
  // Codes one frame of interleaved PCM into `out`, which holds at least
  // MaxFrameBytes(); sets *written to the frame's length. KIT_ERR_FAILED
  // when the frame overflowed its length, which leaves no frame to use.
  int EncodeFrame(const std::int16_t* pcm, BYTE* out, std::size_t* written);

 private:
  static constexpr int kMaxGranules = 2;
  static constexpr int kGains = 256;

  // The quantised lines of a frame and how they are coded.
  struct Quantised {
    int values[kMaxGranules][2][kLayer3Lines];
    Layer3Coding coding[kMaxGranules][2];
    int gains[kMaxGranules][2];
  };

  void Analyse(const std::int16_t* pcm);
  void ToMidSide();
  void PowerLines(const float (*lines)[2][kLayer3Lines]);  // to the power 3/4, with each peak
  int SideInfoBits() const;
  // The Huffman bits of one granule and channel at `gain`, or a number
  // above any budget when a value would not fit the tables or the side
  // information.
  int CodeGranule(int granule, int channel, int gain);
  // Codes every granule and channel at `gain`: the bits, counted up to the
  // first granule that takes them past `limit`.
  int CodeAll(int gain, int limit);
  // Whether the frame fits `budget` at `gain`; keeps the coding when its
  // step is finer than any kept before.
  bool Fits(int gain, int budget);
  void LowestCommonGain(int budget, int start);
  void Allocate(int budget);
  void WriteSideInfo(BitWriter& writer) const;

  Layer3EncoderParams params_;
  bool mpeg1_ = true;
  int granules_ = 0;  // 0 when closed
  const int* edges_ = nullptr;
  int bitRateIndex_ = 0;
  MpegAudioFrameLengths lengths_;
  bool midSide_ = false;
  int lastGain_ = 0;  // where the search for the next frame's step starts
  float stepPower_[kGains];  // 2^(-3/16 (gain - 210))
  Layer3FilterBank banks_[2];
  float lines_[kMaxGranules][2][kLayer3Lines];
  float midSideLines_[kMaxGranules][2][kLayer3Lines];
  float powered_[kMaxGranules][2][kLayer3Lines];  // |line|^(3/4)
  float peakPowered_[kMaxGranules][2];
  Quantised trial_;
  Quantised kept_;
  int keptGain_ = 0;
};
