#include "kit/media/mpeg2_video_decoder.h"

#include <algorithm>

#include "kit/media/media_status.h"
#include "kit/media/picture_conversion.h"
#include "platform/try_grow.h"

namespace {
// Zero bytes after each picture, stuffing the syntax allows before a start
// code: a slice cut off by damage then meets its end inside the data.
// libavcodec reports a slice read past its data on its private context,
// which the codec context's log offset does not reach, so it would write
// to the host's standard error.
constexpr int kPictureStuffing = 64;
// A held picture that grows beyond this is taken as damage and sent as it
// is: no MPEG-1 picture comes near it (the largest video buffering verifier
// holds about 2 MB).
constexpr std::size_t kMaxHeldBytes = std::size_t{16} << 20;
constexpr std::size_t kNotQueued = static_cast<std::size_t>(-1);
}  // namespace

int MPEG2VideoDecoder::Init(const VideoDecoderParams& params) {
  Close();
  if (params.width < 1 || params.height < 1 || params.width > kMaxDimension || params.height > kMaxDimension ||
      params.streamType != KIT_STREAM_MPEG1_VIDEO || params.numThreads < 1) {
    return KIT_ERR_INVALID_PARAMS;
  }
  frame_.reset(av_frame_alloc());
  delivered_.reset(av_frame_alloc());
  // Damage is concealed, as a player wants, not refused. The zero stuffing
  // after each picture (kPictureStuffing) is legal, but it relies on these
  // flags: with AV_EF_BITSTREAM or AV_EF_AGGRESSIVE libavcodec takes the
  // zeros after the last slice for a slice that ends wrong, and drops the
  // last slice of every intact picture.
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

int MPEG2VideoDecoder::Discard() {
  if (!context_) return KIT_ERR_NOT_INITIALIZED;
  pending_.DropNewest(pending_.Size());
  held_.clear();
  avcodec_flush_buffers(context_.get());
  draining_ = false;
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
  framing_ = Framing::kUnknown;
  held_.clear();
  held_.shrink_to_fit();
  return KIT_OK;
}

// The pictures of `work` that `outline_` shows ended (every one when
// `all`) go to the queue; returns where the rest begins, or kNotQueued with
// nothing queued. libavcodec decodes one picture of a packet and drops the
// rest, so the data is handed over one picture at a time.
std::size_t MPEG2VideoDecoder::QueueWholePictures(const BYTE* work, bool all) {
  const std::vector<std::size_t>& ends = outline_.pictureEnds;
  std::size_t begin = 0;
  std::size_t queued = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (i + 1 == ends.size() && !all) break;
    if (ends[i] <= begin) continue;
    if (!pending_.Push(work + begin, ends[i] - begin, kPictureStuffing)) {
      pending_.DropNewest(queued);
      return kNotQueued;
    }
    ++queued;
    begin = ends[i];
  }
  return begin;
}

