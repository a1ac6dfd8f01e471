// The host's queries and frame delivery. Each runs on the calling thread
// and holds the player lock from start to end; inside it the video stream's
// lock and the sound output's lock are taken, in that order.
#include "engine/base/com_references.h"
#include "engine/base/module_startup.h"
#include "engine/base/saturating.h"
#include "engine/player/morva_player.h"
#include "engine/player/picture_block.h"
#include "platform/media_records.h"

namespace {

constexpr LONGLONG kLateFrameSlack = 1000000;  // 0.1 s

int ConverterCodeFor(LONG hostFormat) {
  switch (hostFormat) {
    case MORVA_PIXFMT_RGB32:
    case MORVA_PIXFMT_ARGB32:
      return CORE_PIXFMT_RGB32;
    case MORVA_PIXFMT_RGB565:
      return CORE_PIXFMT_RGB565;
    case MORVA_PIXFMT_RGB555:
      return CORE_PIXFMT_RGB555;
    default:
      return CORE_PIXFMT_NONE;
  }
}

LONG BytesPerPixelFor(LONG hostFormat) {
  switch (ConverterCodeFor(hostFormat)) {
    case CORE_PIXFMT_RGB32:
      return 4;
    case CORE_PIXFMT_RGB565:
    case CORE_PIXFMT_RGB555:
      return 2;
    default:
      return 1;
  }
}

// A host buffer the converter writes into must hold whole rows; a request
// that could not is refused before a frame is taken.
HRESULT CheckDestination(const FrameRequest& request) {
  if (ConverterCodeFor(request.pixelFormat) == CORE_PIXFMT_NONE) return S_OK;
  if (request.destination == nullptr) return E_POINTER;
  const LONGLONG rowBytes = static_cast<LONGLONG>(request.width) * BytesPerPixelFor(request.pixelFormat);
  const LONGLONG pitch = request.pitch;
  return (pitch < 0 ? -pitch : pitch) >= rowBytes ? S_OK : E_FAIL;
}

}  // namespace

StreamContext* CMorvaPlayer::VideoContext() const { return videoIndex_ >= 0 ? contexts_[videoIndex_] : nullptr; }

HRESULT CMorvaPlayer::GetStatus(LONG* status) {
  if (status == nullptr) return E_POINTER;
  XAutoLock guard(this);
  *status = ReportedStatus();
  return S_OK;
}

HRESULT CMorvaPlayer::GetVideoInfo(VideoInfo* info) {
  if (info == nullptr) return E_POINTER;
  XAutoLock guard(this);
  const LONG status = ReportedStatus();
  if (status == MORVA_STATUS_ERROR) return E_FAIL;
  if (status == MORVA_STATUS_CLOSED || status == MORVA_STATUS_OPENING) {
    *info = VideoInfo{};
    return MORVA_E_NOT_OPEN;
  }
  *info = info_;
  return S_OK;
}

BOOL CMorvaPlayer::IsNextFrame() {
  XAutoLock guard(this);
  if (status_ < MORVA_STATUS_PLAYING) return FALSE;
  StreamContext* video = VideoContext();
  LONGLONG start = 0;
  if (video == nullptr || sound_ == nullptr || !video->PeekStart(&start)) return FALSE;
  LONGLONG clock = 0;
  sound_->GetTime(&clock);
  return clock >= start ? TRUE : FALSE;
}

HRESULT CMorvaPlayer::SetVolume(int volume) {
  XAutoLock guard(this);
  if (sound_ == nullptr) return MORVA_E_NOT_OPEN;
  return sound_->SetVolume(volume);
}

// With skip late, blocks more than 0.1 s behind the clock are dropped while
// a later one is queued; the last queued block is always delivered.
HRESULT CMorvaPlayer::TakeFrameForRequest(BOOL skipLate, DecodedFrame** frame) {
  StreamContext* video = VideoContext();
  if (!skipLate) return video->PopFrame(frame);
  LONGLONG clock = 0;
  if (sound_ != nullptr) sound_->GetTime(&clock);
  if (FAILED(video->PopFrame(frame))) return E_FAIL;
  // The clock is the host's sound output's, any value at all.
  while (!video->QueueEmpty() && SaturatingDifference(clock, (*frame)->start) > kLateFrameSlack) {
    if (FAILED(video->PopFrame(frame))) break;
  }
  return S_OK;
}

HRESULT CMorvaPlayer::PrepareConverter(LONG hostFormat) {
  if (converter_ != nullptr && hostFormat == lastHostFormat_) return S_OK;
  SafeRelease(&converter_);
  const CoreComponentTable* table = GetCoreComponentTable();
  converter_ = WithReference(
      CreateCoreComponent<IColorConverter>(table != nullptr ? table->CreateColorConverter : nullptr));
  if (converter_ == nullptr) return E_FAIL;
  if (FAILED(converter_->Init(CORE_PIXFMT_YUV420P, info_.width, -info_.height, ConverterCodeFor(hostFormat)))) {
    return E_FAIL;
  }
  lastHostFormat_ = hostFormat;
  bytesPerPixel_ = BytesPerPixelFor(hostFormat);
  return S_OK;
}

HRESULT CMorvaPlayer::GetFrame(FrameRequest* request, BOOL skipLate) {
  if (request == nullptr) return E_POINTER;
  XAutoLock guard(this);
  StreamContext* video = VideoContext();
  if (video == nullptr || request->width != info_.width || request->height != info_.height) return E_FAIL;
  const HRESULT destination = CheckDestination(*request);
  if (FAILED(destination)) return destination;
  DecodedFrame* frame = nullptr;
  if (FAILED(TakeFrameForRequest(skipLate, &frame))) return E_FAIL;

  HRESULT result = PrepareConverter(request->pixelFormat);
  // The converter reads `width` samples of `height` luma rows and
  // (width + 1)/2 of (height + 1)/2 rows per chroma plane, all inside a
  // block of the wrappers' layout.
  PictureBlockPlanes planes;
  if (SUCCEEDED(result) && !FindPictureBlockPlanes(frame->data, frame->size, info_.width, info_.height, &planes)) {
    result = E_FAIL;
  }
  if (SUCCEEDED(result)) {
    request->time = SaturatingSum(seekBase_, frame->start);
    request->frameNumber = frame->entry;
    BYTE* sourcePlanes[3] = {planes.y, planes.u, planes.v};
    int sourcePitches[3] = {planes.lumaPitch, planes.chromaPitch, planes.chromaPitch};
    BYTE* destinationPlanes[1] = {request->destination};
    int destinationPitches[1] = {request->pitch / bytesPerPixel_};
    result = converter_->Convert(sourcePlanes, sourcePitches, destinationPlanes, destinationPitches);
  }
  video->FreeFrame(frame);
  return result;
}
