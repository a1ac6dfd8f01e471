#include "fake_components.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>

#include "engine/base/module_startup.h"
#include "engine/base/module_startup_test_hooks.h"
#include "engine/player/decproc.h"

namespace {

FakeComponentLog fakeLog;
std::mutex orderLock;
std::vector<std::string> decodeOrder;

void LogDecode(const std::string& entry) {
  std::lock_guard guard(orderLock);
  decodeOrder.push_back(entry);
}
CoreComponentTable fakeTable{};
std::atomic<int> fakeMpegPictureDelay{0};

std::mutex gateLock;
std::condition_variable gateChanged;
bool gateShut = false;
bool decodeAtGate = false;

void PassGate() {
  std::unique_lock lock(gateLock);
  decodeAtGate = true;
  gateChanged.notify_all();
  gateChanged.wait(lock, [] { return !gateShut; });
  decodeAtGate = false;
}

template <class Interface>
class FakeComponent : public XUnknownObject<Interface> {
 public:
  FakeComponent() { ++fakeLog.created; }
  ~FakeComponent() override { ++fakeLog.released; }
  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override {
    return XUnknown::NonDelegatingQueryInterface(iid, out);
  }
};

template <class Interface, bool kIsMpeg>
class FakeVideoDecoder final : public FakeComponent<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE Init(const FrameSize* size) override {
    fakeLog.lastSize = *size;
    size_ = *size;
    ready_ = true;
    const int pitch = (size_.width + 15) & ~15;
    const int chroma = (size_.height + 1) / 2;
    picture_.assign(static_cast<std::size_t>(pitch * size_.height + pitch * chroma), 0);
    return S_OK;
  }
  // With a picture delay of d (MPEG only), as libavcodec's MPEG-1 decoder
  // for d = 1: each packet's picture comes out with the packet d later, the
  // last d ones with calls without data (logged "V-").
  HRESULT STDMETHODCALLTYPE Decode(const BYTE* data, int size, VideoFrameDesc* frame) override {
    if (PictureDelay() == 0) return DecodeNow(data, size, frame);
    if (data == nullptr) LogDecode("V-");
    if (data != nullptr && size > 0) held_.emplace_back(data, data + size);
    const bool holds = data != nullptr && static_cast<int>(held_.size()) <= PictureDelay();
    if (held_.empty() || holds) return ready_ ? S_FALSE : E_FAIL;
    const std::vector<BYTE> shown = std::move(held_.front());
    held_.pop_front();
    return DecodeNow(shown.data(), static_cast<int>(shown.size()), frame);
  }
  HRESULT DecodeNow(const BYTE* data, int size, VideoFrameDesc* frame) {
    ++fakeLog.decodeCalls;
    fakeLog.decodedLengths.push_back(size);
    if (!ready_ || data == nullptr || size <= 0) return E_FAIL;
    LogDecode("V" + std::to_string(data[0]));
    if (data[0] == kGatedPacketByte) PassGate();
    if (data[0] == 0) return kIsMpeg ? S_FALSE : S_OK;
    const int pitch = (size_.width + 15) & ~15;
    const int chroma = (size_.height + 1) / 2;
    BYTE* y = picture_.data();
    BYTE* v = y + pitch * size_.height;
    BYTE* u = v + (pitch / 2) * chroma;
    std::memset(y, data[0], static_cast<std::size_t>(pitch * size_.height));
    std::memset(v, data[0] + 1, static_cast<std::size_t>((pitch / 2) * chroma));
    std::memset(u, data[0] + 2, static_cast<std::size_t>((pitch / 2) * chroma));
    // The MPEG decoder names V as plane 1 in YV12; VP8 always lists Y, V, U.
    const int format = frame->format;
    *frame = VideoFrameDesc{};
    frame->format = kIsMpeg ? format : CORE_PIXFMT_YUV420P;
    BYTE* planes[3] = {y, v, u};
    for (int i = 0; i < 3; ++i) {
      frame->plane[i] = planes[i];
      frame->pitch[i] = i == 0 ? pitch : pitch / 2;
      frame->width[i] = i == 0 ? size_.width : (size_.width + 1) / 2;
      frame->height[i] = i == 0 ? size_.height : chroma;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    ++fakeLog.resets;
    ready_ = false;
    held_.clear();
    return S_OK;
  }
  // The MPEG interface's (VP8's has none).
  int STDMETHODCALLTYPE PictureDelay() { return kIsMpeg ? fakeMpegPictureDelay.load() : 0; }
  HRESULT STDMETHODCALLTYPE Flush() {
    LogDecode("F");
    held_.clear();
    return ready_ ? S_OK : E_FAIL;
  }

 private:
  std::deque<std::vector<BYTE>> held_;
  FrameSize size_{};
  bool ready_ = false;
  std::vector<BYTE> picture_;
};

class FakeAudioDecoder final : public FakeComponent<IAudioDecoder_MPEGA> {
 public:
  HRESULT STDMETHODCALLTYPE Init(const AudioStreamInfo* info) override {
    fakeLog.lastAudio = *info;
    ready_ = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Decode(const BYTE* data, int length, BYTE* out, int* outBytes) override {
    ++fakeLog.decodeCalls;
    fakeLog.decodedLengths.push_back(length);
    if (!ready_) return E_FAIL;
    if (data != nullptr) LogDecode("A" + std::to_string(length));
    for (int i = 0; data != nullptr && i < length; ++i) held_.push_back(data[i]);
    const int capacity = *outBytes;
    *outBytes = 0;
    if (held_.empty() || capacity < kFakeAudioFrameBytes) return S_FALSE;
    std::memset(out, held_.front(), kFakeAudioFrameBytes);
    held_.pop_front();
    *outBytes = kFakeAudioFrameBytes;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    ++fakeLog.resets;
    ready_ = false;
    held_.clear();
    return S_OK;
  }

 private:
  bool ready_ = false;
  std::deque<BYTE> held_;
};


class FakeColorConverter final : public FakeComponent<IColorConverter> {
 public:
  HRESULT STDMETHODCALLTYPE Init(int, int width, int height, int dstFormat) override {
    width_ = width;
    height_ = height < 0 ? -height : height;
    dstFormat_ = dstFormat;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Convert(BYTE** srcPlanes, int* srcPitches, BYTE** dstPlanes, int* dstPitches) override {
    const bool written =
        dstFormat_ == CORE_PIXFMT_RGB32 || dstFormat_ == CORE_PIXFMT_RGB565 || dstFormat_ == CORE_PIXFMT_RGB555;
    if (!written) return S_OK;
    for (int row = 0; row < height_; ++row) {
      for (int column = 0; column < width_; ++column) {
        const BYTE y = srcPlanes[0][row * srcPitches[0] + column];
        // As the real converter, each row reads the chroma row it lies in,
        // (height + 1) / 2 of them.
        const int chromaRow = row / 2;
        const BYTE u = srcPlanes[1][chromaRow * srcPitches[1] + column / 2];
        const BYTE v = srcPlanes[2][chromaRow * srcPitches[2] + column / 2];
        // Pitches count pixels, as the real converter's do.
        const int pixel = row * dstPitches[0] + column;
        if (dstFormat_ == CORE_PIXFMT_RGB32) {
          const BYTE bytes[4] = {y, u, v, y};
          std::memcpy(dstPlanes[0] + pixel * 4, bytes, 4);
        } else {
          const uint16_t word = FakePackedPixel(dstFormat_ == CORE_PIXFMT_RGB565, y, u, v);
          std::memcpy(dstPlanes[0] + pixel * 2, &word, 2);
        }
      }
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }

 private:
  int width_ = 0;
  int height_ = 0;
  int dstFormat_ = 0;
};

}  // namespace

uint16_t FakePackedPixel(bool sixGreenBits, BYTE y, BYTE u, BYTE v) {
  if (sixGreenBits) return static_cast<uint16_t>((y >> 3) << 11 | (u >> 2) << 5 | v >> 3);
  return static_cast<uint16_t>((y >> 3) << 10 | (u >> 3) << 5 | v >> 3);
}

void ShutDecodeGate() {
  std::lock_guard lock(gateLock);
  gateShut = true;
}

void OpenDecodeGate() {
  std::lock_guard lock(gateLock);
  gateShut = false;
  gateChanged.notify_all();
}

bool DecodeHeldAtGate() {
  std::unique_lock lock(gateLock);
  return gateChanged.wait_for(lock, std::chrono::seconds(5), [] { return decodeAtGate; });
}

FakeComponentLog& FakeLog() { return fakeLog; }
void SetFakeMpegPictureDelay(int packets) { fakeMpegPictureDelay = packets; }

void ResetFakes() {
  OpenDecodeGate();
  fakeMpegPictureDelay = 0;
  fakeLog = FakeComponentLog{};
  std::lock_guard guard(orderLock);
  decodeOrder.clear();
}

std::vector<std::string> FakeDecodeOrder() {
  std::lock_guard guard(orderLock);
  return decodeOrder;
}

void InstallFakeTable() {
  fakeTable = CoreComponentTable{};
  fakeTable.CreateVideoDecoder_MPEG2 = [](DWORD version) -> void* {
    if (version != CORE_COMPONENT_VERSION) return nullptr;
    return static_cast<IVideoDecoder_MPEG2*>(new (std::nothrow) FakeVideoDecoder<IVideoDecoder_MPEG2, true>);
  };
  fakeTable.CreateVideoDecoder_VP80 = [](DWORD version) -> void* {
    if (version != CORE_COMPONENT_VERSION) return nullptr;
    return static_cast<IVideoDecoder_VP80*>(new (std::nothrow) FakeVideoDecoder<IVideoDecoder_VP80, false>);
  };
  fakeTable.CreateAudioDecoder_MPEGA = [](DWORD version) -> void* {
    if (version != CORE_COMPONENT_VERSION) return nullptr;
    return static_cast<IAudioDecoder_MPEGA*>(new (std::nothrow) FakeAudioDecoder);
  };
  fakeTable.CreateColorConverter = [](DWORD version) -> void* {
    if (version != CORE_COMPONENT_VERSION) return nullptr;
    return static_cast<IColorConverter*>(new (std::nothrow) FakeColorConverter);
  };
  SwapCoreComponentTableForTesting(&fakeTable);
}

void RemoveFakeTable() { SwapCoreComponentTableForTesting(nullptr); }
