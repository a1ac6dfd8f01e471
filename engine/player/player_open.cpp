// Opening a file: reader, demultiplexer, one stream context and decoder
// wrapper per stream, and the sound output whose clock drives playback.
#include <new>

#include "engine/avi/avi_fourcc.h"
#include "engine/base/com_references.h"
#include "engine/base/media_type.h"
#include "engine/player/audio_decproc.h"
#include "engine/player/builtin_parts.h"
#include "engine/player/morva_player.h"
#include "engine/player/video_decproc.h"

namespace {

struct WrapperChoice {
  IMorvaDecproc* wrapper;  // count 0, or null when the type is not served
  bool isVideo;
  bool isAudio;
};

template <class Wrapper>
IMorvaDecproc* NewVideoWrapper(BlockFreeList* blocks) {
  auto* wrapper = new (std::nothrow) Wrapper;
  if (wrapper != nullptr) wrapper->UseBlocks(blocks);
  return wrapper;
}

// A format block too short for the field read counts as not served. Video
// wrappers take their blocks from `blocks`.
WrapperChoice ChooseWrapper(const AM_MEDIA_TYPE& type, BlockFreeList* blocks) {
  if (type.majortype == MEDIATYPE_Video && type.formattype == FORMAT_VideoInfo) {
    VIDEOINFOHEADER header;
    if (!ReadFormatBlock(type, &header)) return {nullptr, true, false};
    const DWORD fourcc = header.bmiHeader.biCompression;
    IMorvaDecproc* wrapper = nullptr;
    if (IsMpegVideoFourcc(fourcc)) wrapper = NewVideoWrapper<CVideoDecproc_MPEG1>(blocks);
    if (fourcc == FOURCC_VP80) wrapper = NewVideoWrapper<CVideoDecproc_VP80>(blocks);
    return {wrapper, true, false};
  }
  if (type.majortype == MEDIATYPE_Audio && type.formattype == FORMAT_WaveFormatEx) {
    WORD tag;
    if (!ReadFormatBlock(type, &tag)) return {nullptr, false, true};
    IMorvaDecproc* wrapper = tag == WAVE_FORMAT_MPEG ? new (std::nothrow) CAudioDecproc_MPEGA : nullptr;
    return {wrapper, false, true};
  }
  return {nullptr, false, false};
}

}  // namespace

HRESULT CMorvaPlayer::FailOpen(HRESULT result) {
  OnClose();
  SetStatus(MORVA_STATUS_ERROR);
  return result;
}

HRESULT CMorvaPlayer::OnOpen(const OpenRequest* request) {
  OnClose();
  SetStatus(MORVA_STATUS_OPENING);
  if (request == nullptr) return FailOpen(E_FAIL);

  IMorvaVideoFileReader* reader = request->hostReader;
  IMorvaSplitFileReader* builtIn = nullptr;
  if (reader != nullptr) {
    reader->AddRef();
  } else {
    builtIn = CreateBuiltInFileReader();
    reader = builtIn;
    if (reader == nullptr) return FailOpen(E_OUTOFMEMORY);
  }
  demuxer_ = WithReference(CreateMorvaDemuxerAvi(reader, builtIn));
  const bool opened = demuxer_ != nullptr && SUCCEEDED(demuxer_->Open(request->path));
  reader->Release();
  if (demuxer_ == nullptr) return FailOpen(E_OUTOFMEMORY);
  if (!opened) return FailOpen(MORVA_E_OPEN_FAILED);

  VideoInfo info{};
  demuxer_->GetInfo(&info);
  int videoIndex = -1;
  int audioIndex = -1;
  const HRESULT streams = OpenStreams(&videoIndex, &audioIndex);
  if (FAILED(streams)) return FailOpen(streams);

  IMorvaVideoSound* sound = nullptr;
  const HRESULT soundResult = OpenSound(request->hostSound, info, &sound);
  if (FAILED(soundResult)) return FailOpen(soundResult);
  {
    XAutoLock guard(this);
    info_ = info;
    videoIndex_ = videoIndex;
    audioIndex_ = audioIndex;
    sound_ = sound;
  }
  // Cannot fail here: a seek by time to 0 only empties the queues and rewinds every stream.
  SeekTo(0, MORVA_SEEK_TIME);
  SetStatus(MORVA_STATUS_STOPPED);
  return S_OK;
}

