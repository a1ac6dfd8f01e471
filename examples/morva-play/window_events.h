// How morva-play's window answers input: space pauses, left and right seek
// 5 s, 9 and 0 lower and raise the volume, m mutes, f toggles fullscreen,
// q or Escape quits; a resized or uncovered window is drawn again.
#pragma once

#include <SDL.h>

#include "frame_window.h"
#include "player_controls.h"

inline constexpr std::int64_t kSeekStep = 50000000;  // 5 s in 100-nanosecond units

// Applies one event; false when the host should quit.
bool HandleWindowEvent(const SDL_Event& event, PlayerControls& controls, FrameWindow& window,
                       HostClock::time_point now);
