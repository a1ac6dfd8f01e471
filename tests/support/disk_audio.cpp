#include "support/disk_audio.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

DiskAudioCapture::DiskAudioCapture() : file_("", ".raw") {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  Redirect();
}

void DiskAudioCapture::Redirect() const { setenv("SDL_DISKAUDIOFILE", file_.path().c_str(), 1); }

std::vector<std::int16_t> DiskAudioCapture::Samples() const {
  std::ifstream in(file_.path(), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t at = 0; at < samples.size(); ++at) {
    samples[at] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * at]) |
                                            (static_cast<std::uint8_t>(bytes[2 * at + 1]) << 8));
  }
  return samples;
}

std::size_t LongestSilenceWithin(const std::vector<std::int16_t>& samples) {
  std::size_t longest = 0;
  std::size_t run = 0;
  bool sounded = false;
  for (const std::int16_t sample : samples) {
    if (sample == 0) {
      ++run;
      continue;
    }
    if (sounded) longest = std::max(longest, run);
    sounded = true;
    run = 0;
  }
  return longest;
}
