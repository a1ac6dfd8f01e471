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
