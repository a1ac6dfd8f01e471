// What the three decoder wrappers share: the interface answer, the two kept
// media types, and the swap of a fresh decoder component from the table.
#pragma once

#include "core/table/core_component_table.h"
#include "engine/base/com_references.h"
#include "engine/base/x_unknown.h"
#include "engine/player/morva_decproc.h"

class CDecproc : public XUnknownObject<IMorvaDecproc> {
 public:
  CDecproc();
  ~CDecproc() override;

  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  int STDMETHODCALLTYPE Decode(const BYTE* data, int* size, BYTE** out) final { return DoDecode(data, size, out); }
  // Decodes and frees the block.
  void STDMETHODCALLTYPE DecodeUnshown(const BYTE* data, int size) override;
  // A picture for each packet, with nothing held back.
  int STDMETHODCALLTYPE PictureDelay() override { return 0; }
  void STDMETHODCALLTYPE Flush() override {}

 protected:
  virtual int DoDecode(const BYTE* data, int* size, BYTE** out) = 0;

  // Deep copies of both types; E_FAIL when one cannot be made.
  HRESULT KeepTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output);
  const AM_MEDIA_TYPE& Output() const { return output_; }

 private:
  AM_MEDIA_TYPE input_;
  AM_MEDIA_TYPE output_;
};

// Makes a component with `factory` and holds it in `held` in place of the
// one held before (the same object is kept as it is).
template <class Component>
void SwapInComponent(Component** held, CoreComponentFactory factory) {
  Component* fresh = CreateCoreComponent<Component>(factory);
  if (fresh == *held) return;
  SafeRelease(held);
  *held = WithReference(fresh);
}
