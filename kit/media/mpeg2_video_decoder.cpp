#include "kit/media/mpeg2_video_decoder.h"

#include "kit/media/media_status.h"
#include "kit/media/picture_conversion.h"

namespace {
constexpr int kMaxDimension = 65535;
// Zero bytes after each picture, stuffing the syntax allows before a start
// code: a slice cut off by damage then meets its end inside the data.
// libavcodec reports a slice read past its data on its private context,
// which the codec context's log offset does not reach, so it would write
// to the host's standard error.
constexpr int kPictureStuffing = 64;
}  // namespace

int MPEG2VideoDecoder::Init(const VideoDecoderParams& params) {
  Close();
  if (params.width < 1 || params.height < 1 || params.width > kMaxDimension || params.height > kMaxDimension ||
      params.streamType != KIT_STREAM_MPEG1_VIDEO || params.numThreads < 1) {
    return KIT_ERR_INVALID_PARAMS;
  }
  frame_.reset(av_frame_alloc());
  delivered_.reset(av_frame_alloc());
  // Damage is concealed, as a player wants, not refused.
  context_ = OpenAvDecoder(avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO), params.numThreads, AV_EF_CRCCHECK);
  if (!frame_ || !delivered_ || !context_) {
    Close();
    return KIT_ERR_FAILED;
  }
  params_ = params;
  return KIT_OK;
}

int MPEG2VideoDecoder::GetInfo(VideoDecoderParams* info) const {
  if (!context_) return KIT_ERR_NOT_INITIALIZED;
  if (info == nullptr) return KIT_ERR_INVALID_PARAMS;
  *info = params_;
  return KIT_OK;
}

int MPEG2VideoDecoder::Close() {
  pending_.Clear();
  context_.reset();
  frame_.reset();
  delivered_.reset();
  pool_.Detach();
  params_ = {};
  sequenceSeen_ = false;
  draining_ = false;
  poolAttached_ = false;
  return KIT_OK;
}

int MPEG2VideoDecoder::SendPacket(MediaData& input) {
  const BYTE* data = input.DataPointer();
  const std::size_t size = input.DataSize();
  input.MoveDataPointer(size);
  OutlineVideoPacket(data, size, params_.width, params_.height, &outline_);
  if (outline_.sequenceExtension) return KIT_ERR_UNSUPPORTED;
  // A sequence of another size would make libavcodec allocate for it.
  if (outline_.otherSize) return KIT_ERR_UNSUPPORTED;
  std::size_t begin = 0;
  if (!sequenceSeen_) {
    if (outline_.firstSequenceHeader == size) return KIT_ERR_NOT_ENOUGH_DATA;
    begin = outline_.firstSequenceHeader;
    sequenceSeen_ = true;
  }
  if (draining_) {
    avcodec_flush_buffers(context_.get());
    draining_ = false;
  }
  // libavcodec decodes one picture of a packet and drops the rest, so a
  // packet is handed over one picture at a time.
  for (const std::size_t end : outline_.pictureEnds) {
    if (end <= begin) continue;
    if (!pending_.Push(data + begin, static_cast<int>(end - begin), kPictureStuffing)) return KIT_ERR_FAILED;
    begin = end;
  }
  return pending_.SendTo(context_.get()) ? KIT_OK : KIT_ERR_FAILED;
}

int MPEG2VideoDecoder::Deliver(VideoData& output, BYTE* planes[VideoData::kMaxPlanes]) {
  const AVFrame& frame = *frame_;
  PlanarLayout layout;
  if (PlanarLayoutOf(output, &layout) && HasPitchesOf(frame, layout)) {
    av_frame_unref(delivered_.get());
    av_frame_move_ref(delivered_.get(), frame_.get());
    planes[0] = delivered_->data[0];
    planes[output.UPlane()] = delivered_->data[1];
    planes[output.VPlane()] = delivered_->data[2];
    return KIT_OK;
  }
  if (frame.format != AV_PIX_FMT_YUV420P) return KIT_ERR_UNSUPPORTED;
  const Planar420Source source{{frame.data[0], frame.data[1], frame.data[2]},
                               {frame.linesize[0], frame.linesize[1], frame.linesize[2]},
                               frame.width,
                               frame.height};
  const int status = ConvertPlanar420(source, output);
  if (status != KIT_OK) return status;
  av_frame_unref(delivered_.get());
  for (int p = 0; p < VideoData::kMaxPlanes; ++p) planes[p] = output.PlanePointer(p);
  return KIT_OK;
}

int MPEG2VideoDecoder::GetFrame(MediaData* input, VideoData* output, BYTE* planes[VideoData::kMaxPlanes]) {
  if (!context_) return KIT_ERR_NOT_INITIALIZED;
  if (output == nullptr || planes == nullptr) return KIT_ERR_INVALID_PARAMS;
  if (!poolAttached_) {
    // The layout is fixed before the first picture: libavcodec keeps the
    // pitches it saw first for the whole stream.
    PlanarLayout layout;
    if (PlanarLayoutOf(*output, &layout)) pool_.Attach(*context_, layout);
    poolAttached_ = true;
  }
  if (input != nullptr && input->DataSize() > 0) {
    if (input->DataSize() > static_cast<std::size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE - kPictureStuffing)) {
      return KIT_ERR_INVALID_PARAMS;
    }
    const int sent = SendPacket(*input);
    if (sent != KIT_OK) return sent;
  } else if (!pending_.SendTo(context_.get())) {
    return KIT_ERR_FAILED;
  } else if (pending_.Empty() && !draining_) {
    // Draining starts once every queued packet is in.
    avcodec_send_packet(context_.get(), nullptr);
    draining_ = true;
  }
  const int received = avcodec_receive_frame(context_.get(), frame_.get());
  if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return KIT_ERR_NOT_ENOUGH_DATA;
  if (received < 0) return KIT_ERR_FAILED;
  const int status = Deliver(*output, planes);
  av_frame_unref(frame_.get());
  return status;
}
