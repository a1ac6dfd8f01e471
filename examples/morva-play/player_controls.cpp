#include "player_controls.h"

#include <algorithm>

morva::HRESULT PlayerControls::Play(HostClock::time_point now) {
  Anchor(0, now);
  return player_->Play();
}

void PlayerControls::TogglePause(HostClock::time_point now) {
  Anchor(Position(now), now);
  paused_ = !paused_;
  player_->Pause(paused_ ? 1 : 0);
}

void PlayerControls::SeekBy(std::int64_t delta, HostClock::time_point now) {
  const std::int64_t target = std::clamp<std::int64_t>(Position(now) + delta, 0, duration_);
  player_->Seek(target, MORVA_SEEK_TIME);
  Anchor(target, now);
}

void PlayerControls::ChangeVolume(int delta) {
  volume_ = std::clamp(volume_ + delta, 0, kFullVolume);
  muted_ = false;
  ApplyVolume();
}

void PlayerControls::ToggleMute() {
  muted_ = !muted_;
  ApplyVolume();
}

void PlayerControls::FrameShown(std::int64_t time, HostClock::time_point now) { Anchor(time, now); }

std::int64_t PlayerControls::Position(HostClock::time_point now) const {
  if (paused_) return anchorPosition_;
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - anchorTime_).count() / 100;
  return std::clamp<std::int64_t>(anchorPosition_ + elapsed, 0, duration_);
}

HostClock::time_point PlayerControls::PlayedOutBy(HostClock::time_point now) const {
  const auto left = std::chrono::microseconds((duration_ - Position(now)) / 10);
  return now + std::min<HostClock::duration>(left, kLongestPlayOut);
}

void PlayerControls::Anchor(std::int64_t position, HostClock::time_point now) {
  anchorPosition_ = position;
  anchorTime_ = now;
}

void PlayerControls::ApplyVolume() { player_->SetVolume(muted_ ? 0 : volume_); }
