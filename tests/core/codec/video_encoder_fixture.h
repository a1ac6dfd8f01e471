// A test suite around one video encoder component: an output buffer of
// exactly width x height x 3 bytes, so that a write past it shows under
// ASan, and the last call's status and outputs.
#pragma once

#include <string>

#include "support/component_ref.h"
#include "tests/core/codec/encoder_test_pictures.h"
#include "tests/core/codec/scratch_suite.h"

template <class Interface, class Settings, CoreComponentFactory kFactory>
class VideoEncoderSuite : public ScratchSuite {
 protected:
  static constexpr int kUnsetSize = 12345;
  static constexpr int kUnsetType = 77;

  HRESULT Start(int width, int height, const Settings& settings) {
    width_ = width;
    height_ = height;
    out_.assign(static_cast<std::size_t>(width) * height * 3, 0xAA);
    return encoder_->Init(CORE_PIXFMT_YUV420P, width, height, &settings);
  }
  // Encodes `picture`, or nothing for null planes; returns what was written.
  Bytes Encode(BYTE** planes, int* pitches) {
    outSize_ = kUnsetSize;
    type_ = kUnsetType;
    status_ = encoder_->Encode(planes, pitches, out_.data(), &outSize_, &type_);
    if (status_ != S_OK || outSize_ <= 0) return {};
    return Bytes(out_.begin(), out_.begin() + outSize_);
  }
  Bytes Call(EncoderTestPicture& picture) { return Encode(picture.Planes(), picture.pitch); }
  Bytes Call(int frame) {
    EncoderTestPicture picture(width_, height_, frame);
    return Call(picture);
  }
  // The picture types of `count` pictures of `content`, one letter each.
  std::string PictureTypesOf(HardContent content, int count) {
    std::string types;
    std::uint32_t noise = 1;
    for (int frame = 0; frame < count; ++frame) {
      EncoderTestPicture picture = HardContentPicture(width_, height_, frame, content, noise);
      Call(picture);
      types += status_ == S_OK && type_ >= 0 && type_ <= 3 ? "?IPB"[type_] : '!';
    }
    return types;
  }

  ComponentRef<Interface> encoder_ = MakeComponent<Interface>(kFactory);
  int width_ = 0, height_ = 0;
  Bytes out_;
  HRESULT status_ = E_FAIL;
  int outSize_ = 0, type_ = 0;
};
