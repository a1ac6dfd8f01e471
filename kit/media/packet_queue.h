// Coded pictures handed to a decoder that libavcodec has not taken yet: it
// refuses new input (EAGAIN) while a picture it decoded waits to be
// received, and a decoder that hands out one picture per call falls behind
// by one picture per call for every picture beyond the first that a packet
// brings. The queue grows as needed, up to kMaxPictures pictures or
// kMaxBytes bytes of buffers; a push beyond that fails and changes nothing.
//
// The packets and their buffers are reused: buffers come from a pool of
// the largest size asked for so far, so that a steady stream allocates
// nothing per picture.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "kit/media/av_handles.h"
#include "platform/win_types.h"

class PacketQueue {
 public:
  static constexpr std::size_t kMaxPictures = 1024;
  // Counted as the pooled buffers hold the pictures, padding included.
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

  PacketQueue() = default;
  ~PacketQueue();
  PacketQueue(const PacketQueue&) = delete;
  PacketQueue& operator=(const PacketQueue&) = delete;

  // Queues an owned copy of the bytes followed by `zeros` zero bytes; false,
  // with nothing queued, when the queue is at its bound or out of memory.
  bool Push(const BYTE* data, std::size_t size, std::size_t zeros);
  // Takes back the `count` packets queued last (a batch that could not be
  // queued whole).
  void DropNewest(std::size_t count);
  // Sends queued packets, oldest first, until libavcodec wants a picture
  // taken first. A packet it refuses outright is dropped; false then.
  bool SendTo(AVCodecContext* context);
  bool Empty() const { return packets_.empty(); }
  std::size_t Size() const { return packets_.size(); }
  // Drops every queued packet and lets go of the pooled buffers.
  void Clear();

 private:
  void Recycle(AvPacketPtr packet);

  std::deque<AvPacketPtr> packets_;
  std::vector<AvPacketPtr> spare_;
  std::size_t queuedBytes_ = 0;
  GrowingBufferPool pool_{false, true};
};
