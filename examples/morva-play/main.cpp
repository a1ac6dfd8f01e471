// morva-play: plays an AVI movie through libmorvavid.so with sound, in a
// window when a display is available and headless otherwise.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "../common/utf16_path.h"
#include "frame_window.h"
#include "host_options.h"
#include "host_title.h"
#include "library_loader.h"
#include "player_controls.h"
#include "ppm_file.h"
#include "window_events.h"

namespace {

const char* StatusName(std::int32_t status) {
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

// Whether a window may be tried at all; without a display server SDL would
// fall back to a driver that shows nothing.
bool DisplayNamed() { return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr; }

class Host {
 public:
  Host(IMorvaVideo2* player, const HostOptions& options) : player_(player), options_(options) {}

  int Run() {
    const std::u16string path = ToUtf16(options_.movie);
    const morva::HRESULT opened = player_->Open(path.c_str(), 0);
    if (morva::FAILED(opened)) {
      std::fprintf(stderr, "morva-play: cannot open %s: 0x%08X %s\n", options_.movie.c_str(),
                   static_cast<unsigned>(opened), MorvaCodeName(opened));
      return 2;
    }
    player_->GetVideoInfo(&info_);
    controls_ = PlayerControls(player_, info_.duration);
    picture_.width = info_.width;
    picture_.height = info_.height;
    picture_.pixels.assign(static_cast<std::size_t>(info_.width) * info_.height * 4, 0);
    name_ = std::filesystem::path(options_.movie).filename().string();
    windowed_ = !options_.headless && DisplayNamed() && window_.Open(info_.width, info_.height, name_);
    std::printf("%s: %dx%d, %.3f fps, %lld frames, %.2f s, audio %u Hz x %u, %s\n", options_.movie.c_str(),
                info_.width, info_.height, info_.scale != 0 ? static_cast<double>(info_.rate) / info_.scale : 0.0,
                static_cast<long long>(info_.frameCount), info_.duration / 1e7, info_.audioSamplesPerSecond,
                info_.audioChannels, windowed_ ? "window" : "headless");
    controls_.Play(HostClock::now());
    const int result = Loop();
    std::printf("\n");
    player_->Close();
    return result;
  }

 private:
  int Loop() {
    auto lastProgress = HostClock::now();
    HostClock::time_point playedOut{};
    bool ended = false;
    for (;;) {
      const auto now = HostClock::now();
      if (windowed_ && !HandleEvents(now)) return 0;
      if (player_->IsNextFrame()) TakeFrame(now);
      std::int32_t status = MORVA_STATUS_ERROR;
      player_->GetStatus(&status);
      if (status == MORVA_STATUS_ENDED && !ended) {
        ended = true;
        playedOut = controls_.PlayedOutBy(now);
      }
      const bool done = ended && now >= playedOut;
      if (now - lastProgress > std::chrono::milliseconds(250) || done) {
        std::printf("\rtime %8.2f s  frame %6lld  status %-8s", controls_.Position(now) / 1e7,
                    static_cast<long long>(lastFrame_), StatusName(status));
        std::fflush(stdout);
        lastProgress = now;
      }
      if (done) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void TakeFrame(HostClock::time_point now) {
    FrameRequest request{picture_.pixels.data(), 0, info_.width * 4, info_.width, info_.height,
                         MORVA_PIXFMT_RGB32, 0, 0};
    if (morva::FAILED(player_->GetFrame(&request, 1))) return;
    controls_.FrameShown(request.time, now);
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
  bool HandleEvents(HostClock::time_point now) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (!HandleWindowEvent(event, controls_, window_, now)) return false;
    }
    window_.SetTitle(WindowTitle(name_, controls_, now));
    return true;
  }

  IMorvaVideo2* player_;
  const HostOptions& options_;
  VideoInfo info_{};
  PlayerControls controls_{nullptr, 0};  // set once the movie is open
  HostPicture picture_;
  FrameWindow window_;
  std::string name_;
  bool windowed_ = false;
  long long lastFrame_ = 0;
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
  if (options.help) {
    std::fputs(kHostUsage, stdout);
    return 0;
  }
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
  int result = 0;
  if (options.version) {
    const std::uint32_t version = player->GetVersion();
    std::printf("morva-play with libmorvavid %u.%u.%u.%u\n", version >> 24, (version >> 16) & 0xFF,
                (version >> 8) & 0xFF, version & 0xFF);
  } else {
    result = Host(player, options).Run();
  }
  player->Release();
  return result;
}
