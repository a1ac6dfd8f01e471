#include "kit/media/packet_queue.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/try_grow.h"

PacketQueue::~PacketQueue() { Clear(); }

bool PacketQueue::Push(const BYTE* data, std::size_t size, std::size_t zeros) {
  if (packets_.size() >= kMaxPictures) return false;
  const std::size_t used = size + zeros;
  if (used > static_cast<std::size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) return false;
  AvPacketPtr packet;
  if (!spare_.empty()) {
    packet = std::move(spare_.back());
    spare_.pop_back();
  } else {
    packet.reset(av_packet_alloc());
  }
  if (!packet) return false;
  AVBufferRef* buffer = pool_.Get(used + AV_INPUT_BUFFER_PADDING_SIZE);
  if (buffer == nullptr || queuedBytes_ + buffer->size > kMaxBytes) {
    av_buffer_unref(&buffer);
    Recycle(std::move(packet));
    return false;
  }
  std::memcpy(buffer->data, data, size);
  // The stuffing and libavcodec's padding, which a pooled buffer does not
  // come with zeroed.
  std::memset(buffer->data + size, 0, zeros + AV_INPUT_BUFFER_PADDING_SIZE);
  packet->buf = buffer;
  packet->data = buffer->data;
  packet->size = static_cast<int>(used);
  queuedBytes_ += buffer->size;
  if (!TryGrow([&] { packets_.push_back(std::move(packet)); })) {
    Recycle(std::move(packet));
    return false;
  }
  return true;
}

void PacketQueue::DropNewest(std::size_t count) {
  for (; count != 0 && !packets_.empty(); --count) {
    AvPacketPtr packet = std::move(packets_.back());
    packets_.pop_back();
    Recycle(std::move(packet));
  }
}

bool PacketQueue::SendTo(AVCodecContext* context) {
  bool refused = false;
  while (!packets_.empty()) {
    const int sent = avcodec_send_packet(context, packets_.front().get());
    if (sent == AVERROR(EAGAIN)) break;
    refused = refused || sent < 0;
    AvPacketPtr packet = std::move(packets_.front());
    packets_.pop_front();
    Recycle(std::move(packet));
  }
  return !refused;
}

void PacketQueue::Clear() {
  DropNewest(packets_.size());
  spare_.clear();
  // Buffers libavcodec still holds free themselves when it lets go.
  pool_.Reset();
}

// A packet libavcodec took keeps no buffer of ours: send moved or copied
// its reference.
void PacketQueue::Recycle(AvPacketPtr packet) {
  if (packet->buf != nullptr) queuedBytes_ -= static_cast<std::size_t>(packet->buf->size);
  av_packet_unref(packet.get());
  // Without room among the spares the packet is freed instead.
  TryGrow([&] { spare_.push_back(std::move(packet)); });
}
