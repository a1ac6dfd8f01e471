#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavutil/mem.h>
}

#include "core/codec/audio_encoder_mp3.h"
#include "support/component_ref.h"
#include "tests/core/codec/pcm_signals.h"
#include "tests/core/codec_heap/heap_counter.h"

namespace {

// After Init, Encode takes no memory from the heap in any layer, whether a
// call only collects input or completes a frame.
TEST(Mp3EncoderHeap, EncodeAllocatesNothingAfterInit) {
  if (!kHeapCounted) GTEST_SKIP() << "a sanitizer owns the allocator";
  const Mp3EncoderSettings cases[] = {
      {CORE_SAMPLEFMT_S16, 2, 44100, 128000, 0, 1, 1, 0},
      {CORE_SAMPLEFMT_S16, 1, 16000, 32000, 0, 1, 0, 0},
      {CORE_SAMPLEFMT_S16, 2, 48000, 192000, 0, 2, 1, 0},
      {CORE_SAMPLEFMT_S16, 1, 22050, 48000, 0, 2, 0, 0},
      {CORE_SAMPLEFMT_S16, 2, 44100, 128000, 1, 3, 0, 0},
      {CORE_SAMPLEFMT_S16, 1, 8000, 16000, 0, 3, 0, 0},
      {CORE_SAMPLEFMT_S16, 2, 32000, 320000, 0, 3, 1, 0},
  };
  ComponentRef<IAudioEncoder_MP3> encoder = MakeComponent<IAudioEncoder_MP3>(&CreateAudioEncoder_MP3);
  for (const Mp3EncoderSettings& s : cases) {
    const Bytes pcm = MusicLike(s.sampleRate, s.channels, 0.5);
    std::vector<BYTE> out(8192);
    ASSERT_EQ(encoder->Init(&s), S_OK) << s.layer << " " << s.sampleRate;
    int frames = 0, failures = 0;
    const long before = HeapAllocations();
    for (std::size_t at = 0; at < pcm.size();) {
      int inBytes = static_cast<int>(std::min<std::size_t>(1000, pcm.size() - at));
      int outBytes = static_cast<int>(out.size());
      const HRESULT status = encoder->Encode(pcm.data() + at, &inBytes, out.data(), &outBytes);
      frames += status == S_OK && outBytes > 0;
      failures += status < 0 || inBytes <= 0;
      if (status < 0 || inBytes <= 0) break;
      at += static_cast<std::size_t>(inBytes);
    }
    const long allocated = HeapAllocations() - before;
    EXPECT_EQ(failures, 0) << s.layer << " " << s.sampleRate;
    EXPECT_GT(frames, 5) << s.layer << " " << s.sampleRate;
    EXPECT_EQ(allocated, 0) << "layer " << s.layer << " at " << s.sampleRate << " Hz";
  }
}

// The count sees allocations at all, ours and a library's: without that
// the test above proves nothing.
TEST(Mp3EncoderHeap, TheCounterSeesAllocations) {
  if (!kHeapCounted) GTEST_SKIP() << "a sanitizer owns the allocator";
  static std::vector<int>* volatile kept;
  long before = HeapAllocations();
  kept = new std::vector<int>(100);
  delete kept;
  EXPECT_GE(HeapAllocations() - before, 2) << "operator new";
  before = HeapAllocations();
  void* block = av_malloc(100);
  av_free(block);
  EXPECT_EQ(HeapAllocations() - before, 1) << "libavutil's aligned allocation";
}

}  // namespace
