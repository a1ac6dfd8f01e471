#include "core/video/image_resizer.h"

#include <cstddef>

#include "platform/memory.h"

namespace {

constexpr std::size_t kKitAlignment = 32;

// An unknown code leaves `interpolation` as it was.
void ApplyInterpolationCode(int code, KitInterpolation& interpolation) {
  switch (code) {
    case IMAGE_RESIZE_NEAREST: interpolation = KitInterpolation::Nearest; break;
    case IMAGE_RESIZE_LINEAR: interpolation = KitInterpolation::Linear; break;
    case IMAGE_RESIZE_CUBIC: interpolation = KitInterpolation::Cubic; break;
    case IMAGE_RESIZE_SUPER: interpolation = KitInterpolation::Super; break;
    case IMAGE_RESIZE_LANCZOS: interpolation = KitInterpolation::Lanczos; break;
    default: break;
  }
}

// A zero size needs no block.
bool AllocateIfNeeded(std::size_t bytes, void*& block) {
  if (bytes == 0) return true;
  block = _aligned_malloc(bytes, kKitAlignment);
  return block != nullptr;
}

}  // namespace

CImageResizer::CImageResizer() { Reset(); }

CImageResizer::~CImageResizer() { Reset(); }

HRESULT CImageResizer::Init(int channels, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                            int interpolation) {
  if (channels != 1 && channels != 3 && channels != 4) return E_INVALIDARG;
  channels_ = channels;
  srcWidth_ = srcWidth;
  srcHeight_ = srcHeight;
  dstWidth_ = dstWidth;
  dstHeight_ = dstHeight;
  ApplyInterpolationCode(interpolation, interpolation_);
  FreeKitBuffers();
  const HRESULT result = PrepareKitState();
  if (FAILED(result)) FreeKitBuffers();
  return result;
}

HRESULT CImageResizer::PrepareKitState() {
  const KitSize src{srcWidth_, srcHeight_};
  const KitSize dst{dstWidth_, dstHeight_};
  std::size_t specBytes = 0;
  std::size_t initBytes = 0;
  if (KitResizeGetSize(src, dst, interpolation_, &specBytes, &initBytes) != KitOk) return E_FAIL;
  if (!AllocateIfNeeded(specBytes, specMemory_) || !AllocateIfNeeded(initBytes, initMemory_)) return E_FAIL;
  if (KitResizeInit(src, dst, interpolation_, specMemory_, initMemory_, &spec_) != KitOk) return E_FAIL;
  std::size_t workBytes = 0;
  if (KitResizeGetBufferSize(spec_, channels_, &workBytes) != KitOk) return E_FAIL;
  workMemory_ = _aligned_malloc(workBytes, kKitAlignment);
  return workMemory_ != nullptr ? S_OK : E_FAIL;
}

HRESULT CImageResizer::Resize(const BYTE* src, int srcStep, BYTE* dst, int dstStep) {
  if (channels_ != 1 && channels_ != 3 && channels_ != 4) return E_FAIL;
  return KitResize8u(channels_, src, srcStep, dst, dstStep, spec_, workMemory_) == KitOk ? S_OK : E_FAIL;
}

HRESULT CImageResizer::Reset() {
  channels_ = 0;
  srcWidth_ = srcHeight_ = dstWidth_ = dstHeight_ = 0;
  interpolation_ = KitInterpolation::Nearest;
  FreeKitBuffers();
  return S_OK;
}

void CImageResizer::FreeKitBuffers() {
  _aligned_free(specMemory_);
  _aligned_free(initMemory_);
  _aligned_free(workMemory_);
  specMemory_ = initMemory_ = workMemory_ = nullptr;
  spec_ = nullptr;
}

void* CreateImageResizer(DWORD version) {
  return MakeCoreComponent<CImageResizer, IImageResizer>(version);
}
