// The texts morva-play shows: the window title and the headless progress line.
#pragma once

#include <cstdint>
#include <string>

#include "player_controls.h"

// "m:ss.d" for a time in 100-nanosecond units.
std::string FormatTime(std::int64_t time);

// "movie.avi  0:01.2 / 0:04.0  volume 100%", with "muted" or "paused" added.
std::string WindowTitle(const std::string& movie, const PlayerControls& controls, HostClock::time_point now);
