// Holds the first reference to a component made by one of the factories.
#pragma once

#include <gtest/gtest.h>

#include "core/table/core_component_table.h"

template <class Interface>
class ComponentRef {
 public:
  explicit ComponentRef(CoreComponentFactory factory) : component_(CreateCoreComponent<Interface>(factory)) {
    EXPECT_NE(nullptr, component_);
    if (component_ != nullptr) {
      EXPECT_EQ(1u, component_->AddRef());
    }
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
