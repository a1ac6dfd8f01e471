// A component made through its factory and held by one reference.
#pragma once

#include <memory>

#include "core/table/core_component_table.h"

struct ComponentRelease {
  void operator()(IUnknown* component) const { component->Release(); }
};

template <class Interface>
using ComponentRef = std::unique_ptr<Interface, ComponentRelease>;

template <class Interface>
ComponentRef<Interface> MakeComponent(CoreComponentFactory factory) {
  Interface* component = CreateCoreComponent<Interface>(factory);
  if (component != nullptr) component->AddRef();
  return ComponentRef<Interface>(component);
}

// The component made and initialised with `settings`; empty when it cannot
// be made or refuses them.
template <class Interface, class Settings>
ComponentRef<Interface> MakeInitialisedComponent(CoreComponentFactory factory, const Settings& settings) {
  ComponentRef<Interface> component = MakeComponent<Interface>(factory);
  if (component && component->Init(&settings) != S_OK) component.reset();
  return component;
}
