#include "kit/media/mp3_decoder.h"

#include <cstring>

#include "kit/media/media_status.h"
#include "kit/media/mpeg_audio_header.h"

namespace {
constexpr int kBytesPerSample = 2;
constexpr std::size_t kHeaderTail = 3;  // bytes that may begin a header cut off by the data's end
}  // namespace

int MP3Decoder::Init(const MP3DecoderParams& params) {
  Close();
  if (params.numThreads < 1) return KIT_ERR_INVALID_PARAMS;
  packet_.reset(av_packet_alloc());
  frame_.reset(av_frame_alloc());
  if (!packet_ || !frame_) {
    Close();
    return KIT_ERR_ALLOC;
  }
  threads_ = params.numThreads;
  initialized_ = true;
  return KIT_OK;
}

int MP3Decoder::Close() {
  context_.reset();
  packet_.reset();
  frame_.reset();
  openLayer_ = 0;
  initialized_ = false;
  return KIT_OK;
}

AVCodecContext* MP3Decoder::DecoderFor(int layer) {
  if (context_ && openLayer_ == layer) return context_.get();
  static constexpr const char* kDecoderNames[] = {"mp1", "mp2", "mp3"};
  // A frame whose checksum does not match is refused rather than played.
  context_ = OpenAvDecoder(avcodec_find_decoder_by_name(kDecoderNames[layer - 1]), threads_,
                           AV_EF_CRCCHECK | AV_EF_EXPLODE);
  openLayer_ = context_ ? layer : 0;
  return context_.get();
}

bool MP3Decoder::DecodeInto(const BYTE* frameData, int frameBytes, BYTE* pcm, int pcmBytes, int channels) {
  AVCodecContext* context = DecoderFor(openLayer_);
  if (context == nullptr) return false;
  // libavcodec copies an unowned packet into a padded buffer of its own.
  packet_->data = const_cast<BYTE*>(frameData);
  packet_->size = frameBytes;
  const int sent = avcodec_send_packet(context, packet_.get());
  packet_->data = nullptr;
  packet_->size = 0;
  if (sent < 0 || avcodec_receive_frame(context, frame_.get()) < 0) return false;
  const AVFrame& frame = *frame_;
  const bool interleaved = frame.format == AV_SAMPLE_FMT_S16;
  const bool planar = frame.format == AV_SAMPLE_FMT_S16P;
  const bool fits = frame.nb_samples * channels * kBytesPerSample == pcmBytes && frame.ch_layout.nb_channels == channels;
  if (fits && interleaved) {
    std::memcpy(pcm, frame.data[0], static_cast<std::size_t>(pcmBytes));
  } else if (fits && planar) {
    auto* out = reinterpret_cast<int16_t*>(pcm);
    for (int i = 0; i < frame.nb_samples; ++i) {
      for (int c = 0; c < channels; ++c) *out++ = reinterpret_cast<const int16_t*>(frame.data[c])[i];
    }
  }
  av_frame_unref(frame_.get());
  return fits && (interleaved || planar);
}

int MP3Decoder::GetFrame(MediaData* input, AudioData* output) {
  if (!initialized_) return KIT_ERR_NOT_INITIALIZED;
  if (input == nullptr || output == nullptr) return KIT_ERR_INVALID_PARAMS;
  MpegAudioHeader header{};
  const std::size_t offset = FindMpegAudioHeader(input->DataPointer(), input->DataSize(), &header);
  if (offset == input->DataSize()) {
    input->MoveDataPointer(offset > kHeaderTail ? offset - kHeaderTail : 0);
    return KIT_ERR_NOT_ENOUGH_DATA;
  }
  input->MoveDataPointer(offset);
  if (input->DataSize() < static_cast<std::size_t>(header.frameBytes)) return KIT_ERR_NOT_ENOUGH_DATA;

  const int pcmBytes = header.samplesPerFrame * header.channels * kBytesPerSample;
  if (output->BufferSize() < static_cast<std::size_t>(pcmBytes)) return KIT_ERR_NOT_ENOUGH_BUFFER;
  if (!DecoderFor(header.layer)) return KIT_ERR_FAILED;

  BYTE* pcm = output->DataPointer();
  if (!DecodeInto(input->DataPointer(), header.frameBytes, pcm, pcmBytes, header.channels)) {
    std::memset(pcm, 0, static_cast<std::size_t>(pcmBytes));
  }
  input->MoveDataPointer(static_cast<std::size_t>(header.frameBytes));
  output->SetDataSize(static_cast<std::size_t>(pcmBytes));
  output->channels = header.channels;
  output->samplesPerSec = header.sampleRate;
  output->bitsPerSample = 8 * kBytesPerSample;
  return KIT_OK;
}
