// morva-play: plays an AVI movie through libmorvavid.so with sound, in a
// window when a display is available and headless otherwise.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "frame_sink.h"
#include "host_options.h"
#include "library_loader.h"

namespace {

constexpr LONGLONG kSeekStep = 50000000;  // 5 s in 100-nanosecond units

// Paths cross the interface as UTF-16; this covers every UTF-8 path.
std::u16string ToUtf16(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

const char* StatusName(LONG status) {
  switch (status) {
    case MORVA_STATUS_ERROR:
      return "error";
    case MORVA_STATUS_CLOSED:
      return "closed";
    case MORVA_STATUS_OPENING:
      return "opening";
    case MORVA_STATUS_STOPPED:
      return "stopped";
    case MORVA_STATUS_PLAYING:
      return "playing";
    case MORVA_STATUS_PAUSED:
      return "paused";
    case MORVA_STATUS_ENDED:
      return "ended";
    default:
      return "?";
  }
}

class Host {
 public:
  Host(IMorvaVideo2* player, const HostOptions& options) : player_(player), options_(options) {}

  int Run() {
    const std::u16string path = ToUtf16(options_.movie);
    const HRESULT opened = player_->Open(reinterpret_cast<const WCHAR*>(path.c_str()), FALSE);
    if (FAILED(opened)) {
      std::fprintf(stderr, "morva-play: cannot open %s: 0x%08X %s\n", options_.movie.c_str(),
                   static_cast<unsigned>(opened), MorvaCodeName(opened));
      return 2;
    }
    player_->GetVideoInfo(&info_);
    picture_.width = info_.width;
    picture_.height = info_.height;
    picture_.pixels.assign(static_cast<std::size_t>(info_.width) * info_.height * 4, 0);
    windowed_ = !options_.headless && window_.Open(info_.width, info_.height, "morva-play " + options_.movie);
    std::printf("%s: %dx%d, %.3f fps, %lld frames, %.2f s, audio %u Hz x %u, %s\n", options_.movie.c_str(),
                info_.width, info_.height, info_.scale != 0 ? static_cast<double>(info_.rate) / info_.scale : 0.0,
                static_cast<long long>(info_.frameCount), info_.duration / 1e7, info_.audioSamplesPerSecond,
                info_.audioChannels, windowed_ ? "window" : "headless");
    player_->Play();
    const int result = Loop();
    std::printf("\n");
    player_->Close();
    return result;
  }

 private:
  int Loop() {
    auto lastProgress = std::chrono::steady_clock::now();
    for (;;) {
      if (windowed_ && !HandleEvents()) return 0;
      if (player_->IsNextFrame()) TakeFrame();
      LONG status = MORVA_STATUS_ERROR;
      player_->GetStatus(&status);
      const auto now = std::chrono::steady_clock::now();
      if (now - lastProgress > std::chrono::milliseconds(250) || status == MORVA_STATUS_ENDED) {
        std::printf("\rtime %8.2f s  frame %6lld  status %-8s", lastTime_ / 1e7, static_cast<long long>(lastFrame_),
                    StatusName(status));
        std::fflush(stdout);
        lastProgress = now;
      }
      if (status == MORVA_STATUS_ENDED) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void TakeFrame() {
    FrameRequest request{picture_.pixels.data(), 0, info_.width * 4, info_.width, info_.height,
                         MORVA_PIXFMT_RGB32, 0, 0};
    if (FAILED(player_->GetFrame(&request, TRUE))) return;
    lastTime_ = request.time;
    lastFrame_ = request.frameNumber;
    if (windowed_) window_.Show(picture_);
    if (!options_.dumpDirectory.empty() && framesTaken_ % options_.dumpEvery == 0) {
      char name[64];
      std::snprintf(name, sizeof name, "/frame-%06lld.ppm", static_cast<long long>(request.frameNumber));
      if (!WritePpm(options_.dumpDirectory + name, picture_)) {
        std::fprintf(stderr, "\nmorva-play: cannot write %s%s\n", options_.dumpDirectory.c_str(), name);
      }
    }
    ++framesTaken_;
  }

  // False when the host should quit.
  bool HandleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return false;
      if (event.type != SDL_KEYDOWN) continue;
      switch (event.key.keysym.sym) {
        case SDLK_q:
        case SDLK_ESCAPE:
          return false;
        case SDLK_SPACE:
          paused_ = !paused_;
          player_->Pause(paused_ ? TRUE : FALSE);
          break;
        case SDLK_LEFT:
          player_->Seek(lastTime_ - kSeekStep, MORVA_SEEK_TIME);
          break;
        case SDLK_RIGHT:
          player_->Seek(lastTime_ + kSeekStep, MORVA_SEEK_TIME);
          break;
        default:
          break;
      }
    }
    return true;
  }

  IMorvaVideo2* player_;
  const HostOptions& options_;
  VideoInfo info_{};
  HostPicture picture_;
  FrameWindow window_;
  bool windowed_ = false;
  bool paused_ = false;
  LONGLONG lastTime_ = 0;
  LONGLONG lastFrame_ = 0;
  long framesTaken_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  std::string error;
  if (!ParseHostOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "morva-play: %s\n%s", error.c_str(), kHostUsage);
    return 64;
  }
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) options.headless = true;
  std::error_code madeFolder;
  if (!options.dumpDirectory.empty() && !std::filesystem::is_directory(options.dumpDirectory) &&
      !std::filesystem::create_directories(options.dumpDirectory, madeFolder)) {
    std::fprintf(stderr, "morva-play: cannot make %s: %s\n", options.dumpDirectory.c_str(),
                 madeFolder.message().c_str());
    return 64;
  }
  MorvaLibrary library;
  IMorvaVideo2* player = library.Create(&error);
  if (player == nullptr) {
    std::fprintf(stderr, "morva-play: %s\n", error.c_str());
    return 3;
  }
  const int result = Host(player, options).Run();
  player->Release();
  return result;
}
