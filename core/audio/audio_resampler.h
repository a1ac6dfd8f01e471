// CAudioResampler: interleaved 16-bit PCM from one sample rate to another,
// as a stream.
#pragma once

#include "core/audio/audio_resampler_interface.h"
#include "core/table/core_component.h"
#include "core/audio/resampler_channel.h"

class CAudioResampler final : public CoreComponent<IAudioResampler, IID_IAudioResampler> {
 public:
  static constexpr int kMaxChannels = 8;

  CAudioResampler() = default;
  ~CAudioResampler() override { Reset(); }

  HRESULT STDMETHODCALLTYPE Init(int format, int channels, int inRate, int outRate, int filterLength) override;
  int STDMETHODCALLTYPE Process(const short* src, int frames, short* dst) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

  // The frames per call the buffers of every channel are sized for.
  int Capacity() const { return channels_ > 0 ? channelRecords_[0].capacity : 0; }

 private:
  bool GrowBuffers(int frames);

  int channels_ = 0;
  int inRate_ = 0;
  int outRate_ = 0;
  ResamplerChannel channelRecords_[kMaxChannels];
};
