// A colour converter made by its factory, and three-plane pictures to feed it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/video/color_converter.h"
#include "core/video/color_converter_routines.h"
#include "engine/base/com_references.h"
#include "kit/dsp/dispatch.h"

class ColorConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    converter_ = static_cast<IColorConverter*>(CreateColorConverter(CORE_COMPONENT_VERSION));
    ASSERT_NE(converter_, nullptr);
    converter_->AddRef();
  }
  void TearDown() override { SafeRelease(&converter_); }

  IColorConverter* converter_ = nullptr;
};

// The one-buffer side is passed as one-entry arrays, as the player passes
// it: nothing beyond the first entry may be read (checked under ASan).

// Y, U, V planes with pitches given in pixels (bytes for these planes).
struct Planes {
  Planes(int width, int height, int chromaRows, int pitchY, int pitchC)
      : y(static_cast<size_t>(pitchY) * height), u(static_cast<size_t>(pitchC) * chromaRows),
        v(static_cast<size_t>(pitchC) * chromaRows), pitch{pitchY, pitchC, pitchC}, width(width), height(height) {}
  Planes(int width, int height) : Planes(width, height, height / 2, width, width / 2) {}
  // Each plane exactly as long as its last row's end, chroma planes of
  // (width + 1)/2 x (height + 1)/2 samples: the sanitizer sees one byte over.
  static Planes Exact(int width, int height, const int (&pitches)[3]) {
    Planes planes(width, height, 0, pitches[0], pitches[1]);
    planes.pitch[2] = pitches[2];
    planes.y.resize(ExactSize(width, height, pitches[0]));
    planes.u.resize(ExactSize((width + 1) / 2, (height + 1) / 2, pitches[1]));
    planes.v.resize(ExactSize((width + 1) / 2, (height + 1) / 2, pitches[2]));
    return planes;
  }
  static size_t ExactSize(int columns, int rows, int pitch) {
    return static_cast<size_t>(pitch) * (rows - 1) + columns;
  }

  BYTE** Addresses() {
    address[0] = y.data();
    address[1] = u.data();
    address[2] = v.data();
    return address;
  }
  uint8_t& Y(int row, int x) { return y[row * pitch[0] + x]; }
  uint8_t& U(int row, int j) { return u[row * pitch[1] + j]; }
  uint8_t& V(int row, int j) { return v[row * pitch[2] + j]; }

  std::vector<uint8_t> y, u, v;
  int pitch[3];
  BYTE* address[3] = {};
  int width, height;
};

// Runs `run` with the kernels of each CPU level this processor has, then
// restores the dispatch.
template <class Run>
void ForEachCpuLevel(Run run) {
  for (const KitCpuLevel level : {KitCpuLevel::Scalar, KitCpuLevel::SSE2, KitCpuLevel::AVX2}) {
    if (static_cast<int>(level) > static_cast<int>(KitDetectCpuLevel())) continue;
    KitSelectKernels(level);
    run(level);
  }
  KitInitDispatch();
}

inline void FillRandom(std::vector<uint8_t>& bytes, unsigned seed) {
  std::mt19937 random(seed);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
}
