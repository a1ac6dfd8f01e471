#include "core/jpeg/jpeg_coder.h"

#include <initializer_list>

#include "core/jpeg/jpeg_status.h"

namespace {

// Writes each value with PutByte, stopping at the first failure.
int PutBytes(CJpegByteWriter& writer, std::initializer_list<int> bytes) {
  for (const int byte : bytes) JPEG_RETURN_IF_FAILED(writer.PutByte(byte));
  return 0;
}

}  // namespace


int CJpegCoder::WriteAPP0() {
  return PutBytes(writer, {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01,
                           0x00, 0x00});
}

int CJpegCoder::WriteAPP14() {
  const int transform = color == JPEG_COLOR_YCBCR ? 1 : color == JPEG_COLOR_YCCK ? 2 : 0;
  JPEG_RETURN_IF_FAILED(PutBytes(writer, {0xFF, 0xEE}));
  JPEG_RETURN_IF_FAILED(writer.PutWord(14));
  JPEG_RETURN_IF_FAILED(PutBytes(writer, {'A', 'd', 'o', 'b', 'e'}));
  JPEG_RETURN_IF_FAILED(writer.PutWord(100));
  JPEG_RETURN_IF_FAILED(writer.PutWord(0));
  JPEG_RETURN_IF_FAILED(writer.PutWord(0));
  return writer.PutByte(transform);
}

int CJpegCoder::WriteDQT(const CJpegQuantTable& table) {
  const bool wide = table.precision != 0;
  JPEG_RETURN_IF_FAILED(PutBytes(writer, {0xFF, 0xDB}));
  JPEG_RETURN_IF_FAILED(writer.PutWord(wide ? 131 : 67));
  JPEG_RETURN_IF_FAILED(writer.PutByte((wide ? 16 : 0) + table.identifier));
  for (const uint16_t value : table.raw) JPEG_RETURN_IF_FAILED(wide ? writer.PutWord(value) : writer.PutByte(value));
  return 0;
}

int CJpegCoder::WriteDHT(const CJpegHuffmanTable& table) {
  int count = 0;
  for (const BYTE n : table.bits) count += n;
  if (count > 256) return JPEG_ERR_PARAMS;
  JPEG_RETURN_IF_FAILED(PutBytes(writer, {0xFF, 0xC4}));
  JPEG_RETURN_IF_FAILED(writer.PutWord(19 + count));
  JPEG_RETURN_IF_FAILED(writer.PutByte(table.tableClass * 16 + table.identifier));
  for (const BYTE n : table.bits) JPEG_RETURN_IF_FAILED(writer.PutByte(n));
  for (int i = 0; i < count; ++i) JPEG_RETURN_IF_FAILED(writer.PutByte(table.values[i]));
  return 0;
}

namespace {

int WriteFrameHeader(CJpegCoder& coder, int marker, int samplePrecision) {
  CJpegByteWriter& writer = coder.writer;
  JPEG_RETURN_IF_FAILED(PutBytes(writer, {0xFF, marker}));
  JPEG_RETURN_IF_FAILED(writer.PutWord(8 + 3 * coder.components));
  JPEG_RETURN_IF_FAILED(writer.PutByte(samplePrecision));
  JPEG_RETURN_IF_FAILED(writer.PutWord(coder.height));
  JPEG_RETURN_IF_FAILED(writer.PutWord(coder.width));
  JPEG_RETURN_IF_FAILED(writer.PutByte(coder.components));
  // A lossless frame has no quantisation tables: T.81 fixes Tq at 0.
  const bool lossless = coder.mode == JPEG_MODE_LOSSLESS;
  for (int i = 0; i < coder.components; ++i) {
    const CJpegComponentInfo& info = coder.componentInfo[i];
    JPEG_RETURN_IF_FAILED(PutBytes(writer, {i, info.H * 16 + info.V, lossless ? 0 : info.quantSelector}));
  }
  return 0;
}

}  // namespace

int CJpegCoder::WriteSOF0() { return WriteFrameHeader(*this, 0xC0, 8); }
int CJpegCoder::WriteSOF1() { return WriteFrameHeader(*this, 0xC1, precision); }
int CJpegCoder::WriteSOF2() { return WriteFrameHeader(*this, 0xC2, 8); }
int CJpegCoder::WriteSOF3() { return WriteFrameHeader(*this, 0xC3, precision); }

