// A host of the shared library for tests: it loads libmorvavid.so with
// dlopen, makes library objects with CreateMorvaVideo2 and names movies.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/morvavid.h"
#include "platform/com.h"
#include "support/driven_sound.h"

class LibraryHost {
 public:
  LibraryHost();
  ~LibraryHost();
  LibraryHost(const LibraryHost&) = delete;
  LibraryHost& operator=(const LibraryHost&) = delete;

  CreateMorvaVideo2Fn Factory() const { return factory_; }

 private:
  void* module_ = nullptr;
  CreateMorvaVideo2Fn factory_ = nullptr;
};

// One library object over the test's driven sound output or the built-in
// outputs, released when the test ends.
class LibraryObjectTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // `sound` null: the library's own outputs.
  void Create(IMorvaVideoSound* sound);
  void Release();
  // Waits for the open.
  HRESULT OpenPath(const std::string& path);
  LONG Status();

  LibraryHost host_;
  DrivenSound sound_;
  IMorvaVideo2* object_ = nullptr;
};

// A shared fixture by name without ".avi".
std::string MoviePath(const std::string& name);
std::u16string Wide(const std::string& text);
// ffmpeg's own decoding of a fixture's pictures, one yuv420p frame after
// another.
std::vector<unsigned char> ReferencePictures(const std::string& name);
// The colour converter's scalar conversion of one yuv420p picture of even
// size to RGB32.
std::vector<BYTE> ReferenceRgb(const unsigned char* yuv, int width, int height);
