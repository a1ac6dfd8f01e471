// Draws one prepared overlay into a three-plane 4:2:0 frame in place.
#pragma once

#include "core/video/overlay_entry.h"

// The frame's planes and pitches (bytes) as Blend receives them, Y present;
// a chroma plane is written only when its address and pitch are given. Writes stay inside frameWidth x frameHeight; at an odd right
// or bottom edge the lone luma column or row is drawn, and the chroma of
// that half block is left alone, as a chroma plane rounded down has no
// sample for it.
void BlendOverlay(const OverlayEntry& entry, BYTE* const* planes, int* const* pitches, int frameWidth,
                  int frameHeight);
