#include "kit/media/av_handles.h"

#include <algorithm>
#include <cstdint>

AVBufferRef* GrowingBufferPool::Get(std::size_t bytes) {
  if ((pool_ == nullptr || bufferBytes_ < bytes) && !Grow(bytes)) return nullptr;
  return av_buffer_pool_get(pool_);
}

bool GrowingBufferPool::Grow(std::size_t bytes) {
  constexpr std::size_t kLargest = INT32_MAX;
  if (bytes > kLargest) return false;
  Reset();
  const std::size_t pooled = headroom_ ? std::max(bytes, std::min(bytes + bytes / 2, kLargest)) : bytes;
  pool_ = av_buffer_pool_init(pooled, zeroed_ ? av_buffer_allocz : nullptr);
  if (pool_ == nullptr) return false;
  bufferBytes_ = pooled;
  return true;
}

void GrowingBufferPool::Reset() {
  av_buffer_pool_uninit(&pool_);
  bufferBytes_ = 0;
}

AvCodecContextPtr OpenAvDecoder(const AVCodec* codec, int threads, int errorRecognition) {
  if (codec == nullptr) return nullptr;
  AvCodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) return nullptr;
  context->thread_count = threads;
  context->log_level_offset = kAvQuietLogOffset;
  context->request_sample_fmt = AV_SAMPLE_FMT_S16;
  context->err_recognition = errorRecognition;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}
