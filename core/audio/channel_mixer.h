// CChannelMixer: interleaved PCM from one speaker layout to another.
#pragma once

#include "core/audio/channel_mix_state.h"
#include "core/audio/channel_mixer_interface.h"
#include "core/table/core_component.h"

class CChannelMixer final : public CoreComponent<IChannelMixer, IID_IChannelMixer> {
 public:
  CChannelMixer() = default;
  ~CChannelMixer() override { Reset(); }

  HRESULT STDMETHODCALLTYPE Init(int format, uint32_t inMask, uint32_t outMask) override;
  int STDMETHODCALLTYPE Mix(const void* src, int frames, void* dst) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

  // The state of the format in force, for inspection.
  const ChannelMixState<MixInt16>& Int16State() const { return int16_; }
  const ChannelMixState<MixInt32>& Int32State() const { return int32_; }
  const ChannelMixState<MixFloat>& FloatState() const { return float_; }

 private:
  ChannelMixState<MixInt16> int16_;
  ChannelMixState<MixInt32> int32_;
  ChannelMixState<MixFloat> float_;
  int format_ = 0;
  uint32_t inMask_ = 0;
  uint32_t outMask_ = 0;
};
