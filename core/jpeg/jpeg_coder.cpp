#include "core/jpeg/jpeg_coder.h"

#include <cstring>

#include "core/jpeg/jpeg_status.h"
#include "core/jpeg/jpeg_std_tables.h"

namespace {

constexpr int kTableOfComponent[4] = {0, 1, 1, 0};  // luminance tables for Y and K
constexpr int kWriterBytes = 4096;

bool IsLuma(int component) { return component == 0 || component == 3; }

}  // namespace

CJpegCoder::~CJpegCoder() { Clear(); }

bool CJpegCoder::HasChromaTables() const {
  return components > 1 && (color == JPEG_COLOR_YCBCR || color == JPEG_COLOR_YCCK);
}

int CJpegCoder::Clear() {
  for (int i = 0; i < 4; ++i) {
    dcTables[i].Release();
    acTables[i].Release();
  }
  delete[] scanList;
  scanList = nullptr;
  scanCount = 0;
  coefficients.Release();
  huffmanState.Release();
  for (int i = 0; i < 4; ++i) {
    sourcePlanes[i] = nullptr;
    sourcePitches[i] = 0;
  }
  width = height = 0;
  sourcePrecision = 0;
  sourceColor = JPEG_COLOR_UNKNOWN;
  sourceSampling = JPEG_SAMPLING_OTHER;
  components = 0;
  sampling = JPEG_SAMPLING_444;
  color = JPEG_COLOR_UNKNOWN;
  quality = 100;
  restartInterval = 0;
  mode = JPEG_MODE_BASELINE;
  mcusAcross = mcusDown = mcuWidth = mcuHeight = 0;
  paddedWidth = rowsPerMcuRow = paddingColumns = paddingRows = 0;
  restartsToGo = restartCounter = 0;
  optimizeHuffman = 0;
  dataUnitsPerMcu = 0;
  return 0;
}

int CJpegCoder::SetSource(BYTE** planes, const int* pitches, int pictureWidth, int pictureHeight) {
  for (int i = 0; i < 3; ++i) {
    sourcePlanes[i] = planes[i];
    sourcePitches[i] = pitches[i];
  }
  width = pictureWidth;
  height = pictureHeight;
  planar = 1;
  sourceColor = JPEG_COLOR_YCBCR;
  sourceSampling = JPEG_SAMPLING_420;
  sourcePrecision = 8;
  return 0;
}

int InitStdHuffmanTable(CJpegCoder* coder, int tableClass, int id, const BYTE* bits, const BYTE* values) {
  if (tableClass == 0) return coder->dcTables[id].Init(tableClass, id, bits, values);
  if (tableClass == 1) return coder->acTables[id].Init(tableClass, id, bits, values);
  return JPEG_ERR_PARAMS;
}

int CJpegCoder::SetParams(int newQuality, int samplingCode) {
  precision = sourcePrecision;
  sampling = samplingCode;
  mcuWidth = sampling != JPEG_SAMPLING_444 ? 16 : 8;
  mcuHeight = sampling == JPEG_SAMPLING_420 ? 16 : 8;
  mcusAcross = (width + mcuWidth - 1) / mcuWidth;
  mcusDown = (height + mcuHeight - 1) / mcuHeight;
  mode = JPEG_MODE_BASELINE;
  color = JPEG_COLOR_YCBCR;
  restartInterval = 0;
  quality = newQuality;
  optimizeHuffman = 0;
  restartsToGo = 0;
  components = 3;

  JPEG_RETURN_IF_FAILED(quantTables[0].Init(0, kJpegLuminanceQuant, quality));
  if (HasChromaTables()) JPEG_RETURN_IF_FAILED(quantTables[1].Init(1, kJpegChrominanceQuant, quality));
  JPEG_RETURN_IF_FAILED(dcTables[0].Create());
  JPEG_RETURN_IF_FAILED(InitStdHuffmanTable(this, 0, 0, kJpegLuminanceDcBits, kJpegLuminanceDcValues));
  JPEG_RETURN_IF_FAILED(acTables[0].Create());
  JPEG_RETURN_IF_FAILED(InitStdHuffmanTable(this, 1, 0, kJpegLuminanceAcBits, kJpegLuminanceAcValues));
  if (HasChromaTables()) {
    JPEG_RETURN_IF_FAILED(dcTables[1].Create());
    JPEG_RETURN_IF_FAILED(InitStdHuffmanTable(this, 0, 1, kJpegChrominanceDcBits, kJpegChrominanceDcValues));
    JPEG_RETURN_IF_FAILED(acTables[1].Create());
    JPEG_RETURN_IF_FAILED(InitStdHuffmanTable(this, 1, 1, kJpegChrominanceAcBits, kJpegChrominanceAcValues));
  }
  const bool chroma = color == JPEG_COLOR_YCBCR || color == JPEG_COLOR_YCCK;
  for (int i = 0; i < components; ++i) {
    const int table = chroma ? kTableOfComponent[i] : 0;
    componentInfo[i].quantSelector = componentInfo[i].dcSelector = componentInfo[i].acSelector = table;
  }
  return 0;
}

