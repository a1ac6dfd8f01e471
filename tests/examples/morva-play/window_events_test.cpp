// The window's answers to synthetic input, on a real (virtual) display.
#include "window_events.h"

#include <gtest/gtest.h>

#include "mock_player.h"

namespace {

using ::testing::AllOf;
using ::testing::Ge;
using ::testing::Lt;
using ::testing::NiceMock;

constexpr int kWidth = 40;
constexpr int kHeight = 30;

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.Open(kWidth, kHeight, "test")) << SDL_GetError();
    picture_.width = kWidth;
    picture_.height = kHeight;
    picture_.pixels.assign(kWidth * kHeight * 4, 255);  // white
    window_.Show(picture_);
    controls_.Play(HostClock::now());
  }

  // Pushes `event` through SDL's queue and answers everything queued.
  bool Deliver(SDL_Event event) {
    SDL_PushEvent(&event);
    bool running = true;
    SDL_Event next;
    while (SDL_PollEvent(&next)) running = HandleWindowEvent(next, controls_, window_, HostClock::now()) && running;
    return running;
  }

  static SDL_Event Key(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
  }

  // Grey level at (x, y) of what the window shows.
  int Shown(int x, int y) {
    std::uint32_t pixel = 0;
    const SDL_Rect one{x, y, 1, 1};
    SDL_RenderReadPixels(window_.renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return static_cast<int>(pixel & 0xFF);
  }

  NiceMock<MockPlayer> player_;
  PlayerControls controls_{&player_, 10 * kSecond};
  FrameWindow window_;
  HostPicture picture_;
};

TEST_F(WindowEvents, KeysReachTheLibraryObject) {
  EXPECT_CALL(player_, Pause(1));
  EXPECT_TRUE(Deliver(Key(SDLK_SPACE)));
  EXPECT_CALL(player_, Pause(0));
  EXPECT_TRUE(Deliver(Key(SDLK_SPACE)));
  EXPECT_CALL(player_, SetVolume(255 - PlayerControls::kVolumeStep));
  EXPECT_TRUE(Deliver(Key(SDLK_9)));
  EXPECT_CALL(player_, SetVolume(255));
  EXPECT_TRUE(Deliver(Key(SDLK_0)));
  EXPECT_CALL(player_, SetVolume(0));
  EXPECT_TRUE(Deliver(Key(SDLK_m)));
  // The position runs on while the test does: 5 s on from it, then back.
  EXPECT_CALL(player_, Seek(AllOf(Ge(5 * kSecond), Lt(6 * kSecond)), MORVA_SEEK_TIME));
  EXPECT_TRUE(Deliver(Key(SDLK_RIGHT)));
  EXPECT_CALL(player_, Seek(Lt(kSecond), MORVA_SEEK_TIME));
  EXPECT_TRUE(Deliver(Key(SDLK_LEFT)));
  EXPECT_FALSE(Deliver(Key(SDLK_q)));
}

TEST_F(WindowEvents, FToggleFullscreen) {
  EXPECT_TRUE(Deliver(Key(SDLK_f)));
  EXPECT_NE(SDL_GetWindowFlags(window_.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_TRUE(Deliver(Key(SDLK_f)));
  EXPECT_EQ(SDL_GetWindowFlags(window_.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST_F(WindowEvents, AResizedWindowIsRedrawnWithBarsWhilePaused) {
  Deliver(Key(SDLK_SPACE));
  SDL_SetWindowSize(window_.window(), 4 * kWidth, kHeight);
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resized.window.windowID = SDL_GetWindowID(window_.window());
  Deliver(resized);
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(window_.renderer(), &width, &height);
  ASSERT_EQ(width, 4 * kWidth);
  EXPECT_EQ(Shown(2, height / 2), 0);            // bar
  EXPECT_EQ(Shown(width / 2, height / 2), 255);  // picture
  EXPECT_EQ(Shown(width - 3, height / 2), 0);    // bar
}

}  // namespace
