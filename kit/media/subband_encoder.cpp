#include "kit/media/subband_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/media/media_status.h"
#include "kit/media/mpeg_audio_crc.h"
#include "kit/media/mpeg_audio_frame.h"
#include "kit/media/mpeg_audio_header.h"
#include "kit/media/subband_allocation.h"

namespace {

constexpr int kScaleFactors = 63;
constexpr int kLowestLayer2Rate = 16000;
// The level below which a sub-band needs no bits, against full scale.
constexpr float kThresholdDb = -90.0f;

// Scale factor i is 2^(1 - i/3): 2.0 down to about 1.2e-6.
const float* ScaleFactorTable() {
  static const auto table = [] {
    std::array<float, kScaleFactors> t{};
    for (int i = 0; i < kScaleFactors; ++i) t[i] = static_cast<float>(std::exp2(1.0 - i / 3.0));
    return t;
  }();
  return table.data();
}

// The smallest scale factor at or above `peak`.
int ScaleIndexFor(float peak) {
  const float* scale = ScaleFactorTable();
  int index = kScaleFactors - 1;
  while (index > 0 && scale[index] < peak) --index;
  return index;
}

// The level of `value` / `scale` among `levels` levels centred on 0.
unsigned Quantize(float value, float scale, int levels) {
  const float position = (value / scale + 1.0f) * 0.5f * static_cast<float>(levels);
  return static_cast<unsigned>(std::clamp(static_cast<int>(std::floor(position)), 0, levels - 1));
}

}  // namespace

int SubbandEncoder::Init(const SubbandEncoderParams& params) {
  const bool lowRates = params.sampleRate < kLowestMpeg1Rate;
  const int rateIndex = MpegAudioSampleRateIndex(params.sampleRate);
  const int bitRateIndex = MpegAudioBitRateIndex(params.layer, lowRates, params.kilobits);
  // No standard defines layers I and II below 16 kHz.
  if ((params.layer != 1 && params.layer != 2) || params.channels < 1 || params.channels > 2 || rateIndex < 0 ||
      params.sampleRate < kLowestLayer2Rate || bitRateIndex == 0)
    return KIT_ERR_INVALID_PARAMS;
  params_ = params;
  bitRateIndex_ = bitRateIndex;
  parts_ = params.layer == 1 ? 1 : kMaxParts;
  layer2_ = params.layer == 1 ? Layer2Table{nullptr, kSubbands}
                              : SelectLayer2Table(params.sampleRate, params.kilobits / params.channels);
  bands_ = layer2_.bands;
  lengths_.Reset(SamplesPerFrame(), params.layer == 1 ? 4 : 1, params.kilobits, params.sampleRate);
  for (SubbandAnalysis& analysis : analysis_) analysis.Reset();
  // Layer I in stereo at the lowest rates has no room for its own allocation
  // (coding it would take the intensity stereo we do not offer).
  return static_cast<std::size_t>(SideBits()) <= lengths_.Bytes(false) * 8 ? KIT_OK : KIT_ERR_INVALID_PARAMS;
}

int SubbandEncoder::SideBits() const { return kMpegAudioHeaderBits + (params_.checksum ? kMpegAudioCrcBits : 0) + AllocationBits(); }

std::size_t SubbandEncoder::EncodeFrame(const std::int16_t* pcm, BYTE* out, std::size_t room) {
  Analyse(pcm);
  ChooseScaleFactors();
  const bool padding = lengths_.NextPadding();
  const std::size_t frameBytes = lengths_.Bytes(padding);
  AllocateBits(static_cast<int>(frameBytes * 8) - SideBits());

  // The writer stops at the frame's end, so a frame the allocation or the
  // room cannot hold shows as an overflow instead of a cut-off frame.
  BitWriter writer(out, std::min(room, frameBytes));
  const MpegAudioHeaderFields header = {params_.layer, params_.sampleRate, bitRateIndex_, params_.checksum,
                                       params_.channels == 1 ? 3 : 0, 0};
  WriteMpegAudioHeader(writer, header, padding);
  if (params_.checksum) writer.Put(0, kMpegAudioCrcBits);  // filled in below
  WriteSideInfo(writer);
  WriteSamples(writer);
  // The bits the allocation leaves over are zero.
  if (!FinishMpegAudioFrame(writer, frameBytes)) return 0;
  if (params_.checksum) {
    // The CRC covers the allocation and, in layer II, which scale factors
    // follow.
    std::size_t sideBits = static_cast<std::size_t>(AllocationBits());
    for (int band = 0; band < bands_ && params_.layer == 2; ++band) {
      for (int channel = 0; channel < params_.channels; ++channel) sideBits += codes_[channel][band] ? 2 : 0;
    }
    StoreMpegAudioCrc(out, sideBits);
  }
  return frameBytes;
}

void SubbandEncoder::Analyse(const std::int16_t* pcm) {
  const int channels = params_.channels;
  float block[kSubbands];
  for (int step = 0; step < parts_ * kPartSamples; ++step) {
    for (int channel = 0; channel < channels; ++channel) {
      const std::int16_t* in = pcm + static_cast<std::ptrdiff_t>(step) * kSubbands * channels + channel;
      for (int i = 0; i < kSubbands; ++i) block[i] = static_cast<float>(in[i * channels]) * (1.0f / 32768.0f);
      analysis_[channel].Step(block, samples_[channel][step]);
    }
  }
}

