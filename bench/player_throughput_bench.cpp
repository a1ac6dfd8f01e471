// What the engine adds to decoding: a movie demultiplexed, decoded and
// converted to RGB32 through the player as fast as the clock allows (a host
// sound output whose clock is always ahead), next to plain libavcodec
// decoding of the same packets.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/avi/morva_demuxer.h"
#include "engine/avi/win32_file_reader.h"
#include "engine/base/module_startup.h"
#include "engine/morvavid_main.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/wide_string.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

const std::string& Movie() {
  static const std::string path = [] {
    const std::string file = "/tmp/morva-player-bench-640x480.avi";
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=640x480:rate=25:duration=8 "
        "-c:v mpeg1video -vtag MPG1 -q:v 4 -g 12 -bf 2 " + file;
    if (std::system(command.c_str()) != 0) std::abort();
    return file;
  }();
  return path;
}

// Always ahead: every frame is due as soon as it is decoded.
class RunAheadSound final : public IMorvaVideoSound {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Open(int, int, IMorvaVideoSoundCB*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Start() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Pause(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetTime(LONGLONG* time) override {
    *time = LONGLONG{1} << 60;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetVolume(int) override { return S_OK; }
};

void LoadModule() {
  static const bool attached =
      DllMain(ModuleOfAddress(reinterpret_cast<const void*>(&LoadModule)), DLL_PROCESS_ATTACH, nullptr) != FALSE;
  if (!attached || GetCoreComponentTable() == nullptr) std::abort();
}

LONG Status(IMorvaVideo2* player) {
  LONG status = 0;
  player->GetStatus(&status);
  return status;
}

void BM_PlayerToRgb32(benchmark::State& state) {
  LoadModule();
  RunAheadSound sound;
  IMorvaVideo2* player = nullptr;
  if (CreateMorvavidMain(MORVA_VIDEO2_VERSION, &player, nullptr, &sound) != S_OK) std::abort();
  const std::u16string path = Utf8ToWide(Movie());
  std::vector<BYTE> pixels(kWidth * kHeight * 4);
  FrameRequest request{pixels.data(), 0, kWidth * 4, kWidth, kHeight, MORVA_PIXFMT_RGB32, 0, 0};
  long long frames = 0;
  for (auto _ : state) {
    if (player->Open(path.c_str(), FALSE) != S_OK || player->Play() != S_OK) std::abort();
    for (;;) {
      if (player->IsNextFrame()) {
        player->GetFrame(&request, FALSE);
        ++frames;
      } else if (Status(player) == MORVA_STATUS_ENDED) {
        break;
      } else {
        std::this_thread::yield();
      }
    }
    player->Close();
  }
  state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  player->Release();
}
BENCHMARK(BM_PlayerToRgb32)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::vector<uint8_t>> VideoPackets() {
  IMorvaVideoFileReader* reader = new CMorvaVideoFileReader;
  reader->AddRef();
  IMorvaDemuxer* demuxer = CreateMorvaDemuxerAvi(reader);
  demuxer->AddRef();
  const std::u16string path = Utf8ToWide(Movie());
  if (demuxer->Open(path.c_str()) != S_OK) std::abort();
  demuxer->Seek(0, FALSE);
  std::vector<std::vector<uint8_t>> packets;
  for (;;) {
    MediaPacket packet{};
    if (demuxer->ReadPacket(&packet) != S_OK) break;
    packets.emplace_back(packet.data, packet.data + packet.size);
    _aligned_free(packet.data);
  }
  demuxer->Release();
  reader->Release();
  return packets;
}

void BM_PlainLibavcodec(benchmark::State& state) {
  const std::vector<std::vector<uint8_t>> packets = VideoPackets();
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  long long frames = 0;
  for (auto _ : state) {
    AVCodecContext* context = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO));
    context->thread_count = 1;
    if (avcodec_open2(context, nullptr, nullptr) < 0) std::abort();
    for (const auto& bytes : packets) {
      packet->data = const_cast<uint8_t*>(bytes.data());
      packet->size = static_cast<int>(bytes.size());
      avcodec_send_packet(context, packet);
      while (avcodec_receive_frame(context, frame) == 0) ++frames;
    }
    avcodec_send_packet(context, nullptr);
    while (avcodec_receive_frame(context, frame) == 0) ++frames;
    avcodec_free_context(&context);
  }
  state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  av_frame_free(&frame);
  av_packet_free(&packet);
}
BENCHMARK(BM_PlainLibavcodec)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
