#include "core/video/overlay_entry.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "core/video/alpha_rgb32_to_yuv420.h"
#include "core/video/image_resizer.h"
#include "core/video/overlay_premultiply.h"
#include "platform/memory.h"

namespace {

constexpr std::size_t kPlaneAlignment = 32;
// Rows of 4-byte pixels must keep their byte length within an int, the
// resizer's row step.
constexpr std::int64_t kMaxRowPixels = INT_MAX / 4;

BYTE* AllocatePlane(std::size_t bytes) { return static_cast<BYTE*>(_aligned_malloc(bytes, kPlaneAlignment)); }

int ClearLowestBit(int value) { return value & ~1; }

std::size_t Bytes(std::int64_t rows, std::int64_t rowBytes) {
  return static_cast<std::size_t>(rows) * static_cast<std::size_t>(rowBytes);
}

// A zero target side follows the image's aspect ratio; both zero keep the
// image's own size. Sides come out even.
HRESULT ComputeTargetSize(const OverlayRequest& request, int& targetWidth, int& targetHeight) {
  std::int64_t width = request.targetWidth;
  std::int64_t height = request.targetHeight;
  if (width == 0 && height == 0) {
    width = request.width;
    height = request.height;
  } else if (width == 0) {
    width = std::int64_t{request.width} * height / request.height;
  } else if (height == 0) {
    height = width * request.height / request.width;
  }
  if (width < 0 || height < 0) return E_INVALIDARG;
  if (width > kMaxRowPixels || height > INT_MAX) return E_OUTOFMEMORY;
  targetWidth = ClearLowestBit(static_cast<int>(width));
  targetHeight = ClearLowestBit(static_cast<int>(height));
  return S_OK;
}

void CopyRows(const OverlayRequest& request, BYTE* copy) {
  const std::size_t rowBytes = static_cast<std::size_t>(request.width) * 4;
  for (int row = 0; row < request.height; ++row) {
    std::memcpy(copy + row * rowBytes, request.pixels + static_cast<std::ptrdiff_t>(row) * request.pitch, rowBytes);
  }
}

// Scales the pixel copy into `scaled`: super-sampling when both sides
// shrink, Lanczos otherwise. When the resizer refuses, the overlay is left
// fully transparent rather than showing uninitialised memory.
HRESULT ScalePixels(const OverlayEntry& entry, BYTE* scaled) {
  auto* resizer = static_cast<IImageResizer*>(CreateImageResizer(CORE_COMPONENT_VERSION));
  if (resizer == nullptr) return E_OUTOFMEMORY;
  resizer->AddRef();
  const bool shrinks = entry.targetWidth < entry.width && entry.targetHeight < entry.height;
  const bool scaledOk =
      SUCCEEDED(resizer->Init(4, entry.width, entry.height, entry.targetWidth, entry.targetHeight,
                              shrinks ? IMAGE_RESIZE_SUPER : IMAGE_RESIZE_LANCZOS)) &&
      SUCCEEDED(resizer->Resize(entry.pixelCopy, entry.width * 4, scaled, entry.targetWidth * 4));
  resizer->Release();
  if (!scaledOk) std::memset(scaled, 0, Bytes(entry.targetHeight, std::int64_t{entry.targetWidth} * 4));
  return S_OK;
}

HRESULT BuildPlanes(OverlayEntry& entry, const BYTE* premultiplied) {
  // Rows are padded to at least one 32-byte block beyond the width.
  entry.lumaPitch = entry.transparencyPitch = (entry.targetWidth / 32 + 2) * 32;
  entry.chromaPitch = entry.lumaPitch / 2;
  const std::size_t fullBytes = Bytes(entry.targetHeight, entry.lumaPitch);
  const std::size_t chromaBytes = Bytes(entry.targetHeight, entry.chromaPitch / 2);
  entry.transparency = AllocatePlane(fullBytes);
  entry.luma = AllocatePlane(fullBytes);
  entry.chromaU = AllocatePlane(chromaBytes);
  entry.chromaV = AllocatePlane(chromaBytes);
  if (entry.transparency == nullptr || entry.luma == nullptr || entry.chromaU == nullptr ||
      entry.chromaV == nullptr) {
    return E_OUTOFMEMORY;
  }
  ConvertRgb32ToYuv420Alpha(premultiplied, entry.targetHeight, entry.transparency, entry.luma, entry.chromaU,
                            entry.chromaV, entry.targetWidth, entry.lumaPitch);
  return S_OK;
}

HRESULT PreparePlanes(OverlayEntry& entry) {
  BYTE* scaled = nullptr;
  if (entry.targetWidth != entry.width || entry.targetHeight != entry.height) {
    scaled = AllocatePlane(Bytes(entry.targetHeight, std::int64_t{entry.targetWidth} * 4));
    if (scaled == nullptr) return E_OUTOFMEMORY;
    const HRESULT result = ScalePixels(entry, scaled);
    if (FAILED(result)) {
      _aligned_free(scaled);
      return result;
    }
  }
  BYTE* pixels = scaled != nullptr ? scaled : entry.pixelCopy;
  if (entry.targetWidth > 0) PremultiplyOverlay(pixels, entry.targetWidth, entry.targetHeight, entry.opacity);
  const HRESULT result = BuildPlanes(entry, pixels);
  _aligned_free(scaled);
  return result;
}

}  // namespace

HRESULT BuildOverlay(const OverlayRequest& request, OverlayEntry& entry) {
  entry.id = request.id;
  entry.tag = request.tag;
  entry.width = request.width;
  entry.height = request.height;
  entry.pitch = request.pitch;
  entry.format = request.format;
  if (request.width > kMaxRowPixels) return E_OUTOFMEMORY;
  const HRESULT sized = ComputeTargetSize(request, entry.targetWidth, entry.targetHeight);
  if (FAILED(sized)) return sized;
  entry.pixelCopy = AllocatePlane(Bytes(request.height, std::int64_t{request.width} * 4));
  if (entry.pixelCopy == nullptr) return E_OUTOFMEMORY;
  CopyRows(request, entry.pixelCopy);
  entry.x = ClearLowestBit(request.x);
  entry.y = ClearLowestBit(request.y);
  entry.opacity = static_cast<std::uint16_t>(request.opacity);
  entry.enabled = request.enabled;
  return PreparePlanes(entry);
}

void FreeOverlay(OverlayEntry* entry) {
  if (entry == nullptr) return;
  _aligned_free(entry->transparency);
  _aligned_free(entry->luma);
  _aligned_free(entry->chromaU);
  _aligned_free(entry->chromaV);
  _aligned_free(entry->pixelCopy);
  delete entry;
}
