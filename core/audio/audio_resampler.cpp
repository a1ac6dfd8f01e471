#include "core/audio/audio_resampler.h"

#include "core/audio/audio_component_factories.h"

HRESULT CAudioResampler::Init(int format, int channels, int inRate, int outRate, int filterLength) {
  Reset();
  if (format != CORE_SAMPLEFMT_S16 || channels > kMaxChannels) return E_INVALIDARG;
  channels_ = channels;
  inRate_ = inRate;
  outRate_ = outRate;
  for (int c = 0; c < channels; ++c) {
    if (!SetUpResamplerChannel(channelRecords_[c], {inRate, outRate}, filterLength)) {
      Reset();
      return E_FAIL;
    }
  }
  return S_OK;
}

// All channels or none, so that a failure leaves the stream as it was.
bool CAudioResampler::GrowBuffers(int frames) {
  ResamplerBuffers grown[kMaxChannels];
  for (int c = 0; c < channels_; ++c) {
    grown[c] = GrowResamplerBuffers(channelRecords_[c], {inRate_, outRate_}, frames);
    if (!grown[c].input) return false;
  }
  for (int c = 0; c < channels_; ++c) {
    channelRecords_[c].input = std::move(grown[c].input);
    channelRecords_[c].output = std::move(grown[c].output);
    channelRecords_[c].capacity = frames;
  }
  return true;
}

int CAudioResampler::Process(const short* src, int frames, short* dst) {
  // No frames move nothing: the held input never reaches past the look-ahead.
  if (channels_ < 1 || frames <= 0 || src == nullptr || dst == nullptr) return 0;
  if (frames > channelRecords_[0].capacity && !GrowBuffers(frames)) return 0;
  int produced = 0;
  for (int c = 0; c < channels_; ++c) {
    produced = ResampleChannelBlock(channelRecords_[c], src + c, frames, channels_, dst + c);
  }
  return produced;
}

HRESULT CAudioResampler::Reset() {
  for (ResamplerChannel& channel : channelRecords_) channel = ResamplerChannel{};
  channels_ = 0;
  inRate_ = 0;
  outRate_ = 0;
  return S_OK;
}

void* CreateAudioResampler(DWORD version) {
  return MakeCoreComponent<CAudioResampler, IAudioResampler>(version);
}
