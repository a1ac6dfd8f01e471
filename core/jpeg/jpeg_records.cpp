#include "core/jpeg/jpeg_records.h"

#include <cstring>

#include "core/jpeg/jpeg_status.h"
#include "kit/dsp/jpeg/jpeg_memory.h"

int CJpegBuffer::Allocate(int bytes) {
  Release();
  data = static_cast<BYTE*>(KitJpegMalloc(bytes));
  if (data == nullptr) return JPEG_ERR_NOMEM;
  size = bytes;
  return 0;
}

void CJpegBuffer::Release() {
  KitJpegFree(data);
  data = nullptr;
  size = 0;
}

int CJpegQuantTable::Init(int id, const BYTE* rawValues, int quality) {
  BYTE scaled[64];
  if (KitJpegScaleQuantTable(rawValues, quality, scaled) != 0) return JPEG_ERR_INTERNAL;
  for (int k = 0; k < 64; ++k) raw[k] = scaled[k];
  identifier = id;
  precision = 0;
  if (KitJpegBuildForwardQuant(raw, &forward) != 0) return JPEG_ERR_INTERNAL;
  initialised = 1;
  return 0;
}

int CJpegQuantTable::InitWide(int id, const BYTE* rawValues, int quality, int samplePrecision) {
  JPEG_RETURN_IF_FAILED(Init(id, rawValues, quality));
  const int shift = samplePrecision > 8 ? samplePrecision - 8 : 0;
  for (int k = 0; k < 64; ++k) {
    const long value = static_cast<long>(raw[k]) << shift;
    raw[k] = static_cast<uint16_t>(value > 65535 ? 65535 : value);
  }
  precision = 1;
  return KitJpegBuildForwardQuant(raw, &forward) == 0 ? 0 : JPEG_ERR_INTERNAL;
}

int CJpegHuffmanTable::Create() {
  int bytes = 0;
  if (KitJpegHuffEncoderSize(&bytes) != 0) return JPEG_ERR_INTERNAL;
  KitJpegFree(encoder);
  encoder = static_cast<KitJpegHuffEncoder*>(KitJpegMalloc(bytes));
  return encoder != nullptr ? 0 : JPEG_ERR_NOMEM;
}

int CJpegHuffmanTable::Init(int classOfTable, int id, const BYTE* codeCounts, const BYTE* symbolValues) {
  tableClass = classOfTable & 15;
  identifier = id & 15;
  std::memcpy(bits, codeCounts, sizeof(bits));
  std::memcpy(values, symbolValues, sizeof(values));
  return KitJpegHuffEncoderInit(bits, values, encoder) == 0 ? 0 : JPEG_ERR_INTERNAL;
}

void CJpegHuffmanTable::Release() {
  KitJpegFree(encoder);
  encoder = nullptr;
  identifier = 0;
  tableClass = 0;
  std::memset(bits, 0, sizeof(bits));
  std::memset(values, 0, sizeof(values));
}

int CJpegHuffmanState::Allocate() {
  int bytes = 0;
  if (KitJpegHuffStateSize(&bytes) != 0) return JPEG_ERR_INTERNAL;
  Release();
  block = static_cast<KitJpegHuffState*>(KitJpegMalloc(bytes));
  return block != nullptr ? 0 : JPEG_ERR_NOMEM;
}

int CJpegHuffmanState::Reset() { return KitJpegHuffStateInit(block) == 0 ? 0 : JPEG_ERR_INTERNAL; }

void CJpegHuffmanState::Release() {
  KitJpegFree(block);
  block = nullptr;
}

void CJpegByteWriter::Bind(CJpegOutputStream* target) {
  Release();
  stream = target;
}

int CJpegByteWriter::Allocate(int bytes) {
  Release();
  buffer = static_cast<BYTE*>(KitJpegMalloc(bytes));
  if (buffer == nullptr) return JPEG_ERR_NOMEM;
  bufferSize = bytes;
  return 0;
}

void CJpegByteWriter::Release() {
  KitJpegFree(buffer);
  buffer = nullptr;
  bufferSize = 0;
  position = 0;
  total = 0;
}

int CJpegByteWriter::Flush(int need) {
  if (position > bufferSize) return JPEG_ERR_BUFFER;
  if (need != 0 && bufferSize - position > need) return 0;
  if (position == 0) return 0;
  int written = 0;
  if (stream == nullptr) return JPEG_ERR_WRITE;
  stream->Write(buffer, position, &written);
  if (written != position) return JPEG_ERR_WRITE;
  total += position;
  position = 0;
  return 0;
}

int CJpegByteWriter::PutByte(int byte) {
  if (position >= bufferSize) {
    JPEG_RETURN_IF_FAILED(Flush(0));
    if (bufferSize == 0) return JPEG_ERR_BUFFER;
  }
  buffer[position++] = static_cast<BYTE>(byte);
  return 0;
}

int CJpegByteWriter::PutWord(int value) {
  JPEG_RETURN_IF_FAILED(PutByte(value >> 8));
  return PutByte(value);
}
