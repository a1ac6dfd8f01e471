// The image resizer's interface: scales an 8-bit picture with 1, 3 or 4
// interleaved channels from one size to another.
#pragma once

#include "core/table/core_component_table.h"

// Interpolation codes of IImageResizer::Init.
inline constexpr int IMAGE_RESIZE_NEAREST = 1;
inline constexpr int IMAGE_RESIZE_LINEAR = 2;
inline constexpr int IMAGE_RESIZE_CUBIC = 3;
inline constexpr int IMAGE_RESIZE_SUPER = 4;
inline constexpr int IMAGE_RESIZE_LANCZOS = 5;

struct IImageResizer : IUnknown {
  // E_INVALIDARG for a channel count other than 1, 3 or 4 (nothing changes);
  // E_FAIL for sizes the resizing primitive refuses. An unknown
  // interpolation code keeps the previous one (nearest when new).
  virtual HRESULT STDMETHODCALLTYPE Init(int channels, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                                         int interpolation) = 0;
  // Scales the whole source into the whole destination; steps in bytes.
  // E_FAIL before a successful Init.
  virtual HRESULT STDMETHODCALLTYPE Resize(const BYTE* src, int srcStep, BYTE* dst, int dstStep) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IImageResizer() = default;
};
