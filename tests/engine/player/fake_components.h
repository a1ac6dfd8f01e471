// Decoder and colour-converter components that stand in for the real ones
// behind a table of their own, so that the wrappers and the player can be
// driven picture by picture. One set of fakes per process; tests reset it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/codec/decoder_interfaces.h"
#include "core/video/color_converter_interface.h"
#include "engine/base/x_unknown.h"

struct FakeComponentLog {
  int created = 0;
  int released = 0;  // components destroyed
  int decodeCalls = 0;
  int resets = 0;
  FrameSize lastSize{};
  AudioStreamInfo lastAudio{};
  std::vector<int> decodedLengths;  // the length of every Decode call
};

FakeComponentLog& FakeLog();
// The fake MPEG decoders hand each picture out `packets` packets late, as
// libavcodec's does (1; the player serves 0 and 1); ResetFakes sets 0.
void SetFakeMpegPictureDelay(int packets);
// "V<first byte>" or "A<length>" for every packet a fake decoder decoded,
// "V-" for a call without data and "F" for a flush, in order; safe to read
// while the worker decodes.
std::vector<std::string> FakeDecodeOrder();
void ResetFakes();
// The table with the fake factories installed as the library's own.
void InstallFakeTable();
void RemoveFakeTable();

// Video fake: a packet whose first byte is 0 completes no picture (S_FALSE
// for MPEG; for VP8 a frame that shows none, leaving the description).
// Otherwise the picture's Y plane is that byte, V byte+1, U byte+2; chroma
// planes of (w + 1) / 2 x (h + 1) / 2 samples for both, as the real decoders
// hold them, pitch = width rounded up to 16. After Reset, Decode fails.
//
// Audio fake: every byte of a packet is one MPEG frame of `kFrameBytes`
// PCM bytes whose samples carry that byte; frames are held until drained.
//
// Colour-converter fake: writes each pixel as the bytes Y, U, V, Y of its
// samples (top row first) for RGB32, and as FakePackedPixel for RGB565 and
// RGB555; nothing for any other format.
inline constexpr int kFakeAudioFrameBytes = 4608;  // 1,152 stereo samples

// While the gate is shut, a video decode of a packet whose first byte is
// kGatedPacketByte waits at it until it opens. ResetFakes opens it.
inline constexpr BYTE kGatedPacketByte = 0xD0;
void ShutDecodeGate();
void OpenDecodeGate();
// Waits until a decode waits at the shut gate; false after 5 s.
bool DecodeHeldAtGate();

// Y, U and V in the bit fields of red, green and blue: 5-6-5, else 5-5-5.
uint16_t FakePackedPixel(bool sixGreenBits, BYTE y, BYTE u, BYTE v);
