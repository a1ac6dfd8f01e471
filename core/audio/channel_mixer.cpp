#include "core/audio/channel_mixer.h"

#include "core/audio/audio_component_factories.h"

namespace {

bool ValidMask(uint32_t mask) { return mask != 0 && (mask & ~kMixAllowedMask) == 0; }

template <class Type>
void RunKernel(const ChannelMixState<Type>& state, const void* src, int frames, void* dst) {
  state.kernel(frames, static_cast<const typename Type::Sample*>(src), static_cast<typename Type::Sample*>(dst),
               state.packedWeights.data());
}

}  // namespace

HRESULT CChannelMixer::Init(int format, uint32_t inMask, uint32_t outMask) {
  Reset();
  if (!ValidMask(inMask) || !ValidMask(outMask)) return E_INVALIDARG;
  switch (format) {
    case CORE_SAMPLEFMT_S16: PackMixMatrixInt16(int16_, inMask, outMask); break;
    case CORE_SAMPLEFMT_S32: PackMixMatrixInt32(int32_, inMask, outMask); break;
    case CORE_SAMPLEFMT_FLOAT: PackMixMatrixFloat(float_, inMask, outMask); break;
    default: return E_INVALIDARG;
  }
  format_ = format;
  inMask_ = inMask;
  outMask_ = outMask;
  return S_OK;
}

int CChannelMixer::Mix(const void* src, int frames, void* dst) {
  if (format_ == 0) return 0;
  if (src == nullptr || dst == nullptr) return frames;  // nothing to read from or write to
  switch (format_) {
    case CORE_SAMPLEFMT_S16: RunKernel(int16_, src, frames, dst); break;
    case CORE_SAMPLEFMT_S32: RunKernel(int32_, src, frames, dst); break;
    default: RunKernel(float_, src, frames, dst); break;
  }
  return frames;
}

HRESULT CChannelMixer::Reset() {
  format_ = 0;
  inMask_ = 0;
  outMask_ = 0;
  return S_OK;
}

void* CreateChannelMixer(DWORD version) {
  return MakeCoreComponent<CChannelMixer, IChannelMixer>(version);
}
