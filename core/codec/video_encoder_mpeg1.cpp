#include "core/codec/video_encoder_mpeg1.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/codec/skipped_picture_writer.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace {

constexpr int kRateModeFixedQuantiser = 0;
constexpr int kRateModeBitRate = 1;
constexpr int kMinQuantiser = 2;
constexpr int kMaxQuantiser = 31;
// libavcodec's old encode call refused pictures whose padded area reached
// this many samples.
constexpr std::int64_t kMaxPaddedArea = 0x1FFFFFFF;

// The picture rates an MPEG-1 sequence header can name (ISO/IEC 11172-2).
constexpr AVRational kPictureRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}};

bool IsMpeg1PictureRate(const Mpeg1EncoderSettings& settings) {
  const std::int64_t num = settings.frameRateNumerator;
  const std::int64_t den = settings.frameRateDenominator;
  if (num <= 0 || den <= 0) return false;
  return std::any_of(std::begin(kPictureRates), std::end(kPictureRates),
                     [&](AVRational rate) { return num * rate.den == den * rate.num; });
}

// The least bytes of a stream's first picture as libavcodec writes it:
// sequence, group and picture headers (28 bytes), then one slice per row of
// macroblocks (a start code and 6 bits) whose intra macroblocks carry no
// more than a DC difference of size 0 or 1 in each block (30 bits). The
// output buffer of a smaller picture cannot hold it.
std::int64_t LeastFirstPictureBytes(int width, int height) {
  const std::int64_t columns = (std::int64_t{width} + 15) / 16;
  const std::int64_t rows = (std::int64_t{height} + 15) / 16;
  return 28 + rows * (4 + (6 + 30 * columns + 7) / 8);
}

int PicturesPerSecond(const Mpeg1EncoderSettings& settings) {
  const std::int64_t den = settings.frameRateDenominator;
  return static_cast<int>((settings.frameRateNumerator + den / 2) / den);
}

}  // namespace

void* CreateVideoEncoder_MPEG1(DWORD version) {
  return MakeCoreComponent<CVideoEncoder_MPEG1, IVideoEncoder_MPEG1>(version);
}

HRESULT CVideoEncoder_MPEG1::Init(int format, int width, int height, const Mpeg1EncoderSettings* settings) {
  Reset();
  if (format != CORE_PIXFMT_YUV420P || settings == nullptr) return E_INVALIDARG;
  width_ = width;
  height_ = height;
  settings_ = *settings;
  const std::int64_t capacity = std::int64_t{width} * height * 3;
  if (!OpenEncoder() || capacity < LeastFirstPictureBytes(width, height)) {
    session_.Release();
    return E_FAIL;
  }
  capacity_ = static_cast<int>(std::min<std::int64_t>(capacity, INT32_MAX));
  numbering_.Start(settings_.gopSize, PicturesPerSecond(settings_));
  nextPts_ = 0;
  heldSkips_ = 0;
  return S_OK;
}

bool CVideoEncoder_MPEG1::OpenEncoder() {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  if (!IsMpeg1PictureRate(settings_) || !session_.Allocate(codec)) return false;
  AVCodecContext& c = *session_.context;
  AVFrame& picture = *session_.frame;
  c.width = width_;
  c.height = height_;
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.time_base = AVRational{settings_.frameRateDenominator, settings_.frameRateNumerator};
  c.gop_size = settings_.gopSize;
  c.max_b_frames = 0;
  c.mb_decision = FF_MB_DECISION_SIMPLE;
  c.qmin = kMinQuantiser;
  c.qmax = kMaxQuantiser;
  c.i_quant_factor = -0.8f;
  c.i_quant_offset = 0.0f;
  c.thread_count = 1;
  // Without B pictures each picture can leave in the call that brought it,
  // but libavcodec holds one back unless told low delay, which it grants
  // MPEG-1 only below strict compliance. The picture rate, which that
  // would also loosen, is checked above.
  c.flags |= AV_CODEC_FLAG_LOW_DELAY;
  c.strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
  c.bit_rate = settings_.bitRate;
  if (settings_.rateMode == kRateModeBitRate) {
    // libavcodec's rate control aborts the process on the first picture
    // when it has no bits to spend.
    if (settings_.bitRate < 1) return false;
    c.bit_rate_tolerance = static_cast<int>(std::min<std::int64_t>(std::int64_t{10} * settings_.bitRate, INT32_MAX));
    c.qcompress = 0.5f;
    c.qblur = 0.5f;
    c.max_qdiff = 3;
    c.rc_max_rate = 0;
    c.rc_min_rate = 0;
    c.rc_buffer_size = 0;
    av_opt_set_double(c.priv_data, "rc_buf_aggressivity", 1.0, 0);
  } else if (settings_.rateMode == kRateModeFixedQuantiser) {
    c.flags |= AV_CODEC_FLAG_QSCALE;
    const int quality = std::clamp(settings_.quantiser, kMinQuantiser, kMaxQuantiser) * FF_QP2LAMBDA;
    c.global_quality = quality;
    picture.quality = quality;
  } else {
    return false;
  }
  av_opt_set_int(c.priv_data, "lmin", kMinQuantiser * FF_QP2LAMBDA, 0);
  av_opt_set_int(c.priv_data, "lmax", kMaxQuantiser * FF_QP2LAMBDA, 0);
  if (!session_.KeepIntraPeriod() || session_.Open(codec) < 0) return false;

  picture.format = AV_PIX_FMT_YUV420P;
  picture.width = width_;
  picture.height = height_;
  return true;
}

