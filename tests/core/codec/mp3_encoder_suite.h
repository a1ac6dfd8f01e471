// The MP3 encoder component as the tests drive it: one call at a time, or a
// whole stream fed in pieces of a fixed size.
#pragma once

#include <algorithm>
#include <vector>

#include "core/codec/audio_encoder_mp3.h"
#include "support/component_ref.h"
#include "tests/core/codec/scratch_suite.h"

inline constexpr int kRoomy = 8192;  // above any frame's bound

inline Mp3EncoderSettings Stereo44k() { return {CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 0, 0}; }

class Mp3Encoder : public ScratchSuite {
 protected:
  struct Result {
    HRESULT status;
    int taken;
    int written;
  };
  Result Call(const BYTE* pcm, int offered, int capacity = kRoomy) {
    out_.assign(static_cast<std::size_t>(std::max(capacity, 0)), 0);
    int inBytes = offered, outBytes = capacity;
    const HRESULT status = encoder_->Encode(pcm, &inBytes, out_.data(), &outBytes);
    return {status, inBytes, outBytes};
  }

  struct Stream {
    Bytes bytes;
    std::vector<int> frames;  // bytes each call that returned S_OK wrote
    bool failed = false;      // a call failed or took nothing
  };
  // Feeds all of `pcm` in pieces of `piece` bytes, so that frames are
  // collected across calls.
  Stream EncodeAll(const Bytes& pcm, int piece) {
    Stream stream;
    for (std::size_t at = 0; at < pcm.size() && !stream.failed;) {
      const Result r = Call(pcm.data() + at, static_cast<int>(std::min<std::size_t>(piece, pcm.size() - at)));
      stream.failed = r.status < 0 || r.taken <= 0;
      at += static_cast<std::size_t>(std::max(r.taken, 0));
      if (r.status == S_OK) stream.frames.push_back(r.written);
      stream.bytes.insert(stream.bytes.end(), out_.begin(), out_.begin() + std::max(r.written, 0));
    }
    return stream;
  }

  ComponentRef<IAudioEncoder_MP3> encoder_ = MakeComponent<IAudioEncoder_MP3>(&CreateAudioEncoder_MP3);
  Bytes out_;
};