int CJpegCoder::WriteDRI(int interval) {
  JPEG_RETURN_IF_FAILED(PutBytes(writer, {0xFF, 0xDD, 0x00, 0x04}));
  JPEG_RETURN_IF_FAILED(writer.PutWord(interval));
  restartsToGo = restartInterval;
  restartCounter = 0;
  return 0;
}

int CJpegCoder::WriteSOS() {
  const int all[4] = {0, 1, 2, 3};
  return WriteScanSOS(components, all, scanStart, scanEnd, approximationHigh, approximationLow);
}

int CJpegCoder::WriteScanSOS(int count, const int* list, int Ss, int Se, int ah, int al) {
  JPEG_RETURN_IF_FAILED(PutBytes(writer, {0xFF, 0xDA}));
  JPEG_RETURN_IF_FAILED(writer.PutWord(6 + 2 * count));
  JPEG_RETURN_IF_FAILED(writer.PutByte(count));
  // A lossless scan codes differences with DC-class tables only: T.81 fixes
  // its AC selector Ta at 0, whatever SetParams assigned.
  const bool lossless = mode == JPEG_MODE_LOSSLESS;
  for (int i = 0; i < count; ++i) {
    const CJpegComponentInfo& info = componentInfo[list[i] & 3];
    JPEG_RETURN_IF_FAILED(PutBytes(writer, {list[i], info.dcSelector * 16 + (lossless ? 0 : info.acSelector)}));
  }
  return PutBytes(writer, {Ss, Se, (ah % 16) * 16 + al % 16});
}

int CJpegCoder::WriteRST(int n) {
  JPEG_RETURN_IF_FAILED(PutBytes(writer, {0xFF, 0xD0 + n}));
  restartCounter = (n + 1) % 8;
  return 0;
}

int CJpegCoder::WriteHeader() {
  JPEG_RETURN_IF_FAILED(AllocateBuffers());
  JPEG_RETURN_IF_FAILED(PutBytes(writer, {0xFF, 0xD8}));
  if (mode != JPEG_MODE_LOSSLESS) {
    if (color == JPEG_COLOR_GRAY || color == JPEG_COLOR_YCBCR) JPEG_RETURN_IF_FAILED(WriteAPP0());
    if (color == JPEG_COLOR_RGB || color == JPEG_COLOR_CMYK || color == JPEG_COLOR_YCCK) JPEG_RETURN_IF_FAILED(WriteAPP14());
    JPEG_RETURN_IF_FAILED(WriteDQT(quantTables[0]));
    if (HasChromaTables()) JPEG_RETURN_IF_FAILED(WriteDQT(quantTables[1]));
  }
  switch (mode) {
    case JPEG_MODE_BASELINE: JPEG_RETURN_IF_FAILED(WriteSOF0()); break;
    case JPEG_MODE_EXTENDED: JPEG_RETURN_IF_FAILED(WriteSOF1()); break;
    case JPEG_MODE_PROGRESSIVE: JPEG_RETURN_IF_FAILED(WriteSOF2()); break;
    case JPEG_MODE_LOSSLESS: JPEG_RETURN_IF_FAILED(WriteSOF3()); break;
    default: return JPEG_ERR_PARAMS;
  }
  const bool sequentialTables = mode == JPEG_MODE_BASELINE || (mode == JPEG_MODE_EXTENDED && !optimizeHuffman);
  if (sequentialTables) {
    JPEG_RETURN_IF_FAILED(WriteDHT(dcTables[0]));
    JPEG_RETURN_IF_FAILED(WriteDHT(acTables[0]));
    if (HasChromaTables()) {
      JPEG_RETURN_IF_FAILED(WriteDHT(dcTables[1]));
      JPEG_RETURN_IF_FAILED(WriteDHT(acTables[1]));
    }
  } else if (mode == JPEG_MODE_EXTENDED) {
    JPEG_RETURN_IF_FAILED(OptimizeHuffmanExtended());
  } else if (mode == JPEG_MODE_LOSSLESS && optimizeHuffman) {
    JPEG_RETURN_IF_FAILED(OptimizeHuffmanLossless());
  } else if (mode == JPEG_MODE_LOSSLESS) {
    JPEG_RETURN_IF_FAILED(WriteDHT(dcTables[0]));
    if (HasChromaTables()) JPEG_RETURN_IF_FAILED(WriteDHT(dcTables[1]));
  }
  if (restartInterval != 0) JPEG_RETURN_IF_FAILED(WriteDRI(restartInterval));
  return writer.Flush(0);
}
