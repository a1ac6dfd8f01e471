// What the frames of our MPEG audio encoders share: their lengths, with the
// padding slot that makes frames average the bit rate exactly, the header
// they start with, and the stuffing that fills them to their length.
#pragma once

#include <cstddef>

#include "kit/media/bit_writer.h"

inline constexpr int kMpegAudioHeaderBits = 32;
inline constexpr int kMpegAudioCrcBits = 16;
// Rates below this are MPEG-2 (or MPEG-2.5) and take the lower bit rates.
inline constexpr int kLowestMpeg1Rate = 32000;

// Frames of a layer at a bit rate are a whole number of slots long, one slot
// more in those where the fraction left over adds up to a whole slot.
class MpegAudioFrameLengths {
 public:
  // `slotBytes` is 4 in layer I and 1 in layers II and III.
  void Reset(int samplesPerFrame, int slotBytes, int kilobits, int sampleRate);
  // The padding bit of the next frame.
  bool NextPadding();
  std::size_t Bytes(bool padding) const;
  std::size_t MaxBytes() const { return Bytes(true); }

 private:
  int slotBytes_ = 1;
  int wholeSlots_ = 0;
  int slotRest_ = 0;  // fraction of a slot a frame, in 1/sampleRate
  int sampleRate_ = 1;
  int restSum_ = 0;  // the fractions summed so far
};

struct MpegAudioHeaderFields {
  int layer;       // 1, 2 or 3
  int sampleRate;  // picks MPEG-1, MPEG-2 or MPEG-2.5
  int bitRateIndex;
  bool checksum;  // a CRC follows the header
  int mode;       // 0 stereo, 1 joint stereo, 3 single channel
  int modeExtension;
};

void WriteMpegAudioHeader(BitWriter& writer, const MpegAudioHeaderFields& fields, bool padding);

// Zero bits to the next byte, then zero bytes up to `frameBytes`; false when
// the frame overflowed its writer, which leaves no frame to use.
bool FinishMpegAudioFrame(BitWriter& writer, std::size_t frameBytes);
