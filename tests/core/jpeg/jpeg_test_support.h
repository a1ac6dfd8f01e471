// What the JPEG tests share: synthetic pictures, an output stream
// that collects bytes, independent decoders and picture comparison.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/jpeg/jpeg_coder.h"

struct DecodedPicture {
  int width = 0;
  int height = 0;
  int channels = 0;
  int maxValue = 255;
  std::vector<int> samples;  // row by row, channels interleaved
};

// Decodes with djpeg into PNM; `grayscale` keeps the Y component only.
std::optional<DecodedPicture> DecodeWithDjpeg(const std::vector<uint8_t>& jpeg, bool grayscale);
// Decodes with the ffmpeg program into `pixelFormat` (gray, gray16le, rgb24,
// rgb48le, ...) and reads the raw samples back.
std::optional<DecodedPicture> DecodeWithFfmpeg(const std::vector<uint8_t>& jpeg, const std::string& pixelFormat,
                                               int width, int height, int channels);

// A smooth pattern with some texture, different for each `seed`.
std::vector<uint8_t> TestPlane(int width, int height, int seed);

double Psnr(const std::vector<int>& a, const std::vector<int>& b, int maxValue);

// Collects what the coder writes; takes at most `limit` bytes per Write.
class VectorOutput : public CJpegOutputStream {
 public:
  int Seek(int) override { return 0; }
  int Close() override { return 0; }
  int Write(const void* data, int length, int* written) override;

  std::vector<uint8_t> bytes;
  int limit = 1 << 30;
  int writes = 0;
};

// Header and data of the coder as set up, into `output`.
int EncodeWithCoder(CJpegCoder& coder, VectorOutput& output);

// `count` bytes of a stream from `offset`; empty when they are not all there.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& stream, size_t offset, size_t count);

// Positions of marker `code` (the byte after an FF) in a stream.
std::vector<size_t> FindMarkers(const std::vector<uint8_t>& stream, uint8_t code);
