#include "window_events.h"

namespace {

bool HandleKey(SDL_Keycode key, PlayerControls& controls, FrameWindow& window, HostClock::time_point now) {
  switch (key) {
    case SDLK_q:
    case SDLK_ESCAPE:
      return false;
    case SDLK_SPACE:
      controls.TogglePause(now);
      break;
    case SDLK_LEFT:
      controls.SeekBy(-kSeekStep, now);
      break;
    case SDLK_RIGHT:
      controls.SeekBy(kSeekStep, now);
      break;
    case SDLK_9:
      controls.ChangeVolume(-PlayerControls::kVolumeStep);
      break;
    case SDLK_0:
      controls.ChangeVolume(PlayerControls::kVolumeStep);
      break;
    case SDLK_m:
      controls.ToggleMute();
      break;
    case SDLK_f:
      window.ToggleFullscreen();
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

bool HandleWindowEvent(const SDL_Event& event, PlayerControls& controls, FrameWindow& window,
                       HostClock::time_point now) {
  switch (event.type) {
    case SDL_QUIT:
      return false;
    case SDL_KEYDOWN:
      return HandleKey(event.key.keysym.sym, controls, window, now);
    case SDL_WINDOWEVENT:
      // Also while paused, when no new frame would draw it.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        window.Present();
      }
      return true;
    default:
      return true;
  }
}
