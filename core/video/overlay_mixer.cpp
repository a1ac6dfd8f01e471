#include "core/video/overlay_mixer.h"

#include <new>

#include "core/video/overlay_blend.h"

HRESULT COverlayMixer::Init(int format, int width, int height) {
  Reset();
  if (format != CORE_PIXFMT_YUV420P) return E_INVALIDARG;
  format_ = format;
  width_ = width;
  height_ = height;
  return S_OK;
}

HRESULT COverlayMixer::Blend(BYTE** planes, int** pitches) {
  if (planes == nullptr || pitches == nullptr || planes[0] == nullptr || pitches[0] == nullptr) return E_POINTER;
  for (const OverlayEntry* entry = overlays_.Head(); entry != nullptr; entry = entry->next) {
    if (entry->enabled == 1) BlendOverlay(*entry, planes, pitches, width_, height_);
  }
  return S_OK;
}

HRESULT COverlayMixer::Reset() {
  RemoveAllOverlays();
  format_ = CORE_PIXFMT_NONE;
  width_ = height_ = 0;
  return S_OK;
}

HRESULT COverlayMixer::AddOverlay(int id, int tag, int width, int height, int pitch, unsigned format,
                                  const BYTE* pixels, int x, int y, int targetWidth, int targetHeight, int opacity,
                                  int enabled) {
  if ((format >> 16) != OVERLAY_FORMAT_RGBA32) return E_INVALIDARG;
  if (width < 1 || height < 1) return E_INVALIDARG;
  if (pixels == nullptr) return E_POINTER;
  if (overlays_.Contains(id)) return E_FAIL;
  auto* entry = new (std::nothrow) OverlayEntry();
  if (entry == nullptr) return E_OUTOFMEMORY;
  const OverlayRequest request{id, tag, width, height, pitch, format, pixels, x, y,
                               targetWidth, targetHeight, opacity, enabled};
  const HRESULT built = BuildOverlay(request, *entry);
  if (FAILED(built)) {
    FreeOverlay(entry);
    return built;
  }
  overlays_.Insert(entry);
  return S_OK;
}

HRESULT COverlayMixer::UpdateOverlay(int, int, int, int, int, int, int, int) { return E_NOTIMPL; }

HRESULT COverlayMixer::RemoveOverlay(int id) { return overlays_.Remove(id) ? S_OK : S_FALSE; }

HRESULT COverlayMixer::RemoveAllOverlays() {
  overlays_.RemoveAll();
  return S_OK;
}

void* CreateOverlayMixer(DWORD version) {
  return MakeCoreComponent<COverlayMixer, IOverlayMixer>(version);
}
