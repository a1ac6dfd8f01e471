// Plays a movie without showing it and writes its first frame as a PPM
// picture: the library's use in brief.  Usage: first-frame MOVIE.avi OUT.ppm
#include <morvavid/morvavid.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "../common/utf16_path.h"

namespace {

// The library writes 32-bit pixels as blue, green, red, 255.
bool WritePpm(const char* path, int width, int height, const std::vector<std::uint8_t>& bgrx) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  for (std::size_t i = 0; i < bgrx.size(); i += 4) {
    const std::uint8_t rgb[3] = {bgrx[i + 2], bgrx[i + 1], bgrx[i]};
    std::fwrite(rgb, 1, 3, file);
  }
  return std::fclose(file) == 0;
}

// Takes every frame as it falls due by the sound clock and keeps the first;
// false when the movie has no video or no frame arrives.
bool TakeFrames(IMorvaVideo2* video, const VideoInfo& info, std::vector<std::uint8_t>* first) {
  if (info.width <= 0 || info.height <= 0) return false;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(info.width) * info.height * 4);
  FrameRequest request{pixels.data(), 0, info.width * 4, info.width, info.height, MORVA_PIXFMT_RGB32, 0, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2) +
                        std::chrono::microseconds(info.duration / 10);
  video->Play();
  long taken = 0;
  while ((taken == 0 || request.frameNumber + 1 < info.frameCount) && std::chrono::steady_clock::now() < deadline) {
    if (!video->IsNextFrame()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } else if (morva::SUCCEEDED(video->GetFrame(&request, false)) && taken++ == 0) {  // true skips late frames
      *first = pixels;
    }
  }
  std::printf("%ld of %lld frames taken\n", taken, static_cast<long long>(info.frameCount));
  return taken > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: first-frame MOVIE.avi OUT.ppm\n");
    return 64;
  }
  IMorvaVideo2* video = nullptr;
  if (morva::FAILED(CreateMorvaVideo2(MORVA_VIDEO2_VERSION, &video, nullptr, nullptr))) return 1;
  // Paths cross as UTF-16.
  const std::u16string path = ToUtf16(argv[1]);
  VideoInfo info{};
  std::vector<std::uint8_t> first;
  const bool ok = morva::SUCCEEDED(video->Open(path.c_str(), false)) &&
                  morva::SUCCEEDED(video->GetVideoInfo(&info)) && TakeFrames(video, info, &first) &&
                  WritePpm(argv[2], info.width, info.height, first);
  video->Release();  // closes the movie
  if (!ok) std::fprintf(stderr, "first-frame: no frame from %s\n", argv[1]);
  return ok ? 0 : 2;
}
