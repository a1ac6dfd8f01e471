// SDL2 audio as the device under the DirectSound stand-in: a counted hold
// on the audio subsystem and playback devices for 16-bit PCM.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// SDL_AUDIODRIVER picks the backend when the first hold starts it.
bool AcquireSdlAudio();
void ReleaseSdlAudio();

// Runs on SDL's audio thread; must fill all `bytes`.
using SdlAudioRender = void (*)(void* context, BYTE* out, int bytes);

// Opens the default playback device for interleaved signed 16-bit PCM and
// starts it; 0 when no device takes the format. Needs a hold.
std::uint32_t OpenSdlPlayback(int channels, int samplesPerSecond, SdlAudioRender render, void* context);
// Returns once the audio thread has stopped calling `render`.
void CloseSdlPlayback(std::uint32_t device);

// Frames per device period: a whole number of milliseconds, so that
// backends that pace themselves by the millisecond keep real time.
int SdlPeriodFrames(int samplesPerSecond);
