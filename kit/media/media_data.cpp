#include "kit/media/media_data.h"

#include <algorithm>

void MediaData::SetBuffer(BYTE* buffer, std::size_t capacity, std::size_t dataSize) {
  buffer_ = buffer;
  capacity_ = buffer != nullptr ? capacity : 0;
  data_ = buffer;
  dataSize_ = std::min(dataSize, capacity_);
}

void MediaData::Release() { SetBuffer(nullptr, 0, 0); }

void MediaData::SetDataSize(std::size_t bytes) {
  const std::size_t room = capacity_ - static_cast<std::size_t>(data_ - buffer_);
  dataSize_ = std::min(bytes, room);
}

void MediaData::MoveDataPointer(std::size_t bytes) {
  bytes = std::min(bytes, dataSize_);
  data_ += bytes;
  dataSize_ -= bytes;
}
