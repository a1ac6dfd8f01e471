#include "host_title.h"

#include <cstdio>

std::string FormatTime(std::int64_t time) {
  const long long tenths = time / 1000000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

std::string WindowTitle(const std::string& movie, const PlayerControls& controls, HostClock::time_point now) {
  std::string title = movie + "  " + FormatTime(controls.Position(now)) + " / " + FormatTime(controls.duration());
  title += "  volume " + std::to_string((controls.volume() * 100 + PlayerControls::kFullVolume / 2) /
                                        PlayerControls::kFullVolume) + "%";
  if (controls.muted()) title += "  muted";
  if (controls.paused()) title += "  paused";
  return title;
}
