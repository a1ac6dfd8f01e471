#include "kit/media/mp3_encoder.h"

#include <cstring>
#include <new>

#include "kit/media/media_status.h"

namespace {

// The room layer III asks for beyond its longest frame: the callers of the
// component have always been held to it, though a frame never uses it.
constexpr std::size_t kLayer3Slack = 1024;

int CheckParams(const MP3EncoderParams& p) {
  if (p.layer < 1 || p.layer > 3 || (p.flag != 0 && p.flag != 1)) return KIT_ERR_INVALID_PARAMS;
  return p.option == 0 ? KIT_OK : KIT_ERR_UNSUPPORTED;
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
  // The encoder works in whole kilobits per second: the rest is dropped.
  const int kilobits = params.bitRate / 1000;
  if (params.layer == 3) {
    const int status = layer3_.Init({params.channels, params.sampleRate, kilobits, params.stereoMode != 0, params.flag == 1});
    if (status != KIT_OK) return status;
    samplesPerFrame_ = layer3_.SamplesPerFrame();
    maxFrameBytes_ = layer3_.MaxFrameBytes() + kLayer3Slack;
  } else {
    const int status = subband_.Init({params.layer, params.channels, params.sampleRate, kilobits, params.flag == 1});
    if (status != KIT_OK) return status;
    samplesPerFrame_ = subband_.SamplesPerFrame();
    maxFrameBytes_ = subband_.MaxFrameBytes();
  }
  samples_.reset(new (std::nothrow) std::int16_t[static_cast<std::size_t>(samplesPerFrame_) * params.channels]);
  if (!samples_) return KIT_ERR_ALLOC;
  layer_ = params.layer;
  channels_ = params.channels;
  return KIT_OK;
}

int MP3Encoder::GetFrame(MediaData* input, MediaData* output) {
  if (layer_ == 0) return KIT_ERR_NOT_INITIALIZED;
  if (input == nullptr || output == nullptr) return KIT_ERR_INVALID_PARAMS;
  const std::size_t frameBytes = static_cast<std::size_t>(samplesPerFrame_) * channels_ * sizeof(std::int16_t);
  if (input->DataSize() < frameBytes) return KIT_ERR_NOT_ENOUGH_DATA;
  const std::size_t room = output->BufferSize() - static_cast<std::size_t>(output->DataPointer() - output->BufferPointer());
  if (room < maxFrameBytes_) return KIT_ERR_NOT_ENOUGH_BUFFER;
  std::memcpy(samples_.get(), input->DataPointer(), frameBytes);
  std::size_t written = 0;
  if (layer_ == 3) {
    const int status = layer3_.EncodeFrame(samples_.get(), output->DataPointer(), &written);
    if (status != KIT_OK) return status;
  } else {
    written = subband_.EncodeFrame(samples_.get(), output->DataPointer(), room);
    if (written == 0) return KIT_ERR_FAILED;
  }
  input->MoveDataPointer(frameBytes);
  output->SetDataSize(written);
  return KIT_OK;
}

int MP3Encoder::Close() {
  layer3_.Close();
  samples_.reset();
  layer_ = 0;
  samplesPerFrame_ = 0;
  channels_ = 0;
  maxFrameBytes_ = 0;
  return KIT_OK;
}
