#include "library_host.h"

#include <dlfcn.h>

#include <fstream>
#include <iterator>

#include "kit/dsp/color_rows.h"
#include "support/avi_fixtures.h"

LibraryHost::LibraryHost() {
  module_ = dlopen(MORVA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module_ != nullptr) factory_ = reinterpret_cast<CreateMorvaVideo2Fn>(dlsym(module_, "CreateMorvaVideo2"));
}

LibraryHost::~LibraryHost() {
  if (module_ != nullptr) dlclose(module_);
}

void LibraryObjectTest::SetUp() { ASSERT_NE(host_.Factory(), nullptr); }

void LibraryObjectTest::TearDown() {
  Release();
  EXPECT_EQ(sound_.References(), 0);
}

void LibraryObjectTest::Release() {
  if (object_ != nullptr) object_->Release();
  object_ = nullptr;
}

void LibraryObjectTest::Create(IMorvaVideoSound* sound) {
  ASSERT_EQ(host_.Factory()(MORVA_VIDEO2_VERSION, &object_, nullptr, sound), S_OK);
}

HRESULT LibraryObjectTest::OpenPath(const std::string& path) {
  const std::u16string wide = Wide(path);
  return object_->Open(wide.c_str(), FALSE);
}

LONG LibraryObjectTest::Status() {
  LONG status = 99;
  object_->GetStatus(&status);
  return status;
}

std::string MoviePath(const std::string& name) { return AviFixturePath(name); }

// The test paths are ASCII.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::vector<unsigned char> ReferencePictures(const std::string& name) {
  std::ifstream file(std::string(MORVA_LIBRARY_REFERENCES) + "/" + name + ".yuv", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<BYTE> ReferenceRgb(const unsigned char* yuv, int width, int height) {
  std::vector<BYTE> rgb(static_cast<std::size_t>(width) * height * 4);
  const unsigned char* u = yuv + width * height;
  const unsigned char* v = u + (width / 2) * (height / 2);
  for (int row = 0; row < height; ++row) {
    YuvToArgbRow_C(yuv + row * width, u + (row / 2) * (width / 2), v + (row / 2) * (width / 2),
                   rgb.data() + static_cast<std::size_t>(row) * width * 4, width);
  }
  return rgb;
}
