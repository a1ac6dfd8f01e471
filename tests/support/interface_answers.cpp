#include "support/interface_answers.h"

#include <gtest/gtest.h>

void ExpectAnswersOnlyItsOwnInterface(IUnknown* component, REFIID own, REFIID other) {
  void* same = nullptr;
  EXPECT_EQ(component->QueryInterface(own, &same), S_OK);
  EXPECT_EQ(same, component);
  EXPECT_EQ(component->Release(), 1u) << "the answer added a reference";

  void* refused = &same;
  EXPECT_EQ(component->QueryInterface(other, &refused), E_NOINTERFACE);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(component->QueryInterface(own, nullptr), E_POINTER);
}