int CJpegCoder::AllocateBuffers() {
  paddingColumns = mcusAcross * mcuWidth - width;
  paddingRows = mcusDown * mcuHeight - height;
  paddedWidth = mcusAcross * mcuWidth;
  rowsPerMcuRow = mcuHeight;
  dataUnitsPerMcu = 0;
  JPEG_RETURN_IF_FAILED(CheckModeParams());
  for (int i = 0; i < components; ++i) {
    JPEG_RETURN_IF_FAILED(LayOutComponent(i));
    CJpegComponentInfo& info = componentInfo[i];
    JPEG_RETURN_IF_FAILED(info.mcuRow.Allocate(info.size));
    JPEG_RETURN_IF_FAILED(info.downsampled.Allocate(info.subSize));
    if (mode == JPEG_MODE_LOSSLESS) {
      JPEG_RETURN_IF_FAILED(info.lines[0].Allocate(info.rowBytes));
      JPEG_RETURN_IF_FAILED(info.lines[1].Allocate(info.rowBytes));
    }
  }
  if (mode == JPEG_MODE_PROGRESSIVE) JPEG_RETURN_IF_FAILED(BuildProgressiveScans());
  long coefficientBytes = 0;
  JPEG_RETURN_IF_FAILED(CoefficientBytes(&coefficientBytes));
  if (coefficientBytes > 0x7FFFFFFF) return JPEG_ERR_NOMEM;
  // A picture without MCU rows has no coefficients to keep, in the modes that
  // keep the whole picture as in those that keep one row.
  if (mcusDown <= 0) {
    coefficients.Release();
  } else {
    JPEG_RETURN_IF_FAILED(coefficients.Allocate(static_cast<int>(coefficientBytes)));
    std::memset(coefficients.data, 0, coefficients.size);
  }
  const long writerBytes = WriterBytes();
  if (writerBytes > 0x7FFFFFFF) return JPEG_ERR_NOMEM;
  JPEG_RETURN_IF_FAILED(writer.Allocate(static_cast<int>(writerBytes)));
  return huffmanState.Allocate();
}

int CJpegCoder::CheckModeParams() const {
  // A lone component is coded non-interleaved, block by block: it must be
  // one data unit per MCU, or the block order would not be that of T.81.
  if (components == 1 && sampling != JPEG_SAMPLING_444) return JPEG_ERR_PARAMS;
  // The DCT modes size their sample buffers by the mode: one byte a sample
  // in baseline and progressive mode, two in extended mode. A source of the
  // other width would be read or written past its lines.
  const bool wideSource = sourcePrecision > 8;
  if ((mode == JPEG_MODE_BASELINE || mode == JPEG_MODE_PROGRESSIVE) && (WideSamples() || wideSource))
    return JPEG_ERR_PARAMS;
  if (mode == JPEG_MODE_EXTENDED && (!WideSamples() || !wideSource)) return JPEG_ERR_PARAMS;
  // Lossless restarts fall on row boundaries; any other interval would never
  // bring a marker while the DRI segment announces one.
  if (mode == JPEG_MODE_LOSSLESS && restartInterval != 0 && mcusAcross > 0 &&
      (restartInterval < 0 || restartInterval % mcusAcross != 0))
    return JPEG_ERR_PARAMS;
  return 0;
}

int CJpegCoder::LayOutComponent(int component) {
  CJpegComponentInfo& info = componentInfo[component];
  info.identifier = info.index = component;
  info.H = info.V = 1;
  info.horizontalRatio = info.verticalRatio = 1;
  if (sampling != JPEG_SAMPLING_444) {
    if (IsLuma(component)) {
      info.H = 2;
      info.V = sampling == JPEG_SAMPLING_420 ? 2 : 1;
    } else {
      info.horizontalRatio = 2;
      info.verticalRatio = sampling == JPEG_SAMPLING_420 ? 2 : 1;
    }
  }
  info.dataUnits = info.H * info.V;
  dataUnitsPerMcu += info.dataUnits;
  info.rows = mcuHeight;
  switch (mode) {
    case JPEG_MODE_BASELINE:
    case JPEG_MODE_PROGRESSIVE: info.rowBytes = paddedWidth; break;
    case JPEG_MODE_EXTENDED: info.rowBytes = WideSamples() ? paddedWidth * 2 : paddedWidth; break;
    case JPEG_MODE_LOSSLESS: info.rowBytes = paddedWidth * 2; break;
    default: return JPEG_ERR_PARAMS;
  }
  info.size = info.rows * info.rowBytes;
  info.subRows = info.rows / info.verticalRatio;
  info.subRowBytes = info.rowBytes / info.horizontalRatio;
  info.subSize = info.subRows * info.subRowBytes;
  return 0;
}

int CJpegCoder::CoefficientBytes(long* bytes) const {
  const long unitsPerRow = static_cast<long>(mcusAcross) * dataUnitsPerMcu;
  switch (mode) {
    case JPEG_MODE_BASELINE: *bytes = unitsPerRow * 128; return 0;
    case JPEG_MODE_EXTENDED: *bytes = unitsPerRow * 128 * (optimizeHuffman ? mcusDown : 1); return 0;
    case JPEG_MODE_PROGRESSIVE: *bytes = unitsPerRow * mcusDown * 128; return 0;
    case JPEG_MODE_LOSSLESS: *bytes = unitsPerRow * 2 * (optimizeHuffman ? mcusDown : 1); return 0;
    default: return JPEG_ERR_PARAMS;
  }
}

// A lossless row is coded into an emptied buffer in one go: it must hold
// the longest code a row can have (31 bits a sample, doubled by stuffing).
long CJpegCoder::WriterBytes() const {
  long bytes = kWriterBytes;
  if (mode == JPEG_MODE_LOSSLESS) {
    const long rowBytes = static_cast<long>(mcusAcross) * components * 8 + 16;
    if (rowBytes > bytes) bytes = rowBytes;
  }
  return bytes;
}

int16_t* CJpegCoder::CoefficientRow(int row) const {
  const long offset = static_cast<long>(row) * mcusAcross * dataUnitsPerMcu * 64;
  return reinterpret_cast<int16_t*>(coefficients.data) + offset;
}

void CJpegCoder::ResetPredictors() {
  for (auto& info : componentInfo) info.dcPredictor = 0;
}
