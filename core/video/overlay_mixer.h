// COverlayMixer: blends prepared still images into 4:2:0 frames.
#pragma once

#include "core/table/core_component.h"
#include "core/video/overlay_list.h"
#include "core/video/overlay_mixer_interface.h"

class COverlayMixer final : public CoreComponent<IOverlayMixer, IID_IOverlayMixer> {
 public:
  COverlayMixer() = default;
  ~COverlayMixer() override = default;


  HRESULT STDMETHODCALLTYPE Init(int format, int width, int height) override;
  HRESULT STDMETHODCALLTYPE Blend(BYTE** planes, int** pitches) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE AddOverlay(int id, int tag, int width, int height, int pitch, unsigned format,
                                       const BYTE* pixels, int x, int y, int targetWidth, int targetHeight,
                                       int opacity, int enabled) override;
  HRESULT STDMETHODCALLTYPE UpdateOverlay(int, int, int, int, int, int, int, int) override;
  HRESULT STDMETHODCALLTYPE RemoveOverlay(int id) override;
  HRESULT STDMETHODCALLTYPE RemoveAllOverlays() override;

 private:
  int format_ = CORE_PIXFMT_NONE;
  int width_ = 0;
  int height_ = 0;
  OverlayList overlays_;
};

// The factory of the component table: null for any version but
// CORE_COMPONENT_VERSION or when memory runs out.
void* CreateOverlayMixer(DWORD version);
