// The overlay mixer's interface: still images with alpha, blended in order
// of their ids into three-plane 4:2:0 frames in place.
#pragma once

#include "core/table/core_component_table.h"

// The high half of the only overlay format word AddOverlay takes.
inline constexpr unsigned OVERLAY_FORMAT_RGBA32 = 32;

struct IOverlayMixer : IUnknown {
  // Removes every overlay first; E_INVALIDARG for a format other than
  // CORE_PIXFMT_YUV420P.
  virtual HRESULT STDMETHODCALLTYPE Init(int format, int width, int height) = 0;
  // planes: Y, U, V addresses (U and V both null: luma only); pitches: three
  // pointers to the planes' pitches in bytes. E_POINTER without a Y plane.
  virtual HRESULT STDMETHODCALLTYPE Blend(BYTE** planes, int** pitches) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  // pixels: height rows of blue, green, red, alpha, bottom row first, pitch
  // bytes apart. A target size of 0 follows the image's aspect; opacity
  // 0..65535; drawn only while enabled is 1. E_INVALIDARG, E_POINTER without
  // pixels, E_FAIL for an id already present, E_OUTOFMEMORY.
  virtual HRESULT STDMETHODCALLTYPE AddOverlay(int id, int tag, int width, int height, int pitch, unsigned format,
                                               const BYTE* pixels, int x, int y, int targetWidth, int targetHeight,
                                               int opacity, int enabled) = 0;
  // Not implemented: E_NOTIMPL.
  virtual HRESULT STDMETHODCALLTYPE UpdateOverlay(int, int, int, int, int, int, int, int) = 0;
  // S_FALSE when no overlay has the id.
  virtual HRESULT STDMETHODCALLTYPE RemoveOverlay(int id) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveAllOverlays() = 0;

 protected:
  ~IOverlayMixer() = default;
};
