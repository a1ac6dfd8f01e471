#include "core/codec/video_decoder_vp80.h"

#include <vpx/vp8dx.h>

#include "core/codec/vp8_key_frame.h"

void* CreateVideoDecoder_VP80(DWORD version) {
  return MakeCoreComponent<CVideoDecoder_VP80, IVideoDecoder_VP80>(version);
}

HRESULT CVideoDecoder_VP80::Init(const FrameSize* size) {
  if (size == nullptr) return E_FAIL;
  // A second Init must not leak the decoder of the first.
  if (context_.iface != nullptr) Reset();
  width_ = size->width;
  height_ = size->height;
  vpx_codec_dec_cfg_t config{};
  config.threads = 1;
  return vpx_codec_dec_init(&context_, vpx_codec_vp8_dx(), &config, 0) == VPX_CODEC_OK ? S_OK : E_FAIL;
}

HRESULT CVideoDecoder_VP80::Decode(const BYTE* data, int size, VideoFrameDesc* frame) {
  if (data == nullptr || size <= 0 || frame == nullptr || context_.iface == nullptr) return E_FAIL;
  // libvpx would allocate its frames for whatever size a key frame declares.
  int declaredWidth = 0;
  int declaredHeight = 0;
  if (ReadVp8KeyFrameSize(data, size, &declaredWidth, &declaredHeight) &&
      (declaredWidth != width_ || declaredHeight != height_)) {
    return E_FAIL;
  }
  if (vpx_codec_decode(&context_, data, static_cast<unsigned int>(size), nullptr, 0) != VPX_CODEC_OK) return E_FAIL;
  vpx_codec_iter_t iterator = nullptr;
  const vpx_image_t* image = vpx_codec_get_frame(&context_, &iterator);
  if (image == nullptr) return S_OK;  // decoded, but not shown
  if (image->fmt != VPX_IMG_FMT_I420 || static_cast<int>(image->d_w) != width_ ||
      static_cast<int>(image->d_h) != height_) {
    return E_FAIL;
  }
  const int width = static_cast<int>(image->d_w);
  const int height = static_cast<int>(image->d_h);
  const int planeOrder[3] = {VPX_PLANE_Y, VPX_PLANE_V, VPX_PLANE_U};
  for (int p = 0; p < 3; ++p) {
    frame->plane[p] = image->planes[planeOrder[p]];
    frame->pitch[p] = image->stride[planeOrder[p]];
    // The chroma planes as libvpx holds them: an odd last column or row has
    // a chroma sample of its own.
    frame->width[p] = p == 0 ? width : (width + 1) / 2;
    frame->height[p] = p == 0 ? height : (height + 1) / 2;
  }
  frame->format = CORE_PIXFMT_YUV420P;
  return S_OK;
}

HRESULT CVideoDecoder_VP80::Reset() {
  vpx_codec_destroy(&context_);
  return S_OK;
}
