#include "kit/media/av_handles.h"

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
