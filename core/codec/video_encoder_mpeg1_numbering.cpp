#include "core/codec/video_encoder_mpeg1_numbering.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr BYTE kPictureStartCode = 0x00;
constexpr BYTE kGroupStartCode = 0xB8;

// Replaces `count` bits from bit `first` (most significant first) of `bytes`.
void OverwriteBits(BYTE* bytes, int first, int count, std::uint32_t value) {
  for (int i = 0; i < count; ++i) {
    const int bit = first + i;
    const BYTE mask = static_cast<BYTE>(0x80 >> (bit % 8));
    if ((value >> (count - 1 - i)) & 1u) {
      bytes[bit / 8] = static_cast<BYTE>(bytes[bit / 8] | mask);
    } else {
      bytes[bit / 8] = static_cast<BYTE>(bytes[bit / 8] & ~mask);
    }
  }
}

std::uint32_t ReadBits(const BYTE* bytes, int first, int count) {
  std::uint32_t value = 0;
  for (int bit = first; bit < first + count; ++bit) value = value << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
  return value;
}

}  // namespace

void Mpeg1PictureNumbering::Start(int gopSize, int picturesPerSecond) {
  gopSize_ = gopSize;
  picturesPerSecond_ = std::max(picturesPerSecond, 1);
  current_ = -1;
  groupStart_ = 0;
  picturesInGroup_ = 0;
}

bool Mpeg1PictureNumbering::GroupDue() const { return current_ < 0 || picturesInGroup_ >= gopSize_; }

// time_code: drop_frame_flag, hours (5), minutes (6), marker, seconds (6),
// pictures (6); the drop-frame flag stays as written.
void Mpeg1PictureNumbering::WriteTimeCode(BYTE* timeCode, int picture) const {
  const int fps = picturesPerSecond_;
  OverwriteBits(timeCode, 1, 5, static_cast<std::uint32_t>(picture / (fps * 3600) % 24));
  OverwriteBits(timeCode, 6, 6, static_cast<std::uint32_t>(picture / (fps * 60) % 60));
  OverwriteBits(timeCode, 12, 1, 1);
  OverwriteBits(timeCode, 13, 6, static_cast<std::uint32_t>(picture / fps % 60));
  OverwriteBits(timeCode, 19, 6, static_cast<std::uint32_t>(picture % fps));
}

int Mpeg1PictureNumbering::TakeCodedPicture(BYTE* data, std::size_t size) {
  const int picture = current_ + 1;
  int groupStart = groupStart_;
  int picturesInGroup = picturesInGroup_;
  // The headers that precede the picture's slices: sequence, group, picture.
  for (std::size_t i = 0; i + 6 <= size; ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
    BYTE* const fields = data + i + 4;
    if (data[i + 3] == kGroupStartCode && i + 8 <= size) {
      WriteTimeCode(fields, picture);
      groupStart = picture;
      picturesInGroup = 0;
    } else if (data[i + 3] == kPictureStartCode) {
      OverwriteBits(fields, 0, 10, static_cast<std::uint32_t>(picture - groupStart) & 0x3FF);
      current_ = picture;
      groupStart_ = groupStart;
      picturesInGroup_ = picturesInGroup + 1;
      return static_cast<int>(ReadBits(fields, 10, 3));
    }
    i += 3;
  }
  return 0;
}

void Mpeg1PictureNumbering::TakeSkippedPicture() {
  ++current_;
  ++picturesInGroup_;
}
