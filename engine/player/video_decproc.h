// The video decoder wrappers: one packet in, one YV12 picture (Y, V, U) out
// in a 32-byte-aligned block, new or from the stream's free list.
#pragma once

#include "core/codec/decoder_interfaces.h"
#include "engine/player/block_free_list.h"
#include "engine/player/decproc.h"

class CVideoDecproc : public CDecproc {
 public:
  HRESULT STDMETHODCALLTYPE SetMediaTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) override;

  // The pixel-format code the output type asks for; 0 when the pair is not
  // two video-info types or the output is not one of the served subtypes.
  static int GetOutputCode(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output);

  // Blocks come from `blocks` (which must outlive the wrapper's decoding)
  // rather than each from a new allocation.
  void UseBlocks(BlockFreeList* blocks) { blocks_ = blocks; }

 protected:
  // The picture the description names, copied plane by plane into a block
  // of exactly its bytes; 0 (and `out` null) when the block cannot be had.
  int CopyPicture(BYTE** out) const;

  int outputCode_ = CORE_PIXFMT_NONE;
  VideoFrameDesc frame_{};

 private:
  BlockFreeList* blocks_ = nullptr;
};

// A video wrapper over one decoder component of the table.
template <class Decoder, CoreComponentFactory CoreComponentTable::*Entry>
class CVideoDecprocOver : public CVideoDecproc {
 public:
  ~CVideoDecprocOver() override { SafeRelease(&component_); }

  HRESULT STDMETHODCALLTYPE SetMediaTypes(const AM_MEDIA_TYPE* input, const AM_MEDIA_TYPE* output) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  // Decodes without copying the picture out.
  void STDMETHODCALLTYPE DecodeUnshown(const BYTE* data, int size) override;

 protected:
  int DoDecode(const BYTE* data, int* size, BYTE** out) override;
  Decoder* Component() const { return component_; }

 private:
  Decoder* component_ = nullptr;
};

// MPEG-1 video ("MPG1", "MPEG"). Unshown B pictures are not decoded at all:
// they are most of what a seek decodes between its key frame and the
// picture it lands on. Its component's pictures trail their packets by its
// PictureDelay; a call without data drains one, and Flush drops them all
// undecoded (the next packet then starts a fresh decode).
class CVideoDecproc_MPEG1 final
    : public CVideoDecprocOver<IVideoDecoder_MPEG2, &CoreComponentTable::CreateVideoDecoder_MPEG2> {
 public:
  void STDMETHODCALLTYPE DecodeUnshown(const BYTE* data, int size) override;
  int STDMETHODCALLTYPE PictureDelay() override;
  void STDMETHODCALLTYPE Flush() override;

 protected:
  int DoDecode(const BYTE* data, int* size, BYTE** out) override;
};

// VP8 video ("VP80"). A frame that shows no picture leaves the description
// as it was, so the previous picture is handed out again.
class CVideoDecproc_VP80 final
    : public CVideoDecprocOver<IVideoDecoder_VP80, &CoreComponentTable::CreateVideoDecoder_VP80> {};
