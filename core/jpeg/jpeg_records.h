// The plain records the JPEG coder is built from: aligned buffers, component
// descriptions, quantisation and Huffman tables, the Huffman state, the
// output stream and the byte writer that stages output for it.
#pragma once

#include <cstdint>

#include "core/jpeg/jpeg_codes.h"
#include "kit/dsp/jpeg/jpeg_huffman.h"
#include "kit/dsp/jpeg/jpeg_quant.h"
#include "platform/win_types.h"

// One 64-byte aligned block; empty (size 0, no address) after Release.
class CJpegBuffer {
 public:
  CJpegBuffer() = default;
  CJpegBuffer(const CJpegBuffer&) = delete;
  CJpegBuffer& operator=(const CJpegBuffer&) = delete;
  virtual ~CJpegBuffer() { Release(); }

  // Replaces the block; JPEG_ERR_NOMEM leaves it empty.
  int Allocate(int bytes);
  void Release();

  int size = 0;
  BYTE* data = nullptr;
};

struct CJpegComponentInfo {
  virtual ~CJpegComponentInfo() = default;

  int identifier = 0;
  int index = 0;
  int H = 0;
  int V = 0;
  int horizontalRatio = 0;
  int verticalRatio = 0;
  int dataUnits = 0;
  int quantSelector = 0;
  int dcSelector = 0;
  int acSelector = 0;
  int rows = 0;
  int rowBytes = 0;
  int size = 0;
  int subRows = 0;
  int subRowBytes = 0;
  int subSize = 0;
  int16_t dcPredictor = 0;
  CJpegBuffer mcuRow;       // one MCU row at full resolution
  CJpegBuffer downsampled;  // what the transform reads
  CJpegBuffer lines[2];     // lossless mode: current and previous row
};

class CJpegQuantTable {
 public:
  virtual ~CJpegQuantTable() = default;

  // 8-bit table: the standard values scaled by quality (0 leaves them).
  int Init(int id, const BYTE* raw, int quality);
  // 16-bit table for samples of `precision` bits: the 8-bit table scaled by
  // quality, then by 2^(precision - 8), so that quantised coefficients keep
  // the range the standard Huffman tables cover.
  int InitWide(int id, const BYTE* raw, int quality, int precision);

  alignas(32) uint16_t raw[64] = {};  // zigzag order, as DQT carries them
  KitJpegForwardQuant forward = {};
  int initialised = 0;
  int identifier = 0;
  int precision = 0;  // 0: 8-bit values, 1: 16-bit values
};

class CJpegHuffmanTable {
 public:
  CJpegHuffmanTable() = default;
  CJpegHuffmanTable(const CJpegHuffmanTable&) = delete;
  CJpegHuffmanTable& operator=(const CJpegHuffmanTable&) = delete;
  virtual ~CJpegHuffmanTable() { Release(); }

  int Create();
  int Init(int tableClass, int id, const BYTE* codeCounts, const BYTE* symbolValues);
  // Frees the encoder table and clears the lists.
  void Release();

  KitJpegHuffEncoder* encoder = nullptr;
  int identifier = 0;
  int tableClass = 0;
  BYTE bits[16] = {};
  BYTE values[256] = {};
};

class CJpegHuffmanState {
 public:
  CJpegHuffmanState() = default;
  CJpegHuffmanState(const CJpegHuffmanState&) = delete;
  CJpegHuffmanState& operator=(const CJpegHuffmanState&) = delete;
  virtual ~CJpegHuffmanState() { Release(); }

  int Allocate();
  int Reset();  // empty accumulator, no pending run
  void Release();

  KitJpegHuffState* block = nullptr;
};

// The byte sink the coder writes its stream into.
class CJpegOutputStream {
 public:
  virtual ~CJpegOutputStream() = default;
  virtual int Seek(int offset) = 0;  // never called by the coder
  virtual int Close() = 0;           // never called by the coder
  // Stores `length` bytes and reports in *written how many it took.
  virtual int Write(const void* data, int length, int* written) = 0;
};

class CJpegByteWriter {
 public:
  CJpegByteWriter() = default;
  CJpegByteWriter(const CJpegByteWriter&) = delete;
  CJpegByteWriter& operator=(const CJpegByteWriter&) = delete;
  virtual ~CJpegByteWriter() { Release(); }

  // Forgets the previous buffer and stream and binds `target`.
  void Bind(CJpegOutputStream* target);
  int Allocate(int bytes);
  void Release();

  // Writes the staged bytes out unless more than `need` bytes are free;
  // Flush(0) always writes them out.
  int Flush(int need);
  int PutByte(int byte);
  int PutWord(int value);  // high byte first

  CJpegOutputStream* stream = nullptr;
  BYTE* buffer = nullptr;
  int bufferSize = 0;
  int position = 0;
  int total = 0;
};
