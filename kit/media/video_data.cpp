#include "kit/media/video_data.h"

#include "kit/media/media_status.h"
#include "platform/memory.h"

namespace {

constexpr std::size_t kBufferAlignment = 32;
constexpr int kMaxDimension = 65535;

std::size_t RoundUp(std::size_t value, std::size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

int PackedBytesPerPixel(VideoColorFormat format) {
  switch (format) {
    case VideoColorFormat::YUY2:
    case VideoColorFormat::RGB555:
    case VideoColorFormat::RGB565:
      return 2;
    case VideoColorFormat::RGB24:
      return 3;
    case VideoColorFormat::RGB32:
      return 4;
    default:
      return 0;
  }
}

bool IsPlanar(VideoColorFormat format) {
  return format == VideoColorFormat::YV12 || format == VideoColorFormat::YUV420;
}

}  // namespace

VideoData::~VideoData() { ReleaseImage(); }

void VideoData::ForgetLayout() {
  format_ = VideoColorFormat::None;
  width_ = height_ = planeCount_ = 0;
  for (int p = 0; p < kMaxPlanes; ++p) {
    planeOffset_[p] = -1;
    pitch_[p] = planeWidth_[p] = planeHeight_[p] = 0;
  }
  bufferSize_ = 0;
}

void VideoData::ReleaseImage() {
  _aligned_free(buffer_);
  buffer_ = nullptr;
  ForgetLayout();
}

int VideoData::Init(int width, int height, VideoColorFormat format) {
  ReleaseImage();
  const bool alignmentValid = alignment_ > 0 && (alignment_ & (alignment_ - 1)) == 0;
  if (!alignmentValid || width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) {
    return KIT_ERR_INVALID_PARAMS;
  }
  const auto align = static_cast<std::size_t>(alignment_);
  if (IsPlanar(format)) {
    const auto lumaPitch = RoundUp(static_cast<std::size_t>(width), 2 * align);
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    planeCount_ = 3;
    pitch_[0] = static_cast<int>(lumaPitch);
    planeWidth_[0] = width;
    planeHeight_[0] = height;
    for (int p = 1; p < 3; ++p) {
      pitch_[p] = static_cast<int>(lumaPitch / 2);
      planeWidth_[p] = chromaWidth;
      planeHeight_[p] = chromaHeight;
    }
    const std::size_t lumaBytes = lumaPitch * static_cast<std::size_t>(height);
    const std::size_t chromaBytes = lumaPitch / 2 * static_cast<std::size_t>(chromaHeight);
    planeOffset_[0] = 0;
    planeOffset_[1] = static_cast<std::ptrdiff_t>(lumaBytes);
    planeOffset_[2] = static_cast<std::ptrdiff_t>(lumaBytes + chromaBytes);
    bufferSize_ = lumaBytes + 2 * chromaBytes;
  } else {
    const int bytesPerPixel = PackedBytesPerPixel(format);
    if (bytesPerPixel == 0) return KIT_ERR_UNSUPPORTED;
    const auto pitch = RoundUp(static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel), align);
    planeCount_ = 1;
    planeOffset_[0] = 0;
    pitch_[0] = static_cast<int>(pitch);
    planeWidth_[0] = width;
    planeHeight_[0] = height;
    bufferSize_ = pitch * static_cast<std::size_t>(height);
  }
  format_ = format;
  width_ = width;
  height_ = height;
  return KIT_OK;
}

int VideoData::Alloc() {
  if (format_ == VideoColorFormat::None) return KIT_ERR_NOT_INITIALIZED;
  _aligned_free(buffer_);
  buffer_ = static_cast<BYTE*>(_aligned_malloc(bufferSize_, kBufferAlignment));
  return buffer_ != nullptr ? KIT_OK : KIT_ERR_ALLOC;
}
