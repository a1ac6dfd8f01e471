// What the audio components share: the answer to their one interface
// identifier and the factory contract.
#pragma once

#include <new>

#include "core/table/core_component_table.h"
#include "engine/base/x_unknown.h"

template <class Interface, const IID& interfaceId>
class CoreAudioComponent : public XUnknownObject<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (XUnknown::AnswerInterface(iid, interfaceId, static_cast<Interface*>(this), out)) return S_OK;
    return XUnknown::NonDelegatingQueryInterface(iid, out);
  }
};

// The component's interface with a count of 0, or null for another version
// or when memory cannot be had.
template <class Component, class Interface>
void* CreateCoreAudioComponent(DWORD version) {
  if (version != CORE_COMPONENT_VERSION) return nullptr;
  return static_cast<Interface*>(new (std::nothrow) Component());
}
