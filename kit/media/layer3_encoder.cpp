#include "kit/media/layer3_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/dsp/layer3_rows.h"
#include "kit/media/media_status.h"
#include "kit/media/mpeg_audio_crc.h"
#include "kit/media/mpeg_audio_frame.h"
#include "kit/media/mpeg_audio_header.h"

namespace {

constexpr int kMaxPart23Bits = (1 << 12) - 1;  // part2_3_length has 12 bits
constexpr int kTooMany = 1 << 24;              // above any frame's bits
// Rounding 0.4054 rather than 0.5 down to the next level: the values a
// line takes are more often small, and the smaller code outweighs the
// error it adds.
constexpr float kRounding = 0.4054f;
// The quantiser's step is 2^((gain - 210) / 4).
constexpr int kGainOffset = 210;

}  // namespace

int Layer3Encoder::Init(const Layer3EncoderParams& params) {
  Close();
  const bool lowRates = params.sampleRate < kLowestMpeg1Rate;
  const int bitRateIndex = MpegAudioBitRateIndex(3, lowRates, params.kilobits);
  edges_ = Layer3BandEdges(params.sampleRate);
  if (params.channels < 1 || params.channels > 2 || edges_ == nullptr || bitRateIndex == 0) {
    edges_ = nullptr;
    return KIT_ERR_INVALID_PARAMS;
  }
  params_ = params;
  mpeg1_ = !lowRates;
  granules_ = mpeg1_ ? 2 : 1;
  bitRateIndex_ = bitRateIndex;
  lengths_.Reset(SamplesPerFrame(), 1, params.kilobits, params.sampleRate);
  lastGain_ = kGainOffset;
  for (int gain = 0; gain < kGains; ++gain) stepPower_[gain] = static_cast<float>(std::exp2(-0.1875 * (gain - kGainOffset)));
  for (Layer3FilterBank& bank : banks_) bank.Reset();
  return KIT_OK;
}

void Layer3Encoder::Close() {
  granules_ = 0;
  edges_ = nullptr;
}

int Layer3Encoder::EncodeFrame(const std::int16_t* pcm, BYTE* out, std::size_t* written) {
  if (granules_ == 0) return KIT_ERR_NOT_INITIALIZED;
  Analyse(pcm);
  const bool padding = lengths_.NextPadding();
  const std::size_t frameBytes = lengths_.Bytes(padding);
  const int sideBits = kMpegAudioHeaderBits + (params_.checksum ? kMpegAudioCrcBits : 0) + SideInfoBits();
  Allocate(static_cast<int>(frameBytes * 8) - sideBits);

  BitWriter writer(out, frameBytes);
  // Mode extension: mid/side where chosen, never intensity stereo.
  const MpegAudioHeaderFields header = {3, params_.sampleRate, bitRateIndex_, params_.checksum,
                                       params_.channels == 1 ? 3 : (params_.jointStereo ? 1 : 0), midSide_ ? 2 : 0};
  WriteMpegAudioHeader(writer, header, padding);
  if (params_.checksum) writer.Put(0, kMpegAudioCrcBits);
  WriteSideInfo(writer);
  // The CRC covers the side information.
  if (params_.checksum) StoreMpegAudioCrc(out, static_cast<std::size_t>(SideInfoBits()));
  for (int granule = 0; granule < granules_; ++granule) {
    for (int channel = 0; channel < params_.channels; ++channel)
      WriteLayer3Huffman(writer, trial_.values[granule][channel], (midSide_ ? midSideLines_ : lines_)[granule][channel], edges_,
                         trial_.coding[granule][channel]);
  }
  // What the granules leave of the frame is stuffing.
  if (!FinishMpegAudioFrame(writer, frameBytes)) return KIT_ERR_FAILED;
  *written = frameBytes;
  return KIT_OK;
}

void Layer3Encoder::Analyse(const std::int16_t* pcm) {
  const int channels = params_.channels;
  float block[kLayer3Granule];
  for (int granule = 0; granule < granules_; ++granule) {
    for (int channel = 0; channel < channels; ++channel) {
      const std::int16_t* in = pcm + static_cast<std::ptrdiff_t>(granule) * kLayer3Granule * channels + channel;
      for (int i = 0; i < kLayer3Granule; ++i) block[i] = static_cast<float>(in[i * channels]) * (1.0f / 32768.0f);
      banks_[channel].Granule(block, lines_[granule][channel]);
    }
  }
}

void Layer3Encoder::ToMidSide() {
  const float half = static_cast<float>(M_SQRT1_2);
  for (int granule = 0; granule < granules_; ++granule) {
    const float* left = lines_[granule][0];
    const float* right = lines_[granule][1];
    for (int i = 0; i < kLayer3Lines; ++i) {
      midSideLines_[granule][0][i] = (left[i] + right[i]) * half;
      midSideLines_[granule][1][i] = (left[i] - right[i]) * half;
    }
  }
}

void Layer3Encoder::PowerLines(const float (*lines)[2][kLayer3Lines]) {
  for (int granule = 0; granule < granules_; ++granule) {
    for (int channel = 0; channel < params_.channels; ++channel)
      peakPowered_[granule][channel] = KitLayer3Power()(lines[granule][channel], powered_[granule][channel]);
  }
}

int Layer3Encoder::SideInfoBits() const {
  if (mpeg1_) return params_.channels == 1 ? 17 * 8 : 32 * 8;
  return params_.channels == 1 ? 9 * 8 : 17 * 8;
}