// A refused packet changes nothing: neither the queue nor what is held.
// So the memory it may need is taken first: what is held afterwards never
// exceeds what is held now and the packet.
int MPEG2VideoDecoder::SendPacket(MediaData& input) {
  const BYTE* data = input.DataPointer();
  std::size_t size = input.DataSize();
  input.MoveDataPointer(size);
  if (!TryGrow([&] { held_.reserve(held_.size() + size); })) return KIT_ERR_ALLOC;
  // A sequence of another size would make libavcodec allocate for it.
  const auto outline = [&](const BYTE* bytes, std::size_t count) {
    if (!OutlineVideoPacket(bytes, count, params_.width, params_.height, &outline_)) return KIT_ERR_ALLOC;
    return outline_.sequenceExtension || outline_.otherSize ? KIT_ERR_UNSUPPORTED : KIT_OK;
  };
  // Until the first sequence header, what is held is the tail of the data
  // before, where the header's start code may have begun; `first` takes it
  // in, and it stays held until the packet is taken.
  std::vector<BYTE> first;
  if (!sequenceSeen_) {
    if (!TryGrow([&] { first.reserve(held_.size() + size); })) return KIT_ERR_ALLOC;
    first.assign(held_.begin(), held_.end());
    first.insert(first.end(), data, data + size);
    const int outlined = outline(first.data(), first.size());
    if (outlined != KIT_OK) return outlined;
    if (outline_.firstSequenceHeader == first.size()) {
      constexpr std::size_t kPrefixBytes = 3;
      held_.assign(first.end() - static_cast<std::ptrdiff_t>(std::min(first.size(), kPrefixBytes)), first.end());
      return KIT_ERR_NOT_ENOUGH_DATA;
    }
    data = first.data() + outline_.firstSequenceHeader;
    size = first.size() - outline_.firstSequenceHeader;
  }
  const bool holding = sequenceSeen_ && !held_.empty();
  if (draining_) {
    avcodec_flush_buffers(context_.get());
    draining_ = false;
  }
  const PieceStart start = ClassifyPieceStart(data, size);
  // Zero bytes alone belong to no picture, unless they go on with one.
  if (start == PieceStart::kStuffing && !holding) return pending_.SendTo(context_.get()) ? KIT_OK : KIT_ERR_FAILED;

  if (holding && start != PieceStart::kPicture && held_.size() + size <= kMaxHeldBytes) {
    // The data goes on with the held picture: the stream comes in pieces.
    const std::size_t heldBytes = held_.size();
    held_.insert(held_.end(), data, data + size);
    const int outlined = outline(held_.data(), held_.size());
    if (outlined != KIT_OK) {
      held_.resize(heldBytes);
      return outlined;
    }
    const std::size_t rest = QueueWholePictures(held_.data(), false);
    if (rest == kNotQueued) {
      held_.resize(heldBytes);
      return KIT_ERR_FAILED;
    }
    if (start == PieceStart::kContinuation) framing_ = Framing::kPieces;
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(rest));
  } else {
    const int outlined = outline(data, size);
    if (outlined != KIT_OK) return outlined;
    // Data that opens a picture ends the held one; so the packet before
    // held a whole picture, and so may this one.
    const bool endsHeld = holding;
    if (endsHeld && !pending_.Push(held_.data(), held_.size(), kPictureStuffing)) return KIT_ERR_FAILED;
    const bool whole = framing_ == Framing::kWholePictures ||
                       (framing_ == Framing::kUnknown && endsHeld && start == PieceStart::kPicture);
    const std::size_t rest = QueueWholePictures(data, whole);
    if (rest == kNotQueued) {
      pending_.DropNewest(endsHeld ? 1 : 0);
      return KIT_ERR_FAILED;
    }
    if (whole) framing_ = Framing::kWholePictures;
    held_.assign(data + rest, data + size);
  }
  if (ClassifyPieceStart(held_.data(), held_.size()) == PieceStart::kStuffing) held_.clear();
  sequenceSeen_ = true;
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

// The end of the data ends the picture held, and what is queued goes in.
int MPEG2VideoDecoder::SendHeld() {
  if (sequenceSeen_ && !held_.empty()) {
    if (!pending_.Push(held_.data(), held_.size(), kPictureStuffing)) return KIT_ERR_FAILED;
    held_.clear();
  }
  return pending_.SendTo(context_.get()) ? KIT_OK : KIT_ERR_FAILED;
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
  int received = 0;
  if (input != nullptr && input->DataSize() > 0) {
    if (input->DataSize() > static_cast<std::size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE - kPictureStuffing)) {
      return KIT_ERR_INVALID_PARAMS;
    }
    const int sent = SendPacket(*input);
    if (sent != KIT_OK) return sent;
    received = avcodec_receive_frame(context_.get(), frame_.get());
  } else {
    if (SendHeld() != KIT_OK) return KIT_ERR_FAILED;
    received = avcodec_receive_frame(context_.get(), frame_.get());
    // libavcodec takes a packet it accepted while a picture waited only as
    // it is asked for the next picture, and the end of the data must come
    // after that: sent earlier, the end drops the packet. So a call without
    // data goes on until a picture comes or nothing is left.
    while (received == AVERROR(EAGAIN) && !draining_) {
      if (!pending_.Empty()) {
        if (!pending_.SendTo(context_.get())) return KIT_ERR_FAILED;
      } else {
        avcodec_send_packet(context_.get(), nullptr);
        draining_ = true;
      }
      received = avcodec_receive_frame(context_.get(), frame_.get());
    }
  }
  if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return KIT_ERR_NOT_ENOUGH_DATA;
  if (received < 0) return KIT_ERR_FAILED;
  const int status = Deliver(*output, planes);
  av_frame_unref(frame_.get());
  return status;
}