bool CVideoEncoder_MPEG1::SizeCodable() const {
  return width_ > 0 && height_ > 0 && (std::int64_t{width_} + 128) * (std::int64_t{height_} + 128) < kMaxPaddedArea;
}

HRESULT CVideoEncoder_MPEG1::Encode(BYTE** planes, int* pitches, BYTE* out, int* outSize, int* pictureType) {
  if (outSize == nullptr) return E_FAIL;
  if (!session_.context || out == nullptr) {
    *outSize = -1;
    return E_FAIL;
  }
  if (planes == nullptr) {
    *outSize = SizeCodable() ? EncodeVideoFrame(out, nullptr, nullptr) : -1;
    return S_OK;
  }
  if (pitches == nullptr || pictureType == nullptr || planes[0] == nullptr || planes[1] == nullptr ||
      planes[2] == nullptr) {
    *outSize = -1;
    return E_FAIL;
  }
  AVFrame& picture = *session_.frame;
  for (int plane = 0; plane < 3; ++plane) {
    picture.data[plane] = planes[plane];
    picture.linesize[plane] = pitches[plane];
  }
  picture.data[3] = nullptr;
  picture.linesize[3] = 0;
  int type = 0;
  *outSize = SizeCodable() ? EncodeVideoFrame(out, &picture, &type) : -1;
  if (*outSize < 0) return E_FAIL;
  *pictureType = type >= AV_PICTURE_TYPE_I && type <= AV_PICTURE_TYPE_B ? type : 0;
  return S_OK;
}

int CVideoEncoder_MPEG1::EncodeVideoFrame(BYTE* out, AVFrame* picture, int* pictureType) {
  if (picture == nullptr) return EncodeSkippedPicture(out);
  // Groups are counted here, skipped pictures included; libavcodec is told
  // when one opens.
  picture->pict_type = numbering_.GroupDue() ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  // Stamped with its display number, skipped pictures counted, so that the
  // rate control steers toward the bits due for the time that has passed
  // rather than for the pictures it has coded. A picture that failed took
  // its stamp along: libavcodec refuses stamps that do not increase.
  picture->pts = std::max<std::int64_t>(numbering_.NextPicture(), nextPts_);
  nextPts_ = picture->pts + 1;
  if (session_.EncodeFrame() < 0) return -1;
  AVPacket& packet = *session_.packet;
  int written = -1;
  if (packet.size <= capacity_) {
    std::memcpy(out, packet.data, static_cast<std::size_t>(packet.size));
    *pictureType = numbering_.TakeCodedPicture(out, static_cast<std::size_t>(packet.size));
    written = packet.size + WriteHeldSkips(out + packet.size, capacity_ - packet.size);
  }
  av_packet_unref(&packet);
  return written;
}

int CVideoEncoder_MPEG1::WriteSkip(BYTE* out, int capacity) {
  const int written =
      WriteSkippedPicture(numbering_.NextTemporalReference(), MacroblockCount(width_, height_), out, capacity);
  if (written > 0) numbering_.TakeSkippedPicture();
  return written;
}

int CVideoEncoder_MPEG1::EncodeSkippedPicture(BYTE* out) {
  if (numbering_.SkippedPictureDue()) return WriteSkip(out, capacity_);
  // No more can follow the first picture than its buffer holds.
  if (heldSkips_ < capacity_) ++heldSkips_;
  return 0;
}

int CVideoEncoder_MPEG1::WriteHeldSkips(BYTE* out, int capacity) {
  if (!numbering_.SkippedPictureDue()) return 0;
  int written = 0;
  for (; heldSkips_ > 0; --heldSkips_) {
    const int bytes = WriteSkip(out + written, capacity - written);
    if (bytes <= 0) break;
    written += bytes;
  }
  // Those that do not fit behind the picture are dropped: the next call's
  // picture belongs to the next display time.
  heldSkips_ = 0;
  return written;
}

HRESULT CVideoEncoder_MPEG1::Reset() {
  width_ = 0;
  height_ = 0;
  capacity_ = 0;
  session_.Release();
  return S_OK;
}
