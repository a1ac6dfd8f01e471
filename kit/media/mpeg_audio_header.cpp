#include "kit/media/mpeg_audio_header.h"

namespace {

constexpr int kHeaderBytes = 4;

// Bit rates in kbit/s by bit-rate index (1-14); index 0 is the free rate.
constexpr int kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG-2/2.5 layers II, III
};

constexpr int kSampleRates[3][3] = {
    {44100, 48000, 32000},  // MPEG-1
    {22050, 24000, 16000},  // MPEG-2
    {11025, 12000, 8000},   // MPEG-2.5
};

int BitRateRow(int layer, bool lowSampleRates) { return !lowSampleRates ? layer - 1 : (layer == 1 ? 3 : 4); }

}  // namespace

bool ParseMpegAudioHeader(const BYTE* bytes, MpegAudioHeader* header) {
  if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  const int versionBits = (bytes[1] >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
  const int layerBits = (bytes[1] >> 1) & 3;    // 1 layer III, 2 layer II, 3 layer I
  const int bitRateIndex = bytes[2] >> 4;
  const int sampleRateIndex = (bytes[2] >> 2) & 3;
  if (versionBits == 1 || layerBits == 0 || bitRateIndex == 0 || bitRateIndex == 15 || sampleRateIndex == 3) {
    return false;
  }
  const bool mpeg1 = versionBits == 3;
  const int layer = 4 - layerBits;
  const int padding = (bytes[2] >> 1) & 1;
  const int rateRow = mpeg1 ? 0 : (versionBits == 2 ? 1 : 2);
  const int bitRate = kBitRates[BitRateRow(layer, !mpeg1)][bitRateIndex] * 1000;
  const int sampleRate = kSampleRates[rateRow][sampleRateIndex];

  header->layer = layer;
  header->lowSampleRates = !mpeg1;
  header->sampleRate = sampleRate;
  header->channels = (bytes[3] >> 6) == 3 ? 1 : 2;
  if (layer == 1) {
    header->samplesPerFrame = 384;
    header->frameBytes = (12 * bitRate / sampleRate + padding) * 4;
  } else {
    header->samplesPerFrame = layer == 3 && !mpeg1 ? 576 : 1152;
    header->frameBytes = header->samplesPerFrame / 8 * bitRate / sampleRate + padding;
  }
  return true;
}

std::size_t FindMpegAudioHeader(const BYTE* data, std::size_t size, MpegAudioHeader* header) {
  for (std::size_t offset = 0; offset + kHeaderBytes <= size; ++offset) {
    if (ParseMpegAudioHeader(data + offset, header)) return offset;
  }
  return size;
}

int MpegAudioBitRateIndex(int layer, bool lowSampleRates, int kilobits) {
  const int* rates = kBitRates[BitRateRow(layer, lowSampleRates)];
  for (int index = 1; index < 15; ++index) {
    if (rates[index] == kilobits) return index;
  }
  return 0;
}

int MpegAudioSampleRateIndex(int sampleRate) {
  for (const auto& version : kSampleRates) {
    for (int index = 0; index < 3; ++index) {
      if (version[index] == sampleRate) return index;
    }
  }
  return -1;
}