void SubbandEncoder::ChooseScaleFactors() {
  for (int channel = 0; channel < params_.channels; ++channel) {
    for (int band = 0; band < bands_; ++band) {
      for (int part = 0; part < parts_; ++part) {
        float peak = 0;
        for (int i = 0; i < kPartSamples; ++i) peak = std::max(peak, std::fabs(samples_[channel][part * kPartSamples + i][band]));
        scaleIndex_[channel][part][band] = ScaleIndexFor(peak);
      }
      if (params_.layer == 2) ChooseSelection(channel, band);
    }
  }
}

// Parts whose scale factors lie within one step of each other share the
// larger one, which saves six bits each at a cost of at most 2 dB.
void SubbandEncoder::ChooseSelection(int channel, int band) {
  int i0 = scaleIndex_[channel][0][band], i1 = scaleIndex_[channel][1][band], i2 = scaleIndex_[channel][2][band];
  int& selection = selection_[channel][band];
  if (std::max({i0, i1, i2}) - std::min({i0, i1, i2}) <= 1) {
    selection = 2;
    i0 = i1 = i2 = std::min({i0, i1, i2});
  } else if (std::abs(i0 - i1) <= 1) {
    selection = 1;
    i0 = i1 = std::min(i0, i1);
  } else if (std::abs(i1 - i2) <= 1) {
    selection = 3;
    i1 = i2 = std::min(i1, i2);
  } else {
    selection = 0;
  }
  scaleIndex_[channel][0][band] = i0;
  scaleIndex_[channel][1][band] = i1;
  scaleIndex_[channel][2][band] = i2;
}

int SubbandEncoder::ScaleFactorCount(int channel, int band) const {
  if (params_.layer == 1) return 1;
  const int selection = selection_[channel][band];
  return selection == 0 ? 3 : (selection == 2 ? 1 : 2);
}

int SubbandEncoder::AllocationBits() const {
  int bits = 0;
  for (int band = 0; band < bands_; ++band) bits += LadderOf(band).codeBits * params_.channels;
  return bits;
}

void SubbandEncoder::AllocateBits(int bits) {
  const float* scale = ScaleFactorTable();
  BandDemand demand[2 * kSubbands];
  int codes[2 * kSubbands];
  const int channels = params_.channels;
  for (int band = 0; band < bands_; ++band) {
    for (int channel = 0; channel < channels; ++channel) {
      int loudest = kScaleFactors - 1;
      for (int part = 0; part < parts_; ++part) loudest = std::min(loudest, scaleIndex_[channel][part][band]);
      const int selectionBits = params_.layer == 2 ? 2 : 0;
      demand[band * channels + channel] = {&LadderOf(band), 20.0f * std::log10(scale[loudest]) - kThresholdDb,
                                           selectionBits + 6 * ScaleFactorCount(channel, band), parts_ * kPartSamples / 3};
    }
  }
  AllocateSubbandBits(demand, bands_ * channels, bits, codes);
  for (int band = 0; band < bands_; ++band) {
    for (int channel = 0; channel < channels; ++channel) codes_[channel][band] = codes[band * channels + channel];
  }
}

void SubbandEncoder::WriteSideInfo(BitWriter& writer) const {
  const int channels = params_.channels;
  for (int band = 0; band < bands_; ++band) {
    for (int channel = 0; channel < channels; ++channel) writer.Put(static_cast<unsigned>(codes_[channel][band]), LadderOf(band).codeBits);
  }
  if (params_.layer == 2) {
    for (int band = 0; band < bands_; ++band) {
      for (int channel = 0; channel < channels; ++channel) {
        if (codes_[channel][band]) writer.Put(static_cast<unsigned>(selection_[channel][band]), 2);
      }
    }
  }
  for (int band = 0; band < bands_; ++band) {
    for (int channel = 0; channel < channels; ++channel) {
      if (!codes_[channel][band]) continue;
      const int* index = &scaleIndex_[channel][0][0];
      const int selection = params_.layer == 2 ? selection_[channel][band] : 2;
      writer.Put(static_cast<unsigned>(index[band]), 6);
      if (params_.layer == 1) continue;
      if (selection == 0 || selection == 3) writer.Put(static_cast<unsigned>(index[kSubbands + band]), 6);
      if (selection == 0 || selection == 1) writer.Put(static_cast<unsigned>(index[2 * kSubbands + band]), 6);
    }
  }
}

// Layer II sends the samples of a sub-band three at a time, grouped into
// one word for 3, 5 and 9 levels; layer I sends them one at a time.
void SubbandEncoder::WriteSamples(BitWriter& writer) const {
  const float* scale = ScaleFactorTable();
  const int channels = params_.channels;
  const int run = params_.layer == 2 ? 3 : 1;
  for (int first = 0; first < parts_ * kPartSamples; first += run) {
    for (int band = 0; band < bands_; ++band) {
      for (int channel = 0; channel < channels; ++channel) {
        const int code = codes_[channel][band];
        if (code == 0) continue;
        const QuantizerStep& step = LadderOf(band).steps[code - 1];
        const float factor = scale[scaleIndex_[channel][first / kPartSamples][band]];
        const float* in = &samples_[channel][first][band];
        if (run == 3 && step.Grouped()) {
          const unsigned levels = static_cast<unsigned>(step.levels);
          const unsigned q0 = Quantize(in[0], factor, step.levels), q1 = Quantize(in[kSubbands], factor, step.levels),
                         q2 = Quantize(in[2 * kSubbands], factor, step.levels);
          writer.Put(q0 + levels * (q1 + levels * q2), step.tripleBits);
          continue;
        }
        for (int i = 0; i < run; ++i) writer.Put(Quantize(in[i * kSubbands], factor, step.levels), step.tripleBits / 3);
      }
    }
  }
}
