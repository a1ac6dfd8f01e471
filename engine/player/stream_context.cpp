#include "engine/player/stream_context.h"

#include "engine/base/com_references.h"
#include "engine/base/media_type.h"
#include "platform/memory.h"

namespace {

// The first 88 bytes of the input's video-info block, made YV12. A shorter
// block counts its missing bytes as 0.
HRESULT BuildVideoOutput(const AM_MEDIA_TYPE& input, AM_MEDIA_TYPE* output) {
  VIDEOINFOHEADER header{};
  ReadFormatBlock(input, &header);
  header.bmiHeader.biCompression = FOURCC_YV12;
  output->majortype = MEDIATYPE_Video;
  output->subtype = MEDIASUBTYPE_YV12;
  output->bFixedSizeSamples = FALSE;
  output->lSampleSize = 1;
  output->formattype = FORMAT_VideoInfo;
  return MediaTypeSetFormat(output, sizeof header, &header) ? S_OK : E_OUTOFMEMORY;
}

HRESULT BuildAudioOutput(const AM_MEDIA_TYPE& input, AM_MEDIA_TYPE* output) {
  WAVEFORMATEX source{};
  ReadFormatBlock(input, &source);
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = source.nChannels;
  pcm.nSamplesPerSec = source.nSamplesPerSec;
  pcm.wBitsPerSample = 16;
  pcm.nBlockAlign = static_cast<WORD>(source.nChannels * 2);
  pcm.nAvgBytesPerSec = pcm.nBlockAlign * pcm.nSamplesPerSec;
  pcm.cbSize = 0;
  output->majortype = MEDIATYPE_Audio;
  output->subtype = MEDIASUBTYPE_PCM;
  output->bFixedSizeSamples = FALSE;
  output->formattype = FORMAT_WaveFormatEx;
  return MediaTypeSetFormat(output, sizeof pcm, &pcm) ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

StreamContext::StreamContext() : mediaType(MediaTypeEmpty()) {
  InitializeCriticalSection(&lock);
}

StreamContext::~StreamContext() {
  SafeRelease(&decoder);
  FreeQueued();
  MediaTypeFree(&mediaType);
  DeleteCriticalSection(&lock);
}

HRESULT StreamContext::SetupDecoder() {
  if (decoder == nullptr) return E_FAIL;
  decoder->Reset();
  AM_MEDIA_TYPE output = MediaTypeEmpty();
  HRESULT result = E_FAIL;
  if (mediaType.majortype == MEDIATYPE_Video && mediaType.formattype == FORMAT_VideoInfo) {
    result = BuildVideoOutput(mediaType, &output);
  } else if (mediaType.majortype == MEDIATYPE_Audio && mediaType.formattype == FORMAT_WaveFormatEx) {
    result = BuildAudioOutput(mediaType, &output);
  }
  if (SUCCEEDED(result)) result = decoder->SetMediaTypes(&mediaType, &output);
  MediaTypeFree(&output);
  return result;
}

HRESULT StreamContext::PushFrame(DecodedFrame* frame) {
  XAutoLock guard(&lock);
  if (decoded.PushBack(frame)) {
    queuedEnd = frame->end;
    return S_OK;
  }
  FreeFrame(frame);
  return E_OUTOFMEMORY;
}

HRESULT StreamContext::PopFrame(DecodedFrame** slot) {
  XAutoLock guard(&lock);
  DecodedFrame* frame = decoded.PopFront();
  if (frame == nullptr) return E_FAIL;
  ended = frame->last != 0 ? TRUE : FALSE;
  if (*slot != frame) FreeFrame(*slot);
  *slot = frame;
  return S_OK;
}

int StreamContext::QueuedCount() {
  XAutoLock guard(&lock);
  return decoded.Size();
}

bool StreamContext::PeekStart(LONGLONG* start) {
  XAutoLock guard(&lock);
  if (decoded.Empty()) return false;
  *start = decoded.Head()->record->start;
  return true;
}

bool StreamContext::Ended() {
  XAutoLock guard(&lock);
  return ended != FALSE;
}

void StreamContext::Flush() {
  XAutoLock guard(&lock);
  FreeQueued();
  ended = FALSE;
  queuedEnd = 0;
}

void StreamContext::RestartDecoder() {
  if (decoder != nullptr) decoder->Flush();
  hasPreviousLabel = false;
  draining = false;
}

void StreamContext::EndIfDrained() {
  XAutoLock guard(&lock);
  if (decoded.Empty()) ended = TRUE;
}

void StreamContext::FreeBlock(BYTE* block, int size) {
  if (recyclesBlocks && size > 0) {
    blocks.Give(block, static_cast<std::size_t>(size));
  } else {
    _aligned_free(block);
  }
}

void StreamContext::FreeFrame(DecodedFrame* frame) {
  if (frame == nullptr) return;
  FreeBlock(frame->data, frame->size);
  delete frame;
}

void StreamContext::FreeQueued() {
  while (!decoded.Empty()) FreeFrame(decoded.PopFront());
}

void DeleteStreamContext(StreamContext* context) { delete context; }
