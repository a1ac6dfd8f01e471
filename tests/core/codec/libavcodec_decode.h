// MPEG audio decoded in process by libavcodec, frame by frame, as
// interleaved 16-bit PCM: an independent decoder for tests and benchmarks
// that, with `strict`, checks every CRC and refuses any frame it finds
// broken instead of concealing it. Header-only so that the benchmarks can
// use it too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "kit/media/mpeg_audio_header.h"
#include "tests/core/codec/codec_fixtures.h"

struct LibavcodecDecoded {
  Bytes pcm;
  int frames = 0;    // handed to the decoder
  int refused = 0;   // of them, the frames it refused
};

// A frame of samples as libavcodec's decoders give it, appended as
// interleaved 16-bit PCM.
inline void AppendAVFrameSamples(const AVFrame& frame, Bytes* pcm) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const int channels = frame.ch_layout.nb_channels;
  for (int i = 0; i < frame.nb_samples; ++i) {
    for (int channel = 0; channel < channels; ++channel) {
      const int plane = planar ? channel : 0, index = planar ? i : i * channels + channel;
      float value = 0;
      if (format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_FLT)
        value = reinterpret_cast<const float*>(frame.data[plane])[index] * 32768.0f;
      else
        value = reinterpret_cast<const std::int16_t*>(frame.data[plane])[index];
      const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0f, 32767.0f)));
      pcm->push_back(static_cast<std::uint8_t>(sample & 0xFF));
      pcm->push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
  }
}

inline LibavcodecDecoded DecodeWithLibavcodec(const Bytes& stream, bool strict) {
  LibavcodecDecoded decoded;
  const std::vector<Bytes> frames = SplitMpegAudioFrames(stream);
  MpegAudioHeader header;
  if (frames.empty() || !ParseMpegAudioHeader(frames[0].data(), &header)) return decoded;
  const AVCodecID id = header.layer == 1 ? AV_CODEC_ID_MP1 : (header.layer == 2 ? AV_CODEC_ID_MP2 : AV_CODEC_ID_MP3);
  const AVCodec* codec = avcodec_find_decoder(id);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (strict) c->err_recognition = AV_EF_CRCCHECK | AV_EF_EXPLODE;
  c->log_level_offset = 10 * AV_LOG_TRACE;  // quiet about the frames it refuses
  if (avcodec_open2(c, codec, nullptr) == 0) {
    for (const Bytes& bytes : frames) {
      if (av_new_packet(packet, static_cast<int>(bytes.size())) < 0) break;
      std::memcpy(packet->data, bytes.data(), bytes.size());
      ++decoded.frames;
      if (avcodec_send_packet(c, packet) == 0) {
        int received = 0;
        while (avcodec_receive_frame(c, frame) == 0) {
          AppendAVFrameSamples(*frame, &decoded.pcm);
          ++received;
        }
        decoded.refused += received == 0;
      } else {
        ++decoded.refused;
      }
      av_packet_unref(packet);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&c);
  return decoded;
}
