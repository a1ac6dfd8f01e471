// Descriptors of the data that passes into and out of the kit's codecs.
// A MediaData borrows a caller's buffer: the data is the part of it that
// has not been used yet, and a codec moves the data pointer past the bytes
// it takes.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

class MediaData {
 public:
  MediaData() = default;
  MediaData(const MediaData&) = delete;
  MediaData& operator=(const MediaData&) = delete;

  // Covers `capacity` bytes at `buffer`, of which the first `dataSize` are data.
  void SetBuffer(BYTE* buffer, std::size_t capacity, std::size_t dataSize);
  // Forgets the buffer.
  void Release();

  BYTE* BufferPointer() const { return buffer_; }
  std::size_t BufferSize() const { return capacity_; }
  BYTE* DataPointer() const { return data_; }
  std::size_t DataSize() const { return dataSize_; }

  // A producer records how many bytes it wrote at the data pointer.
  void SetDataSize(std::size_t bytes);
  // A consumer takes `bytes` from the front of the data.
  void MoveDataPointer(std::size_t bytes);

 private:
  BYTE* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  BYTE* data_ = nullptr;
  std::size_t dataSize_ = 0;
};

// PCM: interleaved samples of `channels` channels.
class AudioData : public MediaData {
 public:
  int channels = 0;
  int samplesPerSec = 0;
  int bitsPerSample = 0;
};
