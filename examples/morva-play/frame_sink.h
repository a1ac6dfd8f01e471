// Where morva-play's pictures go: an SDL window when there is a display,
// and PPM files for every Nth frame when asked.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// A 32-bit picture as the library writes it: bytes blue, green, red, 255.
struct HostPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

class FrameWindow {
 public:
  ~FrameWindow();
  // False when no window can be had (no display).
  bool Open(int width, int height, const std::string& title);
  void Show(const HostPicture& picture);

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

// Writes `picture` as a binary PPM; false when the file cannot be written.
bool WritePpm(const std::string& path, const HostPicture& picture);
