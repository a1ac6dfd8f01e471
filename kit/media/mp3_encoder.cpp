#include "kit/media/mp3_encoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "kit/media/media_status.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace {

constexpr int kSampleRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr int kLowestMpeg1Rate = 32000;
constexpr int kLowestLayer2Rate = 16000;
constexpr std::size_t kLayer3Slack = 1024;

// Kilobits per second that a layer allows, by MPEG-1 or the lower sample
// rates of MPEG-2 (and 2.5).
constexpr int kMpeg1Layer2Rates[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr int kMpeg1Layer3Rates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kLowRateLayer23Rates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

template <std::size_t N>
bool Contains(const int (&values)[N], int value) {
  return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

// The encoder works in whole kilobits per second: the rest is dropped.
int Kilobits(int bitRate) { return bitRate / 1000; }

bool BitRateAllowed(int layer, int sampleRate, int bitRate) {
  const int kilobits = Kilobits(bitRate);
  if (sampleRate < kLowestMpeg1Rate) return Contains(kLowRateLayer23Rates, kilobits);
  return layer == 2 ? Contains(kMpeg1Layer2Rates, kilobits) : Contains(kMpeg1Layer3Rates, kilobits);
}

int CheckParams(const MP3EncoderParams& p) {
  if (p.layer < 1 || p.layer > 3 || (p.flag != 0 && p.flag != 1) || !Contains(kSampleRates, p.sampleRate) ||
      p.channels < 1 || p.channels > 2)
    return KIT_ERR_INVALID_PARAMS;
  if (p.layer == 1 || p.option != 0 || (p.layer == 2 && p.sampleRate < kLowestLayer2Rate)) return KIT_ERR_UNSUPPORTED;
  return BitRateAllowed(p.layer, p.sampleRate, p.bitRate) ? KIT_OK : KIT_ERR_INVALID_PARAMS;
}

}  // namespace

int MP3Encoder::Init(const MP3EncoderParams& params) {
  Close();
  const int status = CheckParams(params);
  if (status != KIT_OK) return status;
  const int opened = Open(params);
  if (opened != KIT_OK) Close();
  return opened;
}

int MP3Encoder::Open(const MP3EncoderParams& params) {
  const AVCodec* codec = avcodec_find_encoder_by_name(params.layer == 3 ? "libmp3lame" : "mp2");
  if (codec == nullptr) return KIT_ERR_UNSUPPORTED;
  if (!session_.Allocate(codec)) return KIT_ERR_ALLOC;
  AVCodecContext& c = *session_.context;
  AVFrame& frame = *session_.frame;
  c.sample_rate = params.sampleRate;
  const int bitRate = Kilobits(params.bitRate) * 1000;
  c.bit_rate = bitRate;
  av_channel_layout_default(&c.ch_layout, params.channels);
  // libmp3lame takes planar samples, mp2 interleaved ones.
  c.sample_fmt = params.layer == 3 ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16;
  if (params.layer == 3) {
    av_opt_set_int(c.priv_data, "joint_stereo", params.stereoMode != 0, 0);
    av_opt_set_int(c.priv_data, "reservoir", params.flag == 0, 0);
  }
  if (session_.Open(codec) < 0) return KIT_ERR_INVALID_PARAMS;

  samplesPerFrame_ = c.frame_size;
  channels_ = params.channels;
  frame.format = c.sample_fmt;
  frame.nb_samples = samplesPerFrame_;
  frame.sample_rate = c.sample_rate;
  if (av_channel_layout_copy(&frame.ch_layout, &c.ch_layout) < 0 || av_frame_get_buffer(&frame, 0) < 0)
    return KIT_ERR_ALLOC;
  // The longest frame: bit rate x frame duration, plus the padding byte.
  maxFrameBytes_ = static_cast<std::size_t>(std::int64_t{samplesPerFrame_} / 8 * bitRate / params.sampleRate + 1);
  if (params.layer == 3) maxFrameBytes_ += kLayer3Slack;
  return KIT_OK;
}

void MP3Encoder::CopySamples(const BYTE* pcm) {
  const std::size_t sampleCount = static_cast<std::size_t>(samplesPerFrame_) * channels_;
  AVFrame& frame = *session_.frame;
  if (session_.context->sample_fmt == AV_SAMPLE_FMT_S16) {
    std::memcpy(frame.data[0], pcm, sampleCount * sizeof(std::int16_t));
    return;
  }
  for (int channel = 0; channel < channels_; ++channel) {
    auto* plane = reinterpret_cast<std::int16_t*>(frame.data[channel]);
    for (int i = 0; i < samplesPerFrame_; ++i)
      std::memcpy(&plane[i], pcm + (static_cast<std::size_t>(i) * channels_ + channel) * 2, sizeof(std::int16_t));
  }
}

int MP3Encoder::GetFrame(MediaData* input, MediaData* output) {
  if (!session_.context) return KIT_ERR_NOT_INITIALIZED;
  if (input == nullptr || output == nullptr) return KIT_ERR_INVALID_PARAMS;
  const std::size_t frameBytes = static_cast<std::size_t>(samplesPerFrame_) * channels_ * 2;
  if (input->DataSize() < frameBytes) return KIT_ERR_NOT_ENOUGH_DATA;
  const std::size_t room = output->BufferSize() - static_cast<std::size_t>(output->DataPointer() - output->BufferPointer());
  if (room < maxFrameBytes_) return KIT_ERR_NOT_ENOUGH_BUFFER;
  // The frame is reused: libavcodec drops its reference once it has coded it.
  if (av_frame_make_writable(session_.frame.get()) < 0) return KIT_ERR_ALLOC;
  CopySamples(input->DataPointer());
  const int encoded = session_.EncodeFrame();
  const bool heldBack = encoded == AVERROR(EAGAIN);
  if (encoded < 0 && !heldBack) return KIT_ERR_FAILED;
  input->MoveDataPointer(frameBytes);
  if (heldBack) {
    output->SetDataSize(0);
    return KIT_OK;
  }
  AVPacket& packet = *session_.packet;
  const std::size_t size = static_cast<std::size_t>(packet.size);
  // One frame never exceeds the bound checked above.
  const bool fits = size <= room;
  if (fits) {
    std::memcpy(output->DataPointer(), packet.data, size);
    output->SetDataSize(size);
  }
  av_packet_unref(&packet);
  return fits ? KIT_OK : KIT_ERR_NOT_ENOUGH_BUFFER;
}

int MP3Encoder::Close() {
  session_.Release();
  samplesPerFrame_ = 0;
  channels_ = 0;
  maxFrameBytes_ = 0;
  return KIT_OK;
}
