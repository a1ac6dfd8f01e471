#include "support/play_to_the_end.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/wait_for.h"

std::vector<LONGLONG> PlayToTheEnd(IMorvaVideo2* object, DrivenSound& sound, int width, int height) {
  std::vector<LONGLONG> taken;
  EXPECT_EQ(object->Play(), S_OK);
  sound.SetClock(LLONG_MAX);
  std::vector<BYTE> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  EXPECT_TRUE(WaitFor([&] {
    while (object->IsNextFrame()) {
      FrameRequest request{pixels.data(), 0, width * 4, width, height, MORVA_PIXFMT_RGB32, -1, -1};
      if (object->GetFrame(&request, FALSE) == S_OK) taken.push_back(request.frameNumber);
    }
    LONG status = 0;
    object->GetStatus(&status);
    return status == MORVA_STATUS_ENDED && !object->IsNextFrame();
  }));
  return taken;
}
