#include "platform/sdl_audio.h"

#include <SDL.h>

#include <mutex>

namespace {

// SDL's audio subsystem start, stop, open and close are not thread-safe.
std::mutex& SdlAudioMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

bool AcquireSdlAudio() {
  std::lock_guard lock(SdlAudioMutex());
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void ReleaseSdlAudio() {
  std::lock_guard lock(SdlAudioMutex());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlPeriodFrames(int samplesPerSecond) {
  constexpr int kShortestMs = 10;
  constexpr int kLongestMs = 40;
  for (int ms = kShortestMs; ms <= kLongestMs; ++ms) {
    if ((static_cast<long long>(samplesPerSecond) * ms) % 1000 == 0) {
      return static_cast<int>(static_cast<long long>(samplesPerSecond) * ms / 1000);
    }
  }
  return samplesPerSecond / 100 > 0 ? samplesPerSecond / 100 : 1;
}

std::uint32_t OpenSdlPlayback(int channels, int samplesPerSecond, SdlAudioRender render, void* context) {
  SDL_AudioSpec wanted{};
  wanted.freq = samplesPerSecond;
  wanted.format = AUDIO_S16LSB;
  wanted.channels = static_cast<Uint8>(channels);
  wanted.samples = static_cast<Uint16>(SdlPeriodFrames(samplesPerSecond));
  wanted.callback = render;
  wanted.userdata = context;
  SDL_AudioSpec obtained{};
  std::lock_guard lock(SdlAudioMutex());
  // No changes allowed: SDL converts to whatever the hardware takes.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device != 0) SDL_PauseAudioDevice(device, 0);
  return device;
}

void CloseSdlPlayback(std::uint32_t device) {
  if (device == 0) return;
  std::lock_guard lock(SdlAudioMutex());
  SDL_CloseAudioDevice(device);
}
