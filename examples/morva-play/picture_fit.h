// Where a picture goes in a window of another shape.
#pragma once

struct FitRect {
  int x, y, width, height;
};

// The largest rectangle of the picture's aspect ratio centred in the
// window; the rest of the window shows black bars. Empty for an empty
// picture or window.
FitRect FitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight);