int Layer3Encoder::CodeGranule(int granule, int channel, int gain) {
  const float step = stepPower_[gain];
  // Keeps the products in the quantiser's range.
  if (peakPowered_[granule][channel] * step + kRounding >= static_cast<float>(kLayer3MaxValue + 1)) return kTooMany;
  int* values = trial_.values[granule][channel];
  KitLayer3Quantize()(powered_[granule][channel], step, kRounding, values);
  // A row that fuses the multiply and add rounds once, not twice, and can
  // take a line the test above let through one past the largest value.
  if (*std::max_element(values, values + kLayer3Lines) > kLayer3MaxValue) return kTooMany;
  Layer3Coding& coding = trial_.coding[granule][channel];
  coding = ChooseLayer3Coding(values, edges_);
  trial_.gains[granule][channel] = gain;
  return coding.bits <= kMaxPart23Bits ? coding.bits : kTooMany;
}

int Layer3Encoder::CodeAll(int gain, int limit) {
  int bits = 0;
  for (int granule = 0; granule < granules_; ++granule) {
    for (int channel = 0; channel < params_.channels && bits <= limit; ++channel) bits += CodeGranule(granule, channel, gain);
  }
  return bits;
}

bool Layer3Encoder::Fits(int gain, int budget) {
  if (CodeAll(gain, budget) > budget) return false;
  if (gain < keptGain_) {
    kept_ = trial_;
    keptGain_ = gain;
  }
  return true;
}

// The finest step that one gain for every granule and channel can take in
// `budget` bits, searched outward from `start` and then halved; the bits
// fall as the gain rises, though not strictly. At the top gain every line
// is 0 and takes no bits.
void Layer3Encoder::LowestCommonGain(int budget, int start) {
  auto fits = [&](int gain) { return Fits(gain, budget); };
  int low = start, high = start;  // fits(high); low == high or !fits(low)
  if (fits(start)) {
    for (int step = 1; low > 0 && fits(low); step *= 2) {
      high = low;
      low = std::max(high - step, 0);
    }
  } else {
    for (int step = 1; !fits(high); step *= 2) {
      low = high;
      high = std::min(low + step, kGains - 1);
    }
  }
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    if (fits(middle)) high = middle;
    else low = middle;
  }
}

// With one step for the whole frame the quantisation noise is even across
// granules and channels; the bits that step leaves then go to finer steps
// where they fit, each granule and channel in turn.
void Layer3Encoder::Allocate(int budget) {
  keptGain_ = kGains;
  midSide_ = false;
  PowerLines(lines_);
  if (params_.jointStereo && params_.channels == 2) {
    // Mid/side is orthonormal, so it leaves the noise of a step as it is:
    // at the last frame's step, the pair that codes the frame in fewer bits
    // leaves room for a finer step, that is a lower error, and takes it.
    const int apart = CodeAll(lastGain_, kTooMany);
    ToMidSide();
    PowerLines(midSideLines_);
    midSide_ = CodeAll(lastGain_, kTooMany) < apart;
    if (!midSide_) PowerLines(lines_);
  }
  LowestCommonGain(budget, lastGain_);
  lastGain_ = keptGain_;
  trial_ = kept_;
  int used = 0;
  for (int granule = 0; granule < granules_; ++granule) {
    for (int channel = 0; channel < params_.channels; ++channel) used += trial_.coding[granule][channel].bits;
  }
  if (keptGain_ == 0) return;
  for (int granule = 0; granule < granules_; ++granule) {
    for (int channel = 0; channel < params_.channels; ++channel) {
      const int before = trial_.coding[granule][channel].bits;
      const int after = CodeGranule(granule, channel, keptGain_ - 1);
      if (after < kTooMany && used - before + after <= budget) {
        used += after - before;
        continue;
      }
      // Back to the kept coding of this granule and channel.
      std::memcpy(trial_.values[granule][channel], kept_.values[granule][channel], sizeof kept_.values[granule][channel]);
      trial_.coding[granule][channel] = kept_.coding[granule][channel];
      trial_.gains[granule][channel] = keptGain_;
    }
  }
}

// No scale factors are sent: scalefac_compress 0 gives them no bits in
// either version, and part2_3_length is the Huffman data alone.
void Layer3Encoder::WriteSideInfo(BitWriter& writer) const {
  const int channels = params_.channels;
  writer.Put(0, mpeg1_ ? 9 : 8);  // main_data_begin
  writer.Put(0, mpeg1_ ? (channels == 1 ? 5 : 3) : channels);  // private bits
  if (mpeg1_) writer.Put(0, 4 * channels);  // scfsi
  for (int granule = 0; granule < granules_; ++granule) {
    for (int channel = 0; channel < channels; ++channel) {
      const Layer3Coding& c = trial_.coding[granule][channel];
      writer.Put(static_cast<unsigned>(c.bits), 12);  // part2_3_length
      writer.Put(static_cast<unsigned>(c.bigValues), 9);
      writer.Put(static_cast<unsigned>(trial_.gains[granule][channel]), 8);
      writer.Put(0, mpeg1_ ? 4 : 9);  // scalefac_compress
      writer.Put(0, 1);               // window_switching_flag: long blocks
      for (int region = 0; region < 3; ++region) writer.Put(static_cast<unsigned>(c.tables[region]), 5);
      writer.Put(static_cast<unsigned>(c.region0Count), 4);
      writer.Put(static_cast<unsigned>(c.region1Count), 3);
      if (mpeg1_) writer.Put(0, 1);  // preflag
      writer.Put(0, 1);              // scalefac_scale
      writer.Put(static_cast<unsigned>(c.count1Table), 1);
    }
  }
}
