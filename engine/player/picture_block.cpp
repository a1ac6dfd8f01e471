#include "engine/player/picture_block.h"

#include <cstddef>

bool FindPictureBlockPlanes(BYTE* data, int bytes, int width, int height, PictureBlockPlanes* planes) {
  if (data == nullptr || planes == nullptr || bytes <= 0 || width <= 0 || height <= 0) return false;
  const long long chromaRows = (static_cast<long long>(height) + 1) / 2;
  const long long chromaWidth = (static_cast<long long>(width) + 1) / 2;
  // With an even luma pitch p the block is p x height + 2 x (p/2) x
  // chromaRows bytes, that is p x (height + chromaRows).
  const long long rows = height + chromaRows;
  const long long pitch = bytes / rows;
  if (pitch % 2 != 0 || pitch * rows != bytes) return false;
  if (pitch < width || pitch / 2 < chromaWidth) return false;
  planes->lumaPitch = static_cast<int>(pitch);
  planes->chromaPitch = static_cast<int>(pitch / 2);
  planes->y = data;
  planes->v = data + static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
  planes->u = planes->v + static_cast<std::size_t>(pitch / 2) * static_cast<std::size_t>(chromaRows);
  return true;
}
