#include "kit/media/mpeg4_video_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/media/media_status.h"

namespace {

constexpr int kMaxDimension = 8192;
constexpr int kMinQuantiser = 1;
constexpr int kMaxQuantiser = 31;
constexpr int kRateControlAverage = 1;
constexpr int kRateControlCapped = 2;

bool ParamsAcceptable(const MPEG4EncoderParams& p) {
  auto dimensionOk = [](int size) { return size > 0 && size < kMaxDimension && size % 2 == 0; };
  if (!dimensionOk(p.width) || !dimensionOk(p.height) || p.intraPeriod < 1) return false;
  if (p.rateControl == 0) return p.quantiser >= kMinQuantiser && p.quantiser <= kMaxQuantiser;
  return (p.rateControl == kRateControlAverage || p.rateControl == kRateControlCapped) && p.bitRate >= 1;
}

AVRational TimeBaseFor(double frameRate) {
  if (frameRate >= 1 && frameRate < INT32_MAX && frameRate == std::floor(frameRate))
    return AVRational{1, static_cast<int>(frameRate)};
  // The rates callers pass come as 32-bit floats: 29.97f lies below 29.97.
  const float rate = static_cast<float>(frameRate);
  if (rate >= 23.976f && rate <= 24.0f) return AVRational{1001, 24000};
  if (rate >= 29.97f && rate <= 30.0f) return AVRational{1001, 30000};
  return AVRational{1, 30};
}

CodedPictureType PictureTypeOf(const AVPacket& packet) {
  // Encoder statistics: quality (4 bytes), picture type, error count, ...
  std::size_t size = 0;
  const std::uint8_t* stats = av_packet_get_side_data(&packet, AV_PKT_DATA_QUALITY_STATS, &size);
  const int type = stats != nullptr && size > 4 ? int{stats[4]} : int{AV_PICTURE_TYPE_NONE};
  switch (type) {
    case AV_PICTURE_TYPE_I: return CodedPictureType::I;
    case AV_PICTURE_TYPE_P: return CodedPictureType::P;
    case AV_PICTURE_TYPE_B: return CodedPictureType::B;
    default: return (packet.flags & AV_PKT_FLAG_KEY) != 0 ? CodedPictureType::I : CodedPictureType::None;
  }
}

}  // namespace

int MPEG4VideoEncoder::Init(const MPEG4EncoderParams& params) {
  Close();
  if (!ParamsAcceptable(params)) return KIT_ERR_INVALID_PARAMS;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (codec == nullptr) return KIT_ERR_UNSUPPORTED;
  if (!session_.Allocate(codec)) {
    Close();
    return KIT_ERR_ALLOC;
  }
  AVCodecContext& c = *session_.context;
  AVFrame& frame = *session_.frame;
  c.width = params.width;
  c.height = params.height;
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.time_base = TimeBaseFor(params.frameRate);
  c.gop_size = params.intraPeriod;
  c.max_b_frames = 0;
  c.thread_count = std::max(params.numThreads, 1);
  c.thread_type = FF_THREAD_SLICE;
  const int range = std::max(params.searchWidthP, params.searchHeightP);
  if (range > 0) c.me_range = range;
  if (params.rateControl == 0) {
    c.flags |= AV_CODEC_FLAG_QSCALE;
    c.qmin = kMinQuantiser;
    c.global_quality = params.quantiser * FF_QP2LAMBDA;
    frame.quality = c.global_quality;
  } else {
    c.bit_rate = params.bitRate;
    if (params.rateControl == kRateControlCapped) {
      c.rc_max_rate = params.bitRate;
      c.rc_buffer_size = params.bitRate;
    }
  }
  if (!session_.KeepIntraPeriod() || session_.Open(codec) < 0) {
    Close();
    return KIT_ERR_INVALID_PARAMS;
  }
  frame.format = AV_PIX_FMT_YUV420P;
  frame.width = params.width;
  frame.height = params.height;
  return KIT_OK;
}

int MPEG4VideoEncoder::GetFrame(const Planar420Source& input, CodedVideoData* output) {
  if (!session_.context) return KIT_ERR_NOT_INITIALIZED;
  AVFrame& frame = *session_.frame;
  if (output == nullptr || input.width != frame.width || input.height != frame.height) return KIT_ERR_INVALID_PARAMS;
  for (int plane = 0; plane < 3; ++plane) {
    if (input.plane[plane] == nullptr) return KIT_ERR_INVALID_PARAMS;
    // libavcodec copies the planes and never writes them.
    frame.data[plane] = const_cast<BYTE*>(input.plane[plane]);
    frame.linesize[plane] = input.pitch[plane];
  }
  frame.pts = AV_NOPTS_VALUE;
  if (session_.EncodeFrame() < 0) return KIT_ERR_FAILED;
  AVPacket& packet = *session_.packet;
  const std::size_t room = output->BufferSize() - static_cast<std::size_t>(output->DataPointer() - output->BufferPointer());
  const std::size_t size = static_cast<std::size_t>(packet.size);
  int status = KIT_ERR_NOT_ENOUGH_BUFFER;
  if (size <= room) {
    std::memcpy(output->DataPointer(), packet.data, size);
    output->SetDataSize(size);
    output->pictureType = PictureTypeOf(packet);
    status = KIT_OK;
  }
  av_packet_unref(&packet);
  return status;
}

int MPEG4VideoEncoder::Close() {
  session_.Release();
  return KIT_OK;
}
