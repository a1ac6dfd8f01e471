#include "kit/dsp/resize/resize.h"

#include <algorithm>
#include <new>

#include "kit/dsp/resize/resize_axis_filter.h"
#include "kit/dsp/resize/resize_rows.h"

struct KitResizeSpec {
  KitSize src;
  KitSize dst;
  KitAxisFilter horizontal;
  KitAxisFilter vertical;
};

namespace {

constexpr std::size_t kAlignment = 32;

constexpr std::size_t AlignUp(std::size_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }

bool ValidInterpolation(KitInterpolation interpolation) {
  switch (interpolation) {
    case KitInterpolation::Nearest:
    case KitInterpolation::Linear:
    case KitInterpolation::Cubic:
    case KitInterpolation::Super:
    case KitInterpolation::Lanczos: return true;
  }
  return false;
}

bool ValidChannels(int channels) { return channels == 1 || channels == 3 || channels == 4; }

// Where each table lies inside the resize plan.
struct SpecLayout {
  int horizontalTaps = 0;
  int verticalTaps = 0;
  std::size_t horizontalFirst = 0;
  std::size_t verticalFirst = 0;
  std::size_t horizontalWeights = 0;
  std::size_t verticalWeights = 0;
  std::size_t bytes = 0;
};

KitStatus PlanSpec(KitSize src, KitSize dst, KitInterpolation interpolation, SpecLayout& layout) {
  if (src.width < 1 || src.height < 1 || dst.width < 1 || dst.height < 1) return KitErrSize;
  if (!ValidInterpolation(interpolation)) return KitErrInterpolation;
  layout.horizontalTaps = ResizeAxisTaps(interpolation, src.width, dst.width);
  layout.verticalTaps = ResizeAxisTaps(interpolation, src.height, dst.height);
  if (layout.horizontalTaps == 0 || layout.verticalTaps == 0) return KitErrSize;
  const std::size_t dstWidth = static_cast<std::size_t>(dst.width);
  const std::size_t dstHeight = static_cast<std::size_t>(dst.height);
  std::size_t offset = AlignUp(sizeof(KitResizeSpec));
  layout.horizontalFirst = offset;
  offset = AlignUp(offset + dstWidth * sizeof(std::int32_t));
  layout.verticalFirst = offset;
  offset = AlignUp(offset + dstHeight * sizeof(std::int32_t));
  layout.horizontalWeights = offset;
  offset = AlignUp(offset + dstWidth * static_cast<std::size_t>(layout.horizontalTaps) * sizeof(std::int16_t));
  layout.verticalWeights = offset;
  layout.bytes = AlignUp(offset + dstHeight * static_cast<std::size_t>(layout.verticalTaps) * sizeof(std::int16_t));
  return KitOk;
}

std::size_t IntermediateRowBytes(const KitResizeSpec& spec, int channels) {
  return AlignUp(static_cast<std::size_t>(spec.dst.width) * static_cast<std::size_t>(channels) *
                 sizeof(std::int16_t));
}

std::size_t RowPointerBytes(const KitResizeSpec& spec) {
  return AlignUp(static_cast<std::size_t>(spec.vertical.taps) * sizeof(std::int16_t*));
}

}  // namespace

KitStatus KitResizeGetSize(KitSize src, KitSize dst, KitInterpolation interpolation, std::size_t* specBytes,
                           std::size_t* initBytes) {
  if (specBytes == nullptr || initBytes == nullptr) return KitErrNullPointer;
  SpecLayout layout;
  const KitStatus status = PlanSpec(src, dst, interpolation, layout);
  if (status != KitOk) return status;
  *specBytes = layout.bytes;
  // Every filter is computed directly into its tables.
  *initBytes = 0;
  return KitOk;
}

KitStatus KitResizeInit(KitSize src, KitSize dst, KitInterpolation interpolation, void* specMemory,
                        void* /*initMemory*/, KitResizeSpec** spec) {
  if (specMemory == nullptr || spec == nullptr) return KitErrNullPointer;
  SpecLayout layout;
  const KitStatus status = PlanSpec(src, dst, interpolation, layout);
  if (status != KitOk) return status;
  auto* base = static_cast<std::uint8_t*>(specMemory);
  auto* prepared = new (specMemory) KitResizeSpec{src, dst, {}, {}};
  prepared->horizontal.first = reinterpret_cast<std::int32_t*>(base + layout.horizontalFirst);
  prepared->horizontal.weights = reinterpret_cast<std::int16_t*>(base + layout.horizontalWeights);
  prepared->vertical.first = reinterpret_cast<std::int32_t*>(base + layout.verticalFirst);
  prepared->vertical.weights = reinterpret_cast<std::int16_t*>(base + layout.verticalWeights);
  BuildAxisFilter(interpolation, src.width, dst.width, prepared->horizontal);
  BuildAxisFilter(interpolation, src.height, dst.height, prepared->vertical);
  *spec = prepared;
  return KitOk;
}

KitStatus KitResizeGetBufferSize(const KitResizeSpec* spec, int channels, std::size_t* workBytes) {
  if (spec == nullptr || workBytes == nullptr) return KitErrNullPointer;
  if (!ValidChannels(channels)) return KitErrChannels;
  *workBytes = RowPointerBytes(*spec) +
               static_cast<std::size_t>(spec->vertical.taps) * IntermediateRowBytes(*spec, channels);
  return KitOk;
}

KitStatus KitResize8u(int channels, const std::uint8_t* src, std::ptrdiff_t srcStep, std::uint8_t* dst,
                      std::ptrdiff_t dstStep, const KitResizeSpec* spec, void* workMemory) {
  if (src == nullptr || dst == nullptr || spec == nullptr || workMemory == nullptr) return KitErrNullPointer;
  if (!ValidChannels(channels)) return KitErrChannels;
  if (srcStep < static_cast<std::ptrdiff_t>(spec->src.width) * channels ||
      dstStep < static_cast<std::ptrdiff_t>(spec->dst.width) * channels) {
    return KitErrStep;
  }
  // The work buffer is a ring of horizontally filtered source rows, one slot
  // per vertical tap: the rows a destination row needs move forward only, so
  // each source row is filtered once.
  const int taps = spec->vertical.taps;
  auto* rows = static_cast<const std::int16_t**>(workMemory);
  auto* ring = reinterpret_cast<std::uint8_t*>(workMemory) + RowPointerBytes(*spec);
  const std::size_t slotBytes = IntermediateRowBytes(*spec, channels);
  const auto slot = [&](int sourceRow) {
    return reinterpret_cast<std::int16_t*>(ring + static_cast<std::size_t>(sourceRow % taps) * slotBytes);
  };
  const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(spec->dst.width) * channels;
  int filteredEnd = 0;
  for (int y = 0; y < spec->dst.height; ++y) {
    const int first = spec->vertical.first[y];
    for (int row = std::max(filteredEnd, first); row < first + taps; ++row) {
      ResizeRowHorizontal(channels, src + row * srcStep, spec->horizontal, spec->dst.width, slot(row));
    }
    filteredEnd = first + taps;
    for (int k = 0; k < taps; ++k) rows[k] = slot(first + k);
    ResizeRowVertical(rows, spec->vertical.weights + static_cast<std::ptrdiff_t>(y) * taps, taps, count,
                      dst + y * dstStep);
  }
  return KitOk;
}
