#include <cstring>

#include "core/jpeg/jpeg_coder.h"
#include "core/jpeg/jpeg_status.h"
#include "core/jpeg/jpeg_std_tables.h"

int CJpegCoder::UseExtendedMode(int samplePrecision, int optimise) {
  mode = JPEG_MODE_EXTENDED;
  precision = samplePrecision;
  optimizeHuffman = optimise;
  JPEG_RETURN_IF_FAILED(quantTables[0].InitWide(0, kJpegLuminanceQuant, quality, precision));
  if (HasChromaTables()) JPEG_RETURN_IF_FAILED(quantTables[1].InitWide(1, kJpegChrominanceQuant, quality, precision));
  return 0;
}

int CJpegCoder::EncodeExtended() {
  if (!optimizeHuffman) return EncodeSequentialScan(true);
  ResetPredictors();
  restartsToGo = restartInterval;
  restartCounter = 0;
  JPEG_RETURN_IF_FAILED(huffmanState.Reset());
  JPEG_RETURN_IF_FAILED(WriteSOS());
  for (int r = 0; r < mcusDown; ++r) JPEG_RETURN_IF_FAILED(EncodeMcuRow(CoefficientRow(r)));
  return FinishSequentialScan();
}

// The planar difference lies in FillMcuRow, which both passes share.
int CJpegCoder::EncodeExtendedPlanar() { return EncodeExtended(); }

int CJpegCoder::BuildOptimalTable(int tableClass, int table, const uint32_t* histogram) {
  BYTE bits[16] = {};
  BYTE values[256] = {};
  if (KitJpegOptimalTable(histogram, bits, values) != 0) return JPEG_ERR_INTERNAL;
  CJpegHuffmanTable& target = tableClass == 0 ? dcTables[table] : acTables[table];
  // SetParams provides encoder storage for tables 0 and 1 only.
  if (target.encoder == nullptr) JPEG_RETURN_IF_FAILED(target.Create());
  if (InitStdHuffmanTable(this, tableClass, table, bits, values) != 0) return JPEG_ERR_INTERNAL;
  return WriteDHT(target);
}

int CJpegCoder::OptimizeHuffmanExtended() {
  restartsToGo = restartInterval;
  restartCounter = 0;
  JPEG_RETURN_IF_FAILED(huffmanState.Reset());
  uint32_t dcHistograms[4][256];
  uint32_t acHistograms[4][256];
  std::memset(dcHistograms, 0, sizeof(dcHistograms));
  std::memset(acHistograms, 0, sizeof(acHistograms));
  ResetPredictors();
  for (int r = 0; r < mcusDown; ++r) {
    JPEG_RETURN_IF_FAILED(FillMcuRow(r));
    const int16_t* units = CoefficientRow(r);
    JPEG_RETURN_IF_FAILED(TransformMcuRow16(CoefficientRow(r)));
    for (int x = 0; x < mcusAcross; ++x) {
      if (restartInterval != 0 && restartsToGo == 0) {
        JPEG_RETURN_IF_FAILED(huffmanState.Reset());
        ResetPredictors();
        restartsToGo = restartInterval;
      }
      for (int c = 0; c < components; ++c)
        for (int u = 0; u < componentInfo[c].dataUnits; ++u, units += 64)
          if (KitJpegBlockStatistics(units, dcHistograms[c], acHistograms[c], &componentInfo[c].dcPredictor) < 0)
            return JPEG_ERR_INTERNAL;
      if (restartInterval != 0) --restartsToGo;
    }
  }
  for (int c = 0; c < components; ++c) {
    JPEG_RETURN_IF_FAILED(BuildOptimalTable(0, c, dcHistograms[c]));
    componentInfo[c].dcSelector = c;
    JPEG_RETURN_IF_FAILED(BuildOptimalTable(1, c, acHistograms[c]));
    componentInfo[c].acSelector = c;
  }
  return 0;
}
