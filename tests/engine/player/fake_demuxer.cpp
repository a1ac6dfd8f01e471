#include "fake_demuxer.h"

#include <condition_variable>
#include <cstring>
#include <new>

#include "engine/base/media_type.h"
#include "engine/base/x_unknown.h"
#include "platform/memory.h"

namespace {

std::mutex scriptLock;
std::condition_variable gateChanged;
DemuxerScript script;
bool openWaiting = false;
bool openReleased = false;
int opens = 0;
int reads = 0;
std::vector<LONGLONG> seeks;

class FakeDemuxer final : public XUnknownObject<IMorvaDemuxer> {
 public:
  explicit FakeDemuxer(const DemuxerScript& served) : script_(served) {}

  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override {
    return XUnknown::NonDelegatingQueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE Open(const WCHAR*) override {
    std::unique_lock guard(scriptLock);
    ++opens;
    if (script_.holdOpen && opens == 1) {
      openWaiting = true;
      gateChanged.notify_all();
      gateChanged.wait(guard, [] { return openReleased; });
      openWaiting = false;
      openReleased = false;
    }
    return script_.failOpen ? E_FAIL : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetInfo(VideoInfo* info) override {
    *info = script_.info;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMediaType(int stream, AM_MEDIA_TYPE* type) override {
    if (stream < 0 || stream >= static_cast<int>(script_.types.size())) return E_FAIL;
    const auto failure = script_.typeFailures.find(stream);
    if (failure != script_.typeFailures.end()) return failure->second;
    return MediaTypeCopy(type, &script_.types[static_cast<std::size_t>(stream)]);
  }
  int STDMETHODCALLTYPE GetStreamCount() override { return static_cast<int>(script_.types.size()); }
  HRESULT STDMETHODCALLTYPE ReadPacket(MediaPacket* packet) override {
    {
      std::lock_guard guard(scriptLock);
      ++reads;
    }
    if (failedReads_ < script_.failReads) {
      ++failedReads_;
      return E_FAIL;
    }
    if (next_ >= script_.packets.size()) {
      packet->stream = -1;
      return S_FALSE;
    }
    const ScriptedPacket& source = script_.packets[next_++];
    packet->stream = source.stream;
    packet->entry = source.entry;
    packet->start = source.start;
    packet->end = source.end;
    packet->last = source.last;
    packet->size = static_cast<int>(source.data.size());
    packet->data = static_cast<BYTE*>(_aligned_malloc(source.data.size() + 1, 32));
    if (packet->data == nullptr) return E_FAIL;
    if (!source.data.empty()) std::memcpy(packet->data, source.data.data(), source.data.size());
    return S_OK;
  }
  // Every stream restarts at its first packet at or after the position.
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG position, BOOL byFrame) override {
    {
      std::lock_guard guard(scriptLock);
      seeks.push_back(position);
    }
    if (script_.onSeek) script_.onSeek();
    next_ = 0;
    while (next_ < script_.packets.size()) {
      const ScriptedPacket& packet = script_.packets[next_];
      if (byFrame ? packet.entry >= position : packet.end > position) break;
      ++next_;
    }
    return S_OK;
  }
  LONGLONG STDMETHODCALLTYPE GetDuration(BOOL inFrames) override {
    return inFrames ? script_.info.frameCount : script_.info.duration;
  }

 private:
  DemuxerScript script_;
  std::size_t next_ = 0;
  int failedReads_ = 0;
};

}  // namespace

void SetDemuxerScript(const DemuxerScript& served) {
  std::lock_guard guard(scriptLock);
  script = served;
  opens = 0;
  reads = 0;
  seeks.clear();
}

void WaitForHeldOpen() {
  std::unique_lock guard(scriptLock);
  gateChanged.wait(guard, [] { return openWaiting; });
}

void ReleaseHeldOpen() {
  std::lock_guard guard(scriptLock);
  openReleased = true;
  gateChanged.notify_all();
}

int DemuxerOpens() {
  std::lock_guard guard(scriptLock);
  return opens;
}

int DemuxerReads() {
  std::lock_guard guard(scriptLock);
  return reads;
}

std::vector<LONGLONG> DemuxerSeeks() {
  std::lock_guard guard(scriptLock);
  return seeks;
}

IMorvaDemuxer* CreateMorvaDemuxerAvi(IMorvaVideoFileReader*, IMorvaSplitFileReader*) {
  std::lock_guard guard(scriptLock);
  return new (std::nothrow) FakeDemuxer(script);
}
