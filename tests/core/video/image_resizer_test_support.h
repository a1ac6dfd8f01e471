// Holds one reference to a component made by its factory.
#pragma once

#include "core/table/core_component_table.h"

template <class Interface>
class ComponentRef {
 public:
  explicit ComponentRef(CoreComponentFactory factory) : component_(CreateCoreComponent<Interface>(factory)) {
    if (component_ != nullptr) component_->AddRef();
  }
  ~ComponentRef() {
    if (component_ != nullptr) component_->Release();
  }
  ComponentRef(const ComponentRef&) = delete;
  ComponentRef& operator=(const ComponentRef&) = delete;

  Interface* operator->() const { return component_; }
  Interface* get() const { return component_; }

 private:
  Interface* component_;
};
