// What the engine adds to decoding: movies demultiplexed, decoded and
// converted to RGB32 through the player as fast as the clock allows (a host
// sound output whose clock is always ahead and which pulls the PCM as fast
// as it comes), next to a single-threaded libavformat + libavcodec +
// libswscale player doing the same work in the same run, and next to plain
// libavcodec decoding of the same packets. Also the time from a Seek call
// to the first picture after it, for MPEG-1 and VP8.
//
// Counters: "frames/s" (wall clock), "cpu_us/frame" (process CPU time of
// every thread per delivered frame), and for the seeks "call_ms" (the Seek
// call itself) and "picture_ms" (Seek call to the picture converted).
#include <benchmark/benchmark.h>
#include <time.h>

extern "C" {
#include <libavcodec/avcodec.h>
#ifdef MORVA_BENCH_AVFORMAT
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
#endif
}

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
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
#include "tests/core/codec/codec_fixtures.h"

namespace {

struct Movie {
  int width;
  int height;
  bool audio;
  bool vp8;
  int seconds;
  // Film-grain noise makes pictures cost what real ones do to decode;
  // without it the engine's own costs weigh more.
  bool grain = true;
};

constexpr Movie kThroughputMovies[] = {
    {640, 480, true, false, 8},          {640, 480, false, false, 8},         {1920, 1080, true, false, 4},
    {1920, 1080, false, false, 4},       {640, 480, true, false, 8, false},   {1920, 1080, true, false, 4, false}};
constexpr Movie kSeekMovies[] = {{640, 480, true, false, 30}, {640, 480, true, true, 30}};

// Made once per run with the ffmpeg program from moving colour bars:
// MPEG-1 with a picture group of 12 and two B pictures, or VP8 with a key
// frame every 2 s; MP2 audio.
const std::string& MoviePath(const Movie& movie) {
  static std::map<std::string, std::string> made;  // by name
  const std::string size = std::to_string(movie.width) + "x" + std::to_string(movie.height);
  const std::string duration = std::to_string(movie.seconds);
  const std::string name = size + "-" + duration + "s" + (movie.vp8 ? "-vp8" : "-mpeg1") +
                           (movie.audio ? "-mp2" : "") + (movie.grain ? "" : "-plain");
  const auto [entry, fresh] = made.try_emplace(
      name, (std::filesystem::temp_directory_path() / ("morva-player-bench-" + name + ".avi")).string());
  if (!fresh) return entry->second;
  std::string arguments = "-f lavfi -i testsrc2=size=" + size + ":rate=25:duration=" + duration +
                          (movie.grain ? ",noise=alls=10:allf=t" : "");
  if (movie.audio) arguments += " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + duration;
  arguments += movie.vp8 ? " -c:v libvpx -deadline realtime -cpu-used 8 -b:v 2M -g 50"
                         : " -c:v mpeg1video -vtag MPG1 -q:v 4 -g 12 -bf 2";
  if (movie.audio) arguments += " -c:a mp2 -b:a 192k -ac 2";
  if (!RunFfmpeg(arguments + " " + entry->second)) std::abort();
  return entry->second;
}

double ProcessCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SetThroughputCounters(benchmark::State& state, long long frames, double cpuSeconds) {
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["cpu_us/frame"] = frames > 0 ? cpuSeconds * 1e6 / static_cast<double>(frames) : 0.0;
}

// Always ahead: every frame is due as soon as it is decoded. While started
// it pulls PCM on its own thread far faster than real time.
class RunAheadSound final : public IMorvaVideoSound {
 public:
  ~RunAheadSound() { Close(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Open(int channels, int, IMorvaVideoSoundCB* callback) override {
    Close();
    callback_ = callback;
    buffer_.assign(static_cast<std::size_t>(kPullFrames) * static_cast<std::size_t>(channels > 0 ? channels : 1) * 2, 0);
    quit_ = false;
    if (callback_ != nullptr) puller_ = std::thread([this] { Pull(); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      running_ = false;
    }
    if (puller_.joinable()) puller_.join();
    callback_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Start() override { return SetRunning(true); }
  HRESULT STDMETHODCALLTYPE Stop() override { return SetRunning(false); }
  HRESULT STDMETHODCALLTYPE Pause(BOOL pause) override { return SetRunning(!pause); }
  HRESULT STDMETHODCALLTYPE GetTime(LONGLONG* time) override {
    *time = LONGLONG{1} << 60;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetVolume(int) override { return S_OK; }

 private:
  static constexpr int kPullFrames = 8192;

  // Stop and Close return only once no FillAudio call is running.
  HRESULT SetRunning(bool running) {
    std::lock_guard lock(mutex_);
    running_ = running;
    return S_OK;
  }

  // A pull every half millisecond is hundreds of times real time, and once
  // the audio has ended (silence for every pull) costs next to nothing.
  void Pull() {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (quit_) return;
        if (running_) callback_->FillAudio(buffer_.data(), kPullFrames);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  std::mutex mutex_;
  bool running_ = false;
  bool quit_ = false;
  IMorvaVideoSoundCB* callback_ = nullptr;
  std::vector<BYTE> buffer_;
  std::thread puller_;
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

// The library object over the run-ahead sound, with a host picture of the
// movie's size.
struct PlayerHost {
  explicit PlayerHost(const Movie& movie)
      : pixels(static_cast<std::size_t>(movie.width) * static_cast<std::size_t>(movie.height) * 4),
        request{pixels.data(), 0, movie.width * 4, movie.width, movie.height, MORVA_PIXFMT_RGB32, 0, 0} {
    LoadModule();
    if (CreateMorvavidMain(MORVA_VIDEO2_VERSION, &player, nullptr, &sound) != S_OK) std::abort();
  }
  ~PlayerHost() { player->Release(); }

  void Open(const Movie& movie) {
    const std::u16string path = Utf8ToWide(MoviePath(movie));
    if (player->Open(path.c_str(), FALSE) != S_OK || player->Play() != S_OK) std::abort();
  }

  RunAheadSound sound;
  IMorvaVideo2* player = nullptr;
  std::vector<BYTE> pixels;
  FrameRequest request;
};

void BM_Player(benchmark::State& state) {
  const Movie& movie = kThroughputMovies[state.range(0)];
  MoviePath(movie);
  PlayerHost host(movie);
  long long frames = 0;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    host.Open(movie);
    for (;;) {
      if (host.player->IsNextFrame()) {
        host.player->GetFrame(&host.request, FALSE);
        ++frames;
      } else if (Status(host.player) == MORVA_STATUS_ENDED) {
        break;
      } else {
        // A host with nothing to show waits rather than spins, so that the
        // CPU time is the player's.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    }
    host.player->Close();
  }
  SetThroughputCounters(state, frames, ProcessCpuSeconds() - cpuBefore);
}

void MovieArguments(benchmark::internal::Benchmark* bench) {
  bench->ArgName("movie");
  for (int i = 0; i < static_cast<int>(std::size(kThroughputMovies)); ++i) bench->Arg(i);
}
BENCHMARK(BM_Player)->Apply(MovieArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first picture after each seek; the next seek is sent while the
// worker decodes the pictures behind it. Positions walk the movie in steps
// that land between key frames.
void BM_PlayerSeekToPicture(benchmark::State& state) {
  const Movie& movie = kSeekMovies[state.range(0)];
  MoviePath(movie);
  PlayerHost host(movie);
  host.Open(movie);
  const LONGLONG span = static_cast<LONGLONG>(movie.seconds - 2) * 10000000;
  LONGLONG position = 0;
  double callSeconds = 0;
  for (auto _ : state) {
    position = (position + 73000000) % span;
    const auto start = std::chrono::steady_clock::now();
    host.player->Seek(position, MORVA_SEEK_TIME);
    const auto called = std::chrono::steady_clock::now();
    while (!host.player->IsNextFrame()) std::this_thread::yield();
    if (host.player->GetFrame(&host.request, FALSE) != S_OK) std::abort();
    const auto pictured = std::chrono::steady_clock::now();
    callSeconds += std::chrono::duration<double>(called - start).count();
    state.SetIterationTime(std::chrono::duration<double>(pictured - start).count());
  }
  host.player->Close();
  state.counters["call_ms"] = callSeconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlayerSeekToPicture)->ArgName("vp8")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

std::vector<std::vector<uint8_t>> VideoPackets(const Movie& movie) {
  IMorvaVideoFileReader* reader = new CMorvaVideoFileReader;
  reader->AddRef();
  IMorvaDemuxer* demuxer = CreateMorvaDemuxerAvi(reader);
  demuxer->AddRef();
  const std::u16string path = Utf8ToWide(MoviePath(movie));
  if (demuxer->Open(path.c_str()) != S_OK) std::abort();
  demuxer->Seek(0, FALSE);
  std::vector<std::vector<uint8_t>> packets;
  for (;;) {
    MediaPacket packet{};
    if (demuxer->ReadPacket(&packet) != S_OK) break;
    if (packet.stream == 0) packets.emplace_back(packet.data, packet.data + packet.size);
    _aligned_free(packet.data);
  }
  demuxer->Release();
  reader->Release();
  return packets;
}

// Decoding alone: the packets of the video stream, already in memory.
void BM_PlainLibavcodec(benchmark::State& state) {
  const Movie& movie = kThroughputMovies[state.range(0)];
  const std::vector<std::vector<uint8_t>> packets = VideoPackets(movie);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  long long frames = 0;
  const double cpuBefore = ProcessCpuSeconds();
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
  SetThroughputCounters(state, frames, ProcessCpuSeconds() - cpuBefore);
  av_frame_free(&frame);
  av_packet_free(&packet);
}
BENCHMARK(BM_PlainLibavcodec)->Apply(MovieArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef MORVA_BENCH_AVFORMAT

// The peer: one thread reads the file with libavformat, decodes every
// stream with libavcodec and converts each picture to BGRA with libswscale.
class PeerPlayer {
 public:
  explicit PeerPlayer(const Movie& movie)
      : pixels_(static_cast<std::size_t>(movie.width) * static_cast<std::size_t>(movie.height) * 4) {
    if (avformat_open_input(&format_, MoviePath(movie).c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format_, nullptr) < 0) {
      std::abort();
    }
    for (unsigned s = 0; s < format_->nb_streams && s < 2; ++s) {
      const AVCodecParameters* parameters = format_->streams[s]->codecpar;
      AVCodecContext* context = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
      if (context == nullptr || avcodec_parameters_to_context(context, parameters) < 0) std::abort();
      context->thread_count = 1;
      if (avcodec_open2(context, nullptr, nullptr) < 0) std::abort();
      if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) video_ = static_cast<int>(s);
      contexts_[s] = context;
    }
    if (video_ < 0) std::abort();
    const AVCodecParameters* video = format_->streams[video_]->codecpar;
    scaler_ = sws_getContext(video->width, video->height, AV_PIX_FMT_YUV420P, video->width, video->height,
                             AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr) std::abort();
  }
  ~PeerPlayer() {
    sws_freeContext(scaler_);
    for (AVCodecContext*& context : contexts_) avcodec_free_context(&context);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avformat_close_input(&format_);
  }

  // Every picture from the current position to the end; the count.
  long long PlayToEnd() {
    long long frames = 0;
    while (av_read_frame(format_, packet_) >= 0) {
      frames += DecodePacket(-1);
      av_packet_unref(packet_);
    }
    return frames;
  }

  // Back to the key frame at or before `time` (100 ns units), then decodes
  // until the first picture that ends after it and converts that one.
  void SeekToPicture(LONGLONG time) {
    const AVStream* stream = format_->streams[video_];
    const LONGLONG target = av_rescale_q(time, AVRational{1, 10000000}, stream->time_base);
    SeekBack(target);
    bool shown = false;
    while (!shown && av_read_frame(format_, packet_) >= 0) {
      shown = DecodePacket(target) > 0;
      av_packet_unref(packet_);
    }
  }

  void Rewind() { SeekBack(0); }

 private:
  // To the key frame at or before `target` (the video stream's time base),
  // with every decoder emptied.
  void SeekBack(int64_t target) {
    if (av_seek_frame(format_, video_, target, AVSEEK_FLAG_BACKWARD) < 0) std::abort();
    for (AVCodecContext* context : contexts_) {
      if (context != nullptr) avcodec_flush_buffers(context);
    }
  }

  // The pictures converted; with a target, only those ending after it.
  int DecodePacket(LONGLONG target) {
    const int s = packet_->stream_index;
    if (s < 0 || s >= 2 || contexts_[s] == nullptr) return 0;
    if (avcodec_send_packet(contexts_[s], packet_) < 0) return 0;
    int shown = 0;
    while (avcodec_receive_frame(contexts_[s], frame_) == 0) {
      if (s == video_ && (target < 0 || frame_->best_effort_timestamp + 1 > target)) {
        uint8_t* planes[1] = {pixels_.data()};
        const int pitches[1] = {frame_->width * 4};
        sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, pitches);
        ++shown;
      }
      av_frame_unref(frame_);
    }
    return shown;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* contexts_[2] = {};
  int video_ = -1;
  SwsContext* scaler_ = nullptr;
  AVPacket* packet_ = av_packet_alloc();
  AVFrame* frame_ = av_frame_alloc();
  std::vector<uint8_t> pixels_;
};

void BM_PeerPlayer(benchmark::State& state) {
  const Movie& movie = kThroughputMovies[state.range(0)];
  PeerPlayer peer(movie);
  long long frames = 0;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    peer.Rewind();
    frames += peer.PlayToEnd();
  }
  SetThroughputCounters(state, frames, ProcessCpuSeconds() - cpuBefore);
}
BENCHMARK(BM_PeerPlayer)->Apply(MovieArguments)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerSeekToPicture(benchmark::State& state) {
  const Movie& movie = kSeekMovies[state.range(0)];
  PeerPlayer peer(movie);
  const LONGLONG span = static_cast<LONGLONG>(movie.seconds - 2) * 10000000;
  LONGLONG position = 0;
  for (auto _ : state) {
    position = (position + 73000000) % span;
    peer.SeekToPicture(position);
  }
}
BENCHMARK(BM_PeerSeekToPicture)->ArgName("vp8")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

}  // namespace
