#include "kit/media/mpeg_video_syntax.h"

#include <emmintrin.h>

#include "platform/try_grow.h"

namespace {

constexpr BYTE kSequenceHeaderCode = 0xB3;
constexpr BYTE kExtensionCode = 0xB5;
constexpr BYTE kSequenceExtensionId = 1;
constexpr BYTE kPictureStartCode = 0x00;
constexpr BYTE kGroupStartCode = 0xB8;
constexpr BYTE kSequenceEndCode = 0xB7;
constexpr BYTE kFirstSliceCode = 0x01;
constexpr BYTE kLastSliceCode = 0xAF;
constexpr int kBPictureType = 3;
// The prefix and its code byte.
constexpr std::size_t kStartCodeBytes = 4;
constexpr std::size_t kBlock = 16;

__m128i Load(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Bit i set where data[i] == value, for sixteen bytes.
unsigned BytesEqual(const BYTE* data, char value) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(data), _mm_set1_epi8(value))));
}

bool PrefixAt(const BYTE* data) { return data[0] == 0 && data[1] == 0 && data[2] == 1; }

}  // namespace

std::size_t FindStartCode(const BYTE* data, std::size_t size, std::size_t from) {
  if (size < kStartCodeBytes) return size;
  const std::size_t last = size - kStartCodeBytes;  // the last offset with its code byte inside
  std::size_t at = from;
  // Two zero bytes in a row are rare in coded data, so sixteen offsets at
  // a time are tested for them first; the loads end before the code byte
  // of `last`.
  for (; at <= last && last - at >= kBlock - 1; at += kBlock) {
    const unsigned zeroPairs = BytesEqual(data + at, 0) & BytesEqual(data + at + 1, 0);
    if (zeroPairs == 0) continue;
    const unsigned prefixes = zeroPairs & BytesEqual(data + at + 2, 1);
    if (prefixes != 0) return at + static_cast<std::size_t>(__builtin_ctz(prefixes));
  }
  for (; at <= last; ++at) {
    if (PrefixAt(data + at)) return at;
  }
  return size;
}

bool OutlineVideoPacket(const BYTE* data, std::size_t size, int width, int height, VideoPacketOutline* outline) {
  outline->sequenceExtension = false;
  outline->otherSize = false;
  outline->firstSequenceHeader = size;
  outline->pictureEnds.clear();
  bool afterSequenceHeader = false;
  bool sliceSeen = false;
  for (std::size_t at = FindStartCode(data, size, 0); at < size; at = FindStartCode(data, size, at + 3)) {
    const BYTE code = data[at + 3];
    if (afterSequenceHeader && code == kExtensionCode && at + 4 < size && (data[at + 4] >> 4) == kSequenceExtensionId) {
      outline->sequenceExtension = true;
    }
    afterSequenceHeader = code == kSequenceHeaderCode;
    // 12 bits of width, then 12 of height.
    if (code == kSequenceHeaderCode && at + 7 <= size) {
      const int declaredWidth = data[at + 4] << 4 | data[at + 5] >> 4;
      const int declaredHeight = (data[at + 5] & 0x0F) << 8 | data[at + 6];
      if (declaredWidth != width || declaredHeight != height) outline->otherSize = true;
    }
    if (code == kSequenceHeaderCode && outline->firstSequenceHeader == size) outline->firstSequenceHeader = at;
    const bool opensPicture = code == kPictureStartCode || code == kSequenceHeaderCode || code == kGroupStartCode;
    if (opensPicture && sliceSeen) {
      if (!TryGrow([&] { outline->pictureEnds.push_back(at); })) return false;
      sliceSeen = false;
    }
    if (code >= kFirstSliceCode && code <= kLastSliceCode) sliceSeen = true;
  }
  return TryGrow([&] { outline->pictureEnds.push_back(size); });
}

bool HoldsOnlyBPictures(const BYTE* data, std::size_t size) {
  bool pictureSeen = false;
  for (std::size_t at = FindStartCode(data, size, 0); at < size; at = FindStartCode(data, size, at + 3)) {
    const BYTE code = data[at + 3];
    if (code == kSequenceHeaderCode) return false;
    if (code != kPictureStartCode) continue;
    // 10 bits of temporal reference, then 3 of picture coding type.
    if (at + 5 >= size || ((data[at + 5] >> 3) & 0x07) != kBPictureType) return false;
    pictureSeen = true;
  }
  return pictureSeen;
}

PieceStart ClassifyPieceStart(const BYTE* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size && data[at] == 0) ++at;
  if (at == size) return PieceStart::kStuffing;
  // A prefix needs two zero bytes before its 1, and its code byte after it.
  if (data[at] != 1 || at < 2 || at + 1 >= size) return PieceStart::kContinuation;
  const BYTE code = data[at + 1];
  const bool opens = code == kPictureStartCode || code == kSequenceHeaderCode || code == kGroupStartCode ||
                     code == kSequenceEndCode;
  return opens ? PieceStart::kPicture : PieceStart::kContinuation;
}

bool OpensOpenGroup(const BYTE* data, std::size_t size) {
  for (std::size_t at = FindStartCode(data, size, 0); at < size; at = FindStartCode(data, size, at + 3)) {
    if (data[at + 3] != kGroupStartCode) continue;
    // 25 bits of time code, then closed_gop and broken_link.
    if (at + 7 >= size) return false;
    const BYTE flags = data[at + 7];
    const bool closed = (flags & 0x40) != 0;
    const bool brokenLink = (flags & 0x20) != 0;
    return !closed && !brokenLink;
  }
  return false;
}
