#include "kit/media/packet_queue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

PacketQueue::~PacketQueue() { Clear(); }

AVBufferRef* PacketQueue::TakeBuffer(std::size_t bytes) {
  if (pool_ == nullptr || poolBytes_ < bytes) {
    av_buffer_pool_uninit(&pool_);
    poolBytes_ = 0;
    // Room to grow, so that slowly rising sizes seldom need a new pool,
    // within what libavutil allocates at all.
    const std::size_t pooled = std::max(bytes, std::min(bytes + bytes / 2, std::size_t{INT32_MAX}));
    pool_ = av_buffer_pool_init(pooled, nullptr);
    if (pool_ == nullptr) return nullptr;
    poolBytes_ = pooled;
  }
  return av_buffer_pool_get(pool_);
}

bool PacketQueue::Push(const BYTE* data, int size, int zeros) {
  if (count_ == kCapacity) return false;
  AvPacketPtr& packet = packets_[(head_ + count_) % kCapacity];
  if (!packet) packet.reset(av_packet_alloc());
  if (!packet) return false;
  const std::size_t used = static_cast<std::size_t>(size) + static_cast<std::size_t>(zeros);
  AVBufferRef* buffer = TakeBuffer(used + AV_INPUT_BUFFER_PADDING_SIZE);
  if (buffer == nullptr) return false;
  std::memcpy(buffer->data, data, static_cast<std::size_t>(size));
  // The stuffing and libavcodec's padding, which a pooled buffer does not
  // come with zeroed.
  std::memset(buffer->data + size, 0, used - static_cast<std::size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE);
  packet->buf = buffer;
  packet->data = buffer->data;
  packet->size = size + zeros;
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
  // Buffers libavcodec still holds free themselves when it lets go.
  av_buffer_pool_uninit(&pool_);
  poolBytes_ = 0;
}

void PacketQueue::PopFront() {
  av_packet_unref(packets_[head_].get());
  head_ = (head_ + 1) % kCapacity;
  --count_;
}
