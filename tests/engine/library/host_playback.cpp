#include "host_playback.h"

#include <algorithm>
#include <climits>

#include "support/wait_for.h"

void HostPlaybackTest::Create(bool hostReader) {
  ASSERT_EQ(host_.Factory()(MORVA_VIDEO2_VERSION, &object_, hostReader ? &reader_ : nullptr, &sound_), S_OK);
}

HRESULT HostPlaybackTest::Open(const std::string& movie, BOOL async) {
  const std::u16string path = Wide(MoviePath(movie));
  return object_->Open(path.c_str(), async);
}

bool HostPlaybackTest::Serve(Played* played, std::size_t frames, std::size_t pcmBytes) {
  std::vector<BYTE> pixels(kMovieWidth * kMovieHeight * 4);
  while (played->frames.size() < frames && object_->IsNextFrame()) {
    FrameRequest request{pixels.data(), 0, kMovieWidth * 4, kMovieWidth, kMovieHeight, MORVA_PIXFMT_RGB32, -1, -1};
    if (object_->GetFrame(&request, FALSE) == S_OK) played->frames.push_back(request.frameNumber);
  }
  if (played->pcm.size() >= pcmBytes) return true;
  const std::vector<BYTE> more = sound_.Pull(441);
  played->pcm.insert(played->pcm.end(), more.begin(), more.end());
  return std::all_of(more.begin(), more.end(), [](BYTE b) { return b == 0; });
}

Played HostPlaybackTest::PlayFor(std::size_t frames, std::size_t pcmBytes) {
  Played played;
  EXPECT_EQ(object_->Play(), S_OK);
  sound_.SetClock(LLONG_MAX);
  EXPECT_TRUE(WaitFor([&] {
    // At the end the clock (far ahead here) may pass the sound before the
    // last of it was pulled; it is taken until only silence comes.
    const bool silent = Serve(&played, frames, pcmBytes);
    const bool ended = Status() == MORVA_STATUS_ENDED && !object_->IsNextFrame() && silent;
    return ended || (played.frames.size() >= frames && played.pcm.size() >= pcmBytes);
  }));
  while (!played.pcm.empty() && played.pcm.back() == 0) played.pcm.pop_back();
  if (played.pcm.size() > pcmBytes) played.pcm.resize(pcmBytes);
  return played;
}

bool HostPlaybackTest::PlayUntil(const std::function<bool()>& condition) {
  Played played;
  sound_.SetClock(LLONG_MAX);
  return WaitFor([&] {
    Serve(&played, SIZE_MAX, SIZE_MAX);
    return condition();
  });
}

std::vector<LONGLONG> FramesFromTo(LONGLONG first, LONGLONG last) {
  std::vector<LONGLONG> frames;
  for (LONGLONG n = first; n <= last; ++n) frames.push_back(n);
  return frames;
}
