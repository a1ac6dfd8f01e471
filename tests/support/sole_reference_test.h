// A fixture for a component test: the component is made through its factory
// and the fixture holds its only reference.
#pragma once

#include <gtest/gtest.h>

#include "support/component_ref.h"

template <class Interface, CoreComponentFactory Factory>
class SoleReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, component_);
    EXPECT_EQ(2u, component_->AddRef());
    component_->Release();
  }

  ComponentRef<Interface> component_ = MakeComponent<Interface>(Factory);
};
