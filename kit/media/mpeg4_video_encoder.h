// The kit's MPEG-4 Visual (ISO/IEC 14496-2) video encoder, over libavcodec's
// mpeg4 encoder.
//
// What the MPEG-4 video encoder component relies on, and how it is provided:
// - Init refuses a width or height that is odd, below 1 or not below 8192,
//   a quantiser outside 1-31 in fixed-quantiser mode, a rate-control
//   method other than 1 and 2 or a bit rate below 1 with rate control, and
//   an intra-picture period below 1 (KIT_ERR_INVALID_PARAMS);
// - the time base follows from the frame rate: a whole rate exactly,
//   23.976-24 as 24000/1001, 29.97-30 as 30000/1001, any other rate 30;
// - one picture in, one compressed picture out in the same GetFrame: no B
//   pictures, one slice thread per thread asked for, so libavcodec holds
//   nothing back;
// - the visual object sequence, visual object and video object layer
//   headers open the stream and stand again before every I picture
//   (libavcodec's mpeg4 encoder repeats them unless asked for global
//   headers, which is never done here);
// - an I picture every intraPeriod pictures, P pictures between, whatever
//   the content: scene-change detection is off;
// - the picture's coding type is read from the packet's encoder statistics;
// - a compressed picture larger than the output's room fails
//   (KIT_ERR_NOT_ENOUGH_BUFFER) and nothing is written.
// Rate control 1 is libavcodec's average-rate control; 2 adds a one-second
// buffer that caps the peak rate at the bit rate. The search range is the
// larger of the two P-picture ranges; 0 or less leaves libavcodec's own.
#pragma once

#include "kit/media/av_encoder_session.h"
#include "kit/media/media_data.h"
#include "kit/media/picture_conversion.h"

struct MPEG4EncoderParams {
  int width = 0;
  int height = 0;
  double frameRate = 30.0;
  int rateControl = 0;  // 0 fixed quantiser
  int bitRate = 0;
  int quantiser = 4;  // I and P pictures alike
  int intraPeriod = 300;
  int searchWidthP = 0;
  int searchHeightP = 0;
  int numThreads = 1;
};

enum class CodedPictureType { None, I, P, B };

// A compressed picture in a borrowed buffer, and its coding type.
class CodedVideoData : public MediaData {
 public:
  CodedPictureType pictureType = CodedPictureType::None;
};

class MPEG4VideoEncoder {
 public:
  // Closes an earlier instance first.
  int Init(const MPEG4EncoderParams& params);
  // Codes `input` (Init's size) into the room of `output` after its data
  // pointer and sets its data size and picture type.
  int GetFrame(const Planar420Source& input, CodedVideoData* output);
  int Close();

 private:
  AvEncoderSession session_;
};
