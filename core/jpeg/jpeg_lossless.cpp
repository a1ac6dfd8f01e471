#include <cstring>
#include <utility>

#include "core/jpeg/jpeg_coder.h"
#include "core/jpeg/jpeg_status.h"
#include "kit/dsp/jpeg/jpeg_lossless.h"

int CJpegCoder::UseLosslessMode(int samplePrecision, int predictor, int transform, int optimise) {
  mode = JPEG_MODE_LOSSLESS;
  precision = samplePrecision;
  losslessPredictor = predictor;
  pointTransform = transform;
  optimizeHuffman = optimise;
  sampling = JPEG_SAMPLING_444;
  mcuWidth = mcuHeight = 1;
  mcusAcross = width;
  mcusDown = height;
  return 0;
}

int16_t* CJpegCoder::DifferenceRow(int row) const {
  return reinterpret_cast<int16_t*>(coefficients.data) + static_cast<long>(row) * components * width;
}

int CJpegCoder::EncodeLossless() {
  restartsToGo = restartInterval;
  restartCounter = 0;
  JPEG_RETURN_IF_FAILED(huffmanState.Reset());
  scanStart = losslessPredictor;
  scanEnd = 0;
  approximationHigh = 0;
  approximationLow = pointTransform;
  JPEG_RETURN_IF_FAILED(WriteSOS());
  for (int r = 0; r < mcusDown; ++r) {
    if (optimizeHuffman) {
      JPEG_RETURN_IF_FAILED(EncodeMcuRowLossless(DifferenceRow(r)));
      continue;
    }
    JPEG_RETURN_IF_FAILED(ConvertMcuRow(r));
    JPEG_RETURN_IF_FAILED(PredictMcuRowLossless(DifferenceRow(0), r));
    JPEG_RETURN_IF_FAILED(EncodeMcuRowLossless(DifferenceRow(0)));
  }
  JPEG_RETURN_IF_FAILED(writer.Flush(0));
  const int status = KitJpegLosslessEncodeOne(nullptr, writer.buffer, writer.bufferSize, &writer.position, nullptr,
                                              huffmanState.block, 1);
  return status < 0 ? JPEG_ERR_INTERNAL : 0;
}

int CJpegCoder::PredictMcuRowLossless(int16_t* differences, int row) {
  for (int c = 0; c < components; ++c) {
    CJpegComponentInfo& info = componentInfo[c];
    auto* current = reinterpret_cast<uint16_t*>(info.lines[0].data);
    const auto* previous = reinterpret_cast<const uint16_t*>(info.lines[1].data);
    const int status = sourcePrecision <= 8
                           ? KitJpegWidenRow(info.mcuRow.data, current, mcusAcross)
                           : KitJpegCopyRow16(reinterpret_cast<const uint16_t*>(info.mcuRow.data), current, mcusAcross);
    if (status != 0) return JPEG_ERR_INTERNAL;
    if (pointTransform > 0 && KitJpegShiftRow16(current, mcusAcross, pointTransform) != 0) return JPEG_ERR_INTERNAL;
    int16_t* out = differences + static_cast<long>(c) * width;
    const bool firstRow = row == 0 || firstRowFlag != 0;
    const int predicted = firstRow ? KitJpegPredictFirstRow(current, out, width, precision, pointTransform)
                                   : KitJpegPredictRow(current, previous, out, width, losslessPredictor);
    if (predicted != 0) return JPEG_ERR_INTERNAL;
    std::swap(info.lines[0].data, info.lines[1].data);
    std::swap(info.lines[0].size, info.lines[1].size);
  }
  firstRowFlag = 0;
  return 0;
}

int CJpegCoder::EncodeMcuRowLossless(const int16_t* differences) {
  const int16_t* rows[4] = {};
  const KitJpegHuffEncoder* tables[4] = {};
  for (int c = 0; c < components; ++c) {
    rows[c] = differences + static_cast<long>(c) * width;
    tables[c] = dcTables[componentInfo[c].dcSelector & 3].encoder;
  }
  if (restartInterval != 0 && restartsToGo == 0) JPEG_RETURN_IF_FAILED(RestartSequential(nullptr, 0, 63, 0, 0));
  JPEG_RETURN_IF_FAILED(writer.Flush(0));
  if (KitJpegLosslessEncodeRow(rows, mcusAcross, components, writer.buffer, writer.bufferSize, &writer.position,
                               tables, huffmanState.block, 0) != 0)
    return JPEG_ERR_INTERNAL;
  if (restartInterval != 0) {
    restartsToGo -= mcusAcross;
    if (restartsToGo == 0) firstRowFlag = 1;
  }
  return 0;
}

int CJpegCoder::OptimizeHuffmanLossless() {
  restartsToGo = restartInterval;
  restartCounter = 0;
  JPEG_RETURN_IF_FAILED(huffmanState.Reset());
  uint32_t histograms[4][256];
  std::memset(histograms, 0, sizeof(histograms));
  for (int r = 0; r < mcusDown; ++r) {
    JPEG_RETURN_IF_FAILED(ConvertMcuRow(r));
    JPEG_RETURN_IF_FAILED(PredictMcuRowLossless(DifferenceRow(r), r));
    if (restartInterval != 0 && restartsToGo == 0) {
      JPEG_RETURN_IF_FAILED(huffmanState.Reset());
      restartsToGo = restartInterval;
    }
    for (int c = 0; c < components; ++c) {
      const int16_t* row = DifferenceRow(r) + static_cast<long>(c) * width;
      for (int x = 0; x < mcusAcross; ++x)
        if (KitJpegLosslessStatistics(row[x], histograms[c]) < 0) return JPEG_ERR_INTERNAL;
    }
    if (restartInterval != 0) {
      restartsToGo -= mcusAcross;
      if (restartsToGo == 0) firstRowFlag = 1;
    }
  }
  firstRowFlag = 0;
  for (int c = 0; c < components; ++c) {
    JPEG_RETURN_IF_FAILED(BuildOptimalTable(0, c, histograms[c]));
    componentInfo[c].dcSelector = c;
  }
  return 0;
}
