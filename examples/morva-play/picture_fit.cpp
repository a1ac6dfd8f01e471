#include "picture_fit.h"

FitRect FitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return {0, 0, 0, 0};
  // Compare the two aspect ratios without rounding: the window is wider
  // than the picture when ww * ph > pw * wh.
  const long long wide = static_cast<long long>(windowWidth) * pictureHeight;
  const long long tall = static_cast<long long>(pictureWidth) * windowHeight;
  int width = windowWidth;
  int height = windowHeight;
  if (wide > tall) {
    width = static_cast<int>((tall + pictureHeight / 2) / pictureHeight);
  } else {
    height = static_cast<int>((wide + pictureWidth / 2) / pictureWidth);
  }
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}
