#include "kit/media/mpeg_audio_frame.h"

#include "kit/media/mpeg_audio_header.h"

namespace {

constexpr int kLowestMpeg2Rate = 16000;

}  // namespace

void MpegAudioFrameLengths::Reset(int samplesPerFrame, int slotBytes, int kilobits, int sampleRate) {
  const int slotsTimesRate = samplesPerFrame / 8 / slotBytes * kilobits * 1000;
  slotBytes_ = slotBytes;
  wholeSlots_ = slotsTimesRate / sampleRate;
  slotRest_ = slotsTimesRate % sampleRate;
  sampleRate_ = sampleRate;
  restSum_ = 0;
}

bool MpegAudioFrameLengths::NextPadding() {
  restSum_ += slotRest_;
  if (restSum_ < sampleRate_) return false;
  restSum_ -= sampleRate_;
  return true;
}

std::size_t MpegAudioFrameLengths::Bytes(bool padding) const {
  return static_cast<std::size_t>((wholeSlots_ + (padding ? 1 : 0)) * slotBytes_);
}

void WriteMpegAudioHeader(BitWriter& writer, const MpegAudioHeaderFields& fields, bool padding) {
  const unsigned version = fields.sampleRate >= kLowestMpeg1Rate ? 3 : (fields.sampleRate >= kLowestMpeg2Rate ? 2 : 0);
  writer.Put(0x7FF, 11);
  writer.Put(version, 2);  // 0 is MPEG-2.5
  writer.Put(static_cast<unsigned>(4 - fields.layer), 2);
  writer.Put(fields.checksum ? 0 : 1, 1);  // 0: a CRC follows
  writer.Put(static_cast<unsigned>(fields.bitRateIndex), 4);
  writer.Put(static_cast<unsigned>(MpegAudioSampleRateIndex(fields.sampleRate)), 2);
  writer.Put(padding ? 1 : 0, 1);
  writer.Put(0, 1);  // private
  writer.Put(static_cast<unsigned>(fields.mode), 2);
  writer.Put(static_cast<unsigned>(fields.modeExtension), 2);
  writer.Put(0, 4);  // copyright, original, emphasis
}

bool FinishMpegAudioFrame(BitWriter& writer, std::size_t frameBytes) {
  writer.AlignWithZeros();
  for (std::size_t byte = writer.BytesWritten(); byte < frameBytes; ++byte) writer.Put(0, 8);
  return !writer.Overflowed();
}
