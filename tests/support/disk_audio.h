// Sends the SDL2 audio that is opened next to a file, so that a test can
// read back what the device received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/temp_file.h"

class DiskAudioCapture {
 public:
  // Selects SDL's disk driver and aims it at this capture's file.
  DiskAudioCapture();

  // Aims devices opened from now on at this capture's file again.
  void Redirect() const;

  // Everything written so far, as signed 16-bit samples.
  std::vector<std::int16_t> Samples() const;

 private:
  TempFile file_;
};

// The longest run of silent samples between the first and the last sound.
std::size_t LongestSilenceWithin(const std::vector<std::int16_t>& samples);
