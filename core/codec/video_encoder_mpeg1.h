// The MPEG-1 video encoder component: one YUV 4:2:0 picture per Encode into
// an MPEG-1 elementary stream through libavcodec, or, without a picture, a
// skipped P-picture written here.
#pragma once

#include <cstdint>

#include "core/codec/video_encoder_interfaces.h"
#include "core/codec/video_encoder_mpeg1_numbering.h"
#include "core/table/core_component.h"
#include "kit/media/av_encoder_session.h"

class CVideoEncoder_MPEG1 final : public CoreComponent<IVideoEncoder_MPEG1, IID_IVideoEncoder_MPEG1> {
 public:
  ~CVideoEncoder_MPEG1() override { Reset(); }

  HRESULT STDMETHODCALLTYPE Init(int format, int width, int height, const Mpeg1EncoderSettings* settings) override;
  HRESULT STDMETHODCALLTYPE Encode(BYTE** planes, int* pitches, BYTE* out, int* outSize, int* pictureType) override;
  HRESULT STDMETHODCALLTYPE Reset() override;

 private:
  bool OpenEncoder();
  bool SizeCodable() const;
  // Bytes written to `out`, or -1; without a picture, a skipped picture.
  int EncodeVideoFrame(BYTE* out, AVFrame* picture, int* pictureType);
  // Without a coded picture in the stream a skip has nothing to repeat: it
  // is held and written behind the first coded picture, which it repeats.
  int EncodeSkippedPicture(BYTE* out);
  int WriteHeldSkips(BYTE* out, int capacity);
  int WriteSkip(BYTE* out, int capacity);

  Mpeg1EncoderSettings settings_{};
  int width_ = 0;
  int height_ = 0;
  AvEncoderSession session_;  // no context when not set up
  int capacity_ = 0;
  Mpeg1PictureNumbering numbering_;
  std::int64_t nextPts_ = 0;  // the least time stamp the next picture may carry
  int heldSkips_ = 0;
};

void* CreateVideoEncoder_MPEG1(DWORD version);
