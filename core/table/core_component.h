// The shape every component of the table shares: its interface first, then
// the XUnknown part, and a factory that serves CORE_COMPONENT_VERSION only.
#pragma once

#include <new>

#include "core/table/core_component_table.h"
#include "engine/base/x_unknown.h"
#include "platform/try_grow.h"

template <class Interface, const IID& kInterfaceId>
class CoreComponent : public XUnknownObject<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (XUnknown::AnswerInterface(iid, kInterfaceId, static_cast<Interface*>(this), out)) return S_OK;
    return XUnknown::NonDelegatingQueryInterface(iid, out);
  }
};

// The common factory: the component's interface with a count of 0, or null
// for another version or when the memory cannot be had (some members take
// memory as they are constructed: a std::deque does).
template <class Component, class Interface>
void* MakeCoreComponent(DWORD version) {
  if (version != CORE_COMPONENT_VERSION) return nullptr;
  Interface* component = nullptr;
  TryGrow([&] { component = new (std::nothrow) Component(); });
  return component;
}
