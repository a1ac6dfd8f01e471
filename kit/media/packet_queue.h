// Coded pictures handed to a decoder that libavcodec has not taken yet: it
// refuses new input (EAGAIN) while a picture it decoded waits to be
// received, so a packet split into two pictures leaves one here.
//
// The packets and their buffers are reused: buffers come from a pool of
// the largest size asked for so far, so that a steady stream allocates
// nothing per picture.
#pragma once

#include <array>
#include <cstddef>

#include "kit/media/av_handles.h"
#include "platform/win_types.h"

class PacketQueue {
 public:
  static constexpr std::size_t kCapacity = 8;

  PacketQueue() = default;
  ~PacketQueue();
  PacketQueue(const PacketQueue&) = delete;
  PacketQueue& operator=(const PacketQueue&) = delete;

  // Queues an owned copy of the bytes followed by `zeros` zero bytes; false
  // when full or out of memory.
  bool Push(const BYTE* data, int size, int zeros);
  // Sends queued packets, oldest first, until libavcodec wants a picture
  // taken first. A packet it refuses outright is dropped; false then.
  bool SendTo(AVCodecContext* context);
  bool Empty() const { return count_ == 0; }
  // Drops every queued packet and lets go of the pooled buffers.
  void Clear();

 private:
  void PopFront();
  // A pooled buffer of at least `bytes`, or null.
  AVBufferRef* TakeBuffer(std::size_t bytes);

  std::array<AvPacketPtr, kCapacity> packets_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  AVBufferPool* pool_ = nullptr;
  std::size_t poolBytes_ = 0;
};
