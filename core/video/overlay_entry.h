// One prepared overlay: the caller's image scaled to its target size,
// premultiplied and turned into transparency, Y, U and V planes, top row
// first. An entry never changes after it is built.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// The arguments of AddOverlay.
struct OverlayRequest {
  int id;
  int tag;
  int width;
  int height;
  int pitch;
  unsigned format;
  const BYTE* pixels;
  int x;
  int y;
  int targetWidth;
  int targetHeight;
  int opacity;
  int enabled;
};

struct OverlayEntry {
  OverlayEntry* previous = nullptr;
  OverlayEntry* next = nullptr;
  int id = 0;
  int tag = 0;
  int width = 0;
  int height = 0;
  int pitch = 0;
  unsigned format = 0;
  BYTE* pixelCopy = nullptr;
  int x = 0;
  int y = 0;
  int targetWidth = 0;
  int targetHeight = 0;
  std::uint16_t opacity = 0;
  int enabled = 0;
  BYTE* transparency = nullptr;  // 255 - effective alpha, one byte per pixel
  BYTE* luma = nullptr;
  BYTE* chromaU = nullptr;       // one byte per 2x2 block
  BYTE* chromaV = nullptr;
  int transparencyPitch = 0;
  int lumaPitch = 0;
  int chromaPitch = 0;
};

// Fills `entry` from `request`, whose format and size the caller has
// checked. E_INVALIDARG for a negative target size, E_OUTOFMEMORY when a
// buffer cannot be obtained; on failure FreeOverlay still frees the entry.
HRESULT BuildOverlay(const OverlayRequest& request, OverlayEntry& entry);

// Frees the entry with its planes and pixel copy.
void FreeOverlay(OverlayEntry* entry);
