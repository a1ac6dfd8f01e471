#include "kit/media/layer3_encoder.h"

#include <cstring>

#include "kit/media/media_status.h"
#include "kit/media/mpeg_audio_header.h"

extern "C" {
#include <shine/layer3.h>
}

namespace {

// The record libshine writes its bit stream through: its output buffer,
// the buffer's size, the bytes in it, and a 32-bit cache with its free bits.
struct ShineBitStream {
  unsigned char* data;
  int size;
  int position;
  unsigned cache;
  int freeBits;
};

// The record lies near the start of libshine's state, which is far larger.
constexpr std::size_t kSearchBytes = 512;
constexpr std::size_t kMaxCachedBytes = 3;

}  // namespace

int Layer3Encoder::Init(const Layer3EncoderParams& params) {
  Close();
  if (params.channels < 1 || params.channels > 2 || shine_check_config(params.sampleRate, params.kilobits) < 0)
    return KIT_ERR_INVALID_PARAMS;
  shine_config_t config;
  shine_set_config_mpeg_defaults(&config.mpeg);
  config.wave.channels = params.channels == 1 ? PCM_MONO : PCM_STEREO;
  config.wave.samplerate = params.sampleRate;
  config.mpeg.bitr = params.kilobits;
  config.mpeg.mode = params.channels == 1 ? MONO : (params.jointStereo ? JOINT_STEREO : STEREO);
  shine_ = shine_initialise(&config);
  if (shine_ == nullptr) return KIT_ERR_ALLOC;
  samplesPerFrame_ = shine_samples_per_pass(shine_);
  maxFrameBytes_ = static_cast<std::size_t>(samplesPerFrame_ / 8 * params.kilobits * 1000 / params.sampleRate + 1);
  return KIT_OK;
}

void Layer3Encoder::Close() {
  if (shine_ != nullptr) shine_close(shine_);
  shine_ = nullptr;
  samplesPerFrame_ = 0;
  maxFrameBytes_ = 0;
  carried_ = 0;
  cacheOffset_ = -1;
}

int Layer3Encoder::EncodeFrame(std::int16_t* pcm, BYTE* out, std::size_t* written) {
  if (shine_ == nullptr) return KIT_ERR_NOT_INITIALIZED;
  int released = 0;
  const unsigned char* data = shine_encode_buffer_interleaved(shine_, pcm, &released);
  if (data == nullptr || released < 0 || static_cast<std::size_t>(released) < carried_) return KIT_ERR_FAILED;
  // The bytes that close the last frame were handed out with it.
  const unsigned char* frame = data + carried_;
  const std::size_t body = static_cast<std::size_t>(released) - carried_;
  BYTE cached[kMaxCachedBytes];
  std::size_t tail = 0;
  if (body < 4 || !ReadCachedTail(data, cached, &tail)) return KIT_ERR_FAILED;
  const std::size_t length = body + tail;
  if (length > maxFrameBytes_) return KIT_ERR_FAILED;
  std::memcpy(out, frame, body);
  std::memcpy(out + body, cached, tail);
  MpegAudioHeader header;
  if (!ParseMpegAudioHeader(out, &header)) return KIT_ERR_FAILED;
  // At some rates (96 kbit/s at 32 kHz, 48 at 16 kHz) libshine marks a frame
  // as padded that it did not pad: the header is made to tell the truth.
  const bool falsePadding = (out[2] & 2) != 0 && static_cast<std::size_t>(header.frameBytes) == length + 1;
  if (falsePadding) out[2] = static_cast<BYTE>(out[2] & ~2);
  else if (static_cast<std::size_t>(header.frameBytes) != length) return KIT_ERR_FAILED;
  carried_ = tail;
  *written = length;
  return KIT_OK;
}

// Copies the whole bytes left in libshine's cache to `tail`.
bool Layer3Encoder::ReadCachedTail(const unsigned char* output, BYTE* tail, std::size_t* bytes) {
  const auto* state = reinterpret_cast<const BYTE*>(shine_);
  for (std::size_t at = 0; cacheOffset_ < 0 && at + sizeof(ShineBitStream) <= kSearchBytes; at += alignof(ShineBitStream)) {
    const unsigned char* pointer = nullptr;
    std::memcpy(&pointer, state + at, sizeof pointer);
    if (pointer == output) cacheOffset_ = static_cast<std::ptrdiff_t>(at);
  }
  if (cacheOffset_ < 0) return false;
  ShineBitStream stream;
  std::memcpy(&stream, state + cacheOffset_, sizeof stream);
  // A frame ends on a byte: the cache holds whole bytes, at most three.
  if (stream.data != output || stream.position != 0 || stream.freeBits < 8 || stream.freeBits > 32 ||
      stream.freeBits % 8 != 0)
    return false;
  *bytes = static_cast<std::size_t>(32 - stream.freeBits) / 8;
  for (std::size_t i = 0; i < *bytes; ++i) tail[i] = static_cast<BYTE>(stream.cache >> (24 - 8 * i));
  return true;
}
