// What morva-play's keys do to the library object, and the host's own
// reckoning of the movie position: the library shows the position only
// through the frames it hands out, and not at all for a movie without video.
#pragma once

#include <morvavid/morvavid.h>

#include <chrono>
#include <cstdint>

using HostClock = std::chrono::steady_clock;

class PlayerControls {
 public:
  static constexpr int kFullVolume = 255;  // where the library starts
  static constexpr int kVolumeStep = 16;
  static constexpr std::chrono::seconds kLongestPlayOut{2};

  PlayerControls(IMorvaVideo2* player, std::int64_t duration) : player_(player), duration_(duration) {}

  morva::HRESULT Play(HostClock::time_point now);
  void TogglePause(HostClock::time_point now);
  // Seeks `delta` (100-nanosecond units) from the position, within the movie.
  void SeekBy(std::int64_t delta, HostClock::time_point now);
  // Raises or lowers the volume within 0 to 255; also ends a mute.
  void ChangeVolume(int delta);
  void ToggleMute();
  // A frame that starts at `time` is on screen: the position is exact again.
  void FrameShown(std::int64_t time, HostClock::time_point now);

  // 0 to the duration, in 100-nanosecond units.
  std::int64_t Position(HostClock::time_point now) const;
  // When the library reports the end, the sound still plays out what it
  // holds: the time by which the position reaches the duration, but no more
  // than kLongestPlayOut after `now` should the reckoning be off.
  HostClock::time_point PlayedOutBy(HostClock::time_point now) const;
  std::int64_t duration() const { return duration_; }
  bool paused() const { return paused_; }
  bool muted() const { return muted_; }
  int volume() const { return volume_; }

 private:
  void Anchor(std::int64_t position, HostClock::time_point now);
  void ApplyVolume();

  IMorvaVideo2* player_;
  std::int64_t duration_;
  std::int64_t anchorPosition_ = 0;
  HostClock::time_point anchorTime_{};
  bool paused_ = false;
  bool muted_ = false;
  int volume_ = kFullVolume;
};
