#include "kit/media/mpeg_video_syntax.h"

#include <cstring>

namespace {

constexpr BYTE kSequenceHeaderCode = 0xB3;
constexpr BYTE kExtensionCode = 0xB5;
constexpr BYTE kSequenceExtensionId = 1;
constexpr BYTE kPictureStartCode = 0x00;
constexpr BYTE kGroupStartCode = 0xB8;
constexpr BYTE kFirstSliceCode = 0x01;
constexpr BYTE kLastSliceCode = 0xAF;
constexpr int kBPictureType = 3;

// The offset of the next start code prefix (00 00 01) at or after `from`,
// or `size` when there is none with its code byte inside the data.
std::size_t NextStartCode(const BYTE* data, std::size_t size, std::size_t from) {
  // memchr finds the prefix's last byte far faster than a byte loop.
  for (std::size_t i = from + 2; i + 1 < size;) {
    const void* one = std::memchr(data + i, 1, size - 1 - i);
    if (one == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const BYTE*>(one) - data);
    if (data[i - 1] == 0 && data[i - 2] == 0) return i - 2;
    ++i;
  }
  return size;
}

}  // namespace

const BYTE* FindSequenceHeader(const BYTE* data, std::size_t size) {
  for (std::size_t at = NextStartCode(data, size, 0); at < size; at = NextStartCode(data, size, at + 3)) {
    if (data[at + 3] == kSequenceHeaderCode) return data + at;
  }
  return nullptr;
}

bool HasSequenceExtension(const BYTE* data, std::size_t size) {
  bool afterSequenceHeader = false;
  for (std::size_t at = NextStartCode(data, size, 0); at < size; at = NextStartCode(data, size, at + 3)) {
    const BYTE code = data[at + 3];
    if (afterSequenceHeader && code == kExtensionCode && at + 4 < size && (data[at + 4] >> 4) == kSequenceExtensionId) {
      return true;
    }
    afterSequenceHeader = code == kSequenceHeaderCode;
  }
  return false;
}

bool SequenceHeadersDeclare(const BYTE* data, std::size_t size, int width, int height) {
  for (std::size_t at = NextStartCode(data, size, 0); at < size; at = NextStartCode(data, size, at + 3)) {
    // A header cut off before its sizes declares none.
    if (data[at + 3] != kSequenceHeaderCode || at + 7 > size) continue;
    // 12 bits of width, then 12 of height.
    const int declaredWidth = data[at + 4] << 4 | data[at + 5] >> 4;
    const int declaredHeight = (data[at + 5] & 0x0F) << 8 | data[at + 6];
    if (declaredWidth != width || declaredHeight != height) return false;
  }
  return true;
}

std::size_t FirstPictureUnitSize(const BYTE* data, std::size_t size) {
  bool sliceSeen = false;
  for (std::size_t at = NextStartCode(data, size, 0); at < size; at = NextStartCode(data, size, at + 3)) {
    const BYTE code = data[at + 3];
    const bool opensUnit = code == kPictureStartCode || code == kSequenceHeaderCode || code == kGroupStartCode;
    if (opensUnit && sliceSeen) return at;
    if (code >= kFirstSliceCode && code <= kLastSliceCode) sliceSeen = true;
  }
  return size;
}

bool HoldsOnlyBPictures(const BYTE* data, std::size_t size) {
  bool pictureSeen = false;
  for (std::size_t at = NextStartCode(data, size, 0); at < size; at = NextStartCode(data, size, at + 3)) {
    const BYTE code = data[at + 3];
    if (code == kSequenceHeaderCode) return false;
    if (code != kPictureStartCode) continue;
    // 10 bits of temporal reference, then 3 of picture coding type.
    if (at + 5 >= size || ((data[at + 5] >> 3) & 0x07) != kBPictureType) return false;
    pictureSeen = true;
  }
  return pictureSeen;
}
