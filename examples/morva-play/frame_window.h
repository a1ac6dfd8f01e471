// morva-play's window: the last frame, scaled with its aspect ratio kept
// and black bars around it, drawn again whenever the window needs it.
#pragma once

#include <SDL.h>

#include <string>

#include "host_picture.h"

class FrameWindow {
 public:
  FrameWindow() = default;
  ~FrameWindow();
  FrameWindow(const FrameWindow&) = delete;
  FrameWindow& operator=(const FrameWindow&) = delete;

  // False when there is no display to show a window on: no display server
  // is reachable, or SDL has only a driver that shows nothing.
  bool Open(int width, int height, const std::string& title);
  // Takes `picture` (of the size given to Open) and shows it.
  void Show(const HostPicture& picture);
  // Draws the last picture again, fitted to the window's present size.
  void Present();
  void ToggleFullscreen();
  void SetTitle(const std::string& title);

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::string title_;
};
