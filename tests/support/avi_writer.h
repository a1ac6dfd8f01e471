// A test-only AVI writer for what ffmpeg does not write for small files:
// OpenDML super and standard indexes with RIFF "AVIX" extensions, idx1 with
// relative or absolute offsets, text streams, odd sizes and pads. Tests damage
// the bytes it returns to make broken files.
#pragma once

#include <string>
#include <vector>

#include "platform/media_records.h"

struct AviTestStream {
  DWORD type = MAKEFOURCC('v', 'i', 'd', 's');
  DWORD scale = 1;
  DWORD rate = 25;
  DWORD suggestedBufferSize = 0;
  std::string format;   // the strf payload; none when empty
  std::string name;     // the strn payload; none when empty
  std::string chunkId;  // e.g. "00dc"
  std::vector<std::string> chunks;
  std::vector<bool> keys;  // per chunk; missing ones are key chunks
  std::size_t run = 1;     // chunks of this stream in a row before the next stream's
};

enum class AviTestIdx1 { kRelative, kAbsolute, kNone };

struct AviTestLayout {
  AviTestIdx1 idx1 = AviTestIdx1::kRelative;
  bool superIndexes = false;  // an indx per stream and one ix## per stream in every movi list
  int extensions = 0;         // RIFF "AVIX" chunks; the chunks are spread over all movi lists
  long declaredStreams = -1;  // avih dwStreams; -1 for the real count
  DWORD totalFrames = 0;
  DWORD microSecPerFrame = 40000;
};

struct AviTestFile {
  std::string bytes;
  // Per stream, the file position of every chunk's header.
  std::vector<std::vector<long long>> chunkPositions;
  std::vector<long long> moviPositions;
};

AviTestFile WriteTestAvi(const std::vector<AviTestStream>& streams, const AviTestLayout& layout = {});

// Chunk and list bytes, with the pad byte after an odd payload.
std::string AviChunk(const std::string& id, const std::string& payload);
std::string AviList(const std::string& id, const std::string& type, const std::string& children);

std::string BitmapFormat(long width, long height, DWORD compression, WORD bitCount = 24);
// A 16-byte format when `withCbSize` is false.
std::string WaveFormat(WORD tag, WORD channels, DWORD samplesPerSecond, WORD blockAlign, WORD bitsPerSample,
                       bool withCbSize = true);

// Little-endian field writers.
std::string U16(unsigned value);
std::string U32(unsigned long value);
std::string U64(unsigned long long value);