// One context per stream the demultiplexer describes; every stream must
// have a wrapper. The array grows under the player lock; the indices are
// stored later, together with the information and the sound output.
HRESULT CMorvaPlayer::OpenStreams(int* videoIndex, int* audioIndex) {
  const int count = demuxer_->GetStreamCount();
  if (count <= 0) return S_OK;
  auto** contexts = new (std::nothrow) StreamContext*[static_cast<std::size_t>(count)];
  if (contexts == nullptr) return E_OUTOFMEMORY;
  {
    XAutoLock guard(this);
    contexts_ = contexts;
  }
  for (int n = 0; n < count; ++n) {
    AM_MEDIA_TYPE type = MediaTypeEmpty();
    const HRESULT described = demuxer_->GetMediaType(n, &type);
    if (described != S_OK) {
      MediaTypeFree(&type);
      continue;
    }
    auto* context = new (std::nothrow) StreamContext;
    if (context == nullptr) {
      MediaTypeFree(&type);
      return E_OUTOFMEMORY;
    }
    const HRESULT copied = MediaTypeAssign(&context->mediaType, &type);
    MediaTypeFree(&type);
    context->streamNumber = n;
    context->active = TRUE;
    const WrapperChoice choice = copied == S_OK ? ChooseWrapper(context->mediaType, &context->blocks) : WrapperChoice{};
    if (choice.wrapper == nullptr) {
      DeleteStreamContext(context);
      return FAILED(copied) ? copied : E_FAIL;
    }
    choice.wrapper->AddRef();
    context->decoder = choice.wrapper;
    context->recyclesBlocks = choice.isVideo;
    context->pendingLimit = choice.isVideo ? kVideoPendingLimit : kAudioPendingLimit;
    context->decodedLimit = choice.isVideo ? kVideoDecodedLimit : kAudioDecodedLimit;
    const HRESULT setup = context->SetupDecoder();
    if (FAILED(setup)) {
      DeleteStreamContext(context);
      return setup;
    }
    XAutoLock guard(this);
    if (choice.isVideo) *videoIndex = contextCount_;
    if (choice.isAudio) *audioIndex = contextCount_;
    contexts_[contextCount_++] = context;
  }
  return S_OK;
}

// The host's output, else DirectSound (the silent one without audio); the
// silent output also stands in for any output that fails to open.
HRESULT CMorvaPlayer::OpenSound(IMorvaVideoSound* hostSound, const VideoInfo& info, IMorvaVideoSound** opened) {
  const int channels = static_cast<int>(info.audioChannels);
  const int rate = static_cast<int>(info.audioSamplesPerSecond);
  IMorvaVideoSound* sound = WithReference(hostSound);
  if (sound == nullptr) sound = channels < 1 ? CreateSilentSoundOutput() : CreateDirectSoundOutput();
  IMorvaVideoSoundCB* callback = channels != 0 ? static_cast<IMorvaVideoSoundCB*>(this) : nullptr;
  if (sound != nullptr && SUCCEEDED(sound->Open(channels, rate, callback))) {
    *opened = sound;
    return S_OK;
  }
  SafeRelease(&sound);
  sound = CreateSilentSoundOutput();
  if (sound == nullptr) return E_OUTOFMEMORY;
  const HRESULT result = sound->Open(channels, rate, static_cast<IMorvaVideoSoundCB*>(this));
  if (FAILED(result)) {
    sound->Release();
    return result;
  }
  *opened = sound;
  return S_OK;
}
