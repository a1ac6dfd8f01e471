// A test suite whose streams live in one scratch folder for the suite's run.
#pragma once

#include <gtest/gtest.h>

#include "tests/core/codec/codec_fixtures.h"

class ScratchSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new ScratchFolder(); }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  inline static ScratchFolder* folder_ = nullptr;
};
