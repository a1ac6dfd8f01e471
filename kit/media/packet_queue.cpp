#include "kit/media/packet_queue.h"

#include <cstring>

bool PacketQueue::Push(const BYTE* data, int size, int zeros) {
  if (count_ == kCapacity) return false;
  AvPacketPtr packet(av_packet_alloc());
  if (!packet || av_new_packet(packet.get(), size + zeros) < 0) return false;
  std::memcpy(packet->data, data, static_cast<std::size_t>(size));
  std::memset(packet->data + size, 0, static_cast<std::size_t>(zeros));
  packets_[(head_ + count_) % kCapacity] = std::move(packet);
  ++count_;
  return true;
}

bool PacketQueue::SendTo(AVCodecContext* context) {
  bool refused = false;
  while (count_ != 0) {
    const int sent = avcodec_send_packet(context, packets_[head_].get());
    if (sent == AVERROR(EAGAIN)) break;
    refused = refused || sent < 0;
    PopFront();
  }
  return !refused;
}

void PacketQueue::Clear() {
  while (count_ != 0) PopFront();
}

void PacketQueue::PopFront() {
  packets_[head_].reset();
  head_ = (head_ + 1) % kCapacity;
  --count_;
}
