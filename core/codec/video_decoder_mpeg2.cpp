#include "core/codec/video_decoder_mpeg2.h"

#include "kit/media/media_status.h"

namespace {

constexpr int kPictureRowAlignment = 16;

VideoColorFormat PictureFormatFor(int pixelFormat) {
  switch (pixelFormat) {
    case CORE_PIXFMT_YV12:
      return VideoColorFormat::YV12;
    case CORE_PIXFMT_YUY2:
      return VideoColorFormat::YUY2;
    case CORE_PIXFMT_RGB555:
      return VideoColorFormat::RGB555;
    case CORE_PIXFMT_RGB565:
      return VideoColorFormat::RGB565;
    case CORE_PIXFMT_RGB24:
      return VideoColorFormat::RGB24;
    case CORE_PIXFMT_RGB32:
      return VideoColorFormat::RGB32;
    default:
      return VideoColorFormat::None;
  }
}

}  // namespace

void* CreateVideoDecoder_MPEG2(DWORD version) {
  return MakeCoreComponent<CVideoDecoder_MPEG2, IVideoDecoder_MPEG2>(version);
}

// The kit decoder refuses sizes MPEG-1 cannot have (more than 4,095 a
// side), closing the instance an earlier Init made.
HRESULT CVideoDecoder_MPEG2::Init(const FrameSize* size) {
  if (size == nullptr) return E_FAIL;
  // A new size needs a new output picture.
  picture_.ReleaseImage();
  pictureFormat_ = CORE_PIXFMT_NONE;
  VideoDecoderParams params;
  params.width = size->width;
  params.height = size->height;
  params.streamType = KIT_STREAM_MPEG1_VIDEO;
  params.numThreads = 1;
  if (decoder_.Init(params) != KIT_OK) return E_FAIL;
  VideoDecoderParams info;
  if (decoder_.GetInfo(&info) != KIT_OK) {
    decoder_.Close();
    return E_FAIL;
  }
  width_ = size->width;
  height_ = size->height;
  return S_OK;
}

bool CVideoDecoder_MPEG2::SetUpPicture(int format) {
  const VideoColorFormat pictureFormat = PictureFormatFor(format);
  if (pictureFormat == VideoColorFormat::None) return false;
  pictureFormat_ = CORE_PIXFMT_NONE;
  picture_.ReleaseImage();
  picture_.SetAlignment(kPictureRowAlignment);
  if (picture_.Init(width_, height_, pictureFormat) != KIT_OK || picture_.Alloc() != KIT_OK) {
    picture_.ReleaseImage();
    return false;
  }
  pictureFormat_ = format;
  return true;
}

HRESULT CVideoDecoder_MPEG2::Decode(const BYTE* data, int size, VideoFrameDesc* frame) {
  if (!decoder_.HasInstance() || frame == nullptr || size < 0 || (data == nullptr && size != 0)) return E_FAIL;
  const bool pictureReady = pictureFormat_ != CORE_PIXFMT_NONE && frame->format == pictureFormat_;
  if (!pictureReady && !SetUpPicture(frame->format)) return E_FAIL;
  // Decoders only read their input.
  input_.SetBuffer(const_cast<BYTE*>(data), static_cast<std::size_t>(size), static_cast<std::size_t>(size));
  BYTE* planes[VideoData::kMaxPlanes] = {};
  const int status = decoder_.GetFrame(&input_, &picture_, planes);
  if (status == KIT_ERR_NOT_ENOUGH_DATA) return S_FALSE;
  if (status != KIT_OK) return E_FAIL;
  for (int p = 0; p < 4; ++p) {
    const bool present = p < picture_.PlaneCount();
    frame->plane[p] = present ? planes[p] : nullptr;
    frame->pitch[p] = present ? picture_.PlanePitch(p) : 0;
    frame->width[p] = present ? picture_.PlaneWidth(p) : 0;
    frame->height[p] = present ? picture_.PlaneHeight(p) : 0;
  }
  return S_OK;
}

HRESULT CVideoDecoder_MPEG2::Flush() { return decoder_.Discard() == KIT_OK ? S_OK : E_FAIL; }

HRESULT CVideoDecoder_MPEG2::Reset() {
  picture_.ReleaseImage();
  pictureFormat_ = CORE_PIXFMT_NONE;
  input_.Release();
  decoder_.Close();
  return S_OK;
}
