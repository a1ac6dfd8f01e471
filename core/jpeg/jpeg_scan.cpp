#include "core/jpeg/jpeg_coder.h"

#include "core/jpeg/jpeg_status.h"
#include "kit/dsp/jpeg/jpeg_dct.h"
#include "kit/dsp/jpeg/jpeg_lossless.h"

namespace {

// Free bytes kept in the writer's buffer before each data unit: more than
// the longest code one unit can take (63 AC codes of 26 bits and a DC code,
// every byte stuffed, or a pending progressive refinement run), so that a
// valid picture never fails for want of room.
constexpr int kEntropyRoom = 1024;

}  // namespace

int CJpegCoder::MakeEntropyRoom() { return writer.Flush(kEntropyRoom); }

int CJpegCoder::FillMcuRow(int row) {
  if (planar) return CopyMcuRow(row);
  JPEG_RETURN_IF_FAILED(ConvertMcuRow(row));
  return PadAndSubsampleMcuRow(row);
}

int CJpegCoder::WriteData() {
  int status = 0;
  switch (mode) {
    case JPEG_MODE_BASELINE: status = planar ? EncodeBaselinePlanar() : EncodeBaseline(); break;
    case JPEG_MODE_EXTENDED: status = planar ? EncodeExtendedPlanar() : EncodeExtended(); break;
    case JPEG_MODE_PROGRESSIVE: status = planar ? EncodeProgressivePlanar() : EncodeProgressive(); break;
    case JPEG_MODE_LOSSLESS: status = EncodeLossless(); break;
    default: return JPEG_ERR_INTERNAL;
  }
  JPEG_RETURN_IF_FAILED(status);
  JPEG_RETURN_IF_FAILED(writer.PutByte(0xFF));
  JPEG_RETURN_IF_FAILED(writer.PutByte(0xD9));
  return writer.Flush(0);
}

int CJpegCoder::EncodeBaseline() { return EncodeSequentialScan(false); }
int CJpegCoder::EncodeBaselinePlanar() { return EncodeSequentialScan(false); }

int CJpegCoder::EncodeSequentialScan(bool wideTransform) {
  ResetPredictors();
  restartsToGo = restartInterval;
  restartCounter = 0;
  JPEG_RETURN_IF_FAILED(huffmanState.Reset());
  JPEG_RETURN_IF_FAILED(WriteSOS());
  for (int r = 0; r < mcusDown; ++r) {
    int16_t* rowCoefficients = CoefficientRow(0);
    JPEG_RETURN_IF_FAILED(FillMcuRow(r));
    JPEG_RETURN_IF_FAILED(wideTransform ? TransformMcuRow16(rowCoefficients) : TransformMcuRow(rowCoefficients));
    JPEG_RETURN_IF_FAILED(EncodeMcuRow(rowCoefficients));
  }
  return FinishSequentialScan();
}

int CJpegCoder::FinishSequentialScan() {
  JPEG_RETURN_IF_FAILED(MakeEntropyRoom());
  const int status = KitJpegEncodeBlock(nullptr, writer.buffer, writer.bufferSize, &writer.position, nullptr,
                                        nullptr, nullptr, huffmanState.block, 1);
  return status < 0 ? JPEG_ERR_INTERNAL : 0;
}

namespace {

// Visits the data units of one MCU row in interleaved order (T.81 A.2.3),
// handing each its component and top-left sample position.
template <class Visit>
int ForEachDataUnit(const CJpegCoder& coder, Visit visit) {
  for (int x = 0; x < coder.mcusAcross; ++x) {
    for (int c = 0; c < coder.components; ++c) {
      const CJpegComponentInfo& info = coder.componentInfo[c];
      for (int v = 0; v < info.V; ++v)
        for (int h = 0; h < info.H; ++h) JPEG_RETURN_IF_FAILED(visit(info, 8 * (info.H * x + h), 8 * v));
    }
  }
  return 0;
}

}  // namespace

int CJpegCoder::TransformMcuRow(int16_t* out) {
  return ForEachDataUnit(*this, [&](const CJpegComponentInfo& info, int column, int line) {
    const CJpegQuantTable& table = quantTables[info.quantSelector & 3];
    const BYTE* samples = info.downsampled.data + static_cast<long>(line) * info.subRowBytes + column;
    const int status =
        KitJpegForwardDctQuant8(samples, info.subRowBytes, table.precision == 0 ? &table.forward : nullptr, out);
    out += 64;
    return status == 0 ? 0 : JPEG_ERR_INTERNAL;
  });
}

int CJpegCoder::TransformMcuRow16(int16_t* out) {
  return ForEachDataUnit(*this, [&](const CJpegComponentInfo& info, int column, int line) {
    const CJpegQuantTable& table = quantTables[info.quantSelector & 3];
    const BYTE* samples = info.downsampled.data + static_cast<long>(line) * info.subRowBytes + 2L * column;
    const int status = KitJpegForwardDctQuant12(reinterpret_cast<const uint16_t*>(samples), info.subRowBytes,
                                                table.precision == 1 ? &table.forward : nullptr, out);
    out += 64;
    return status == 0 ? 0 : JPEG_ERR_INTERNAL;
  });
}

int CJpegCoder::EncodeMcuRow(const int16_t* units) {
  for (int x = 0; x < mcusAcross; ++x) {
    if (restartInterval != 0 && restartsToGo == 0) JPEG_RETURN_IF_FAILED(RestartSequential(nullptr, 0, 63, 0, 0));
    for (int c = 0; c < components; ++c) {
      CJpegComponentInfo& info = componentInfo[c];
      for (int u = 0; u < info.dataUnits; ++u, units += 64) {
        JPEG_RETURN_IF_FAILED(MakeEntropyRoom());
        const int status = KitJpegEncodeBlock(units, writer.buffer, writer.bufferSize, &writer.position,
                                              &info.dcPredictor, dcTables[info.dcSelector & 3].encoder,
                                              acTables[info.acSelector & 3].encoder, huffmanState.block, 0);
        if (status != 0) return JPEG_ERR_INTERNAL;
      }
    }
    if (restartInterval != 0) {
      if (restartsToGo == 0) restartsToGo = restartInterval;
      --restartsToGo;
    }
  }
  return 0;
}

int CJpegCoder::RestartSequential(const int* scanComponents, int Ss, int Se, int ah, int al) {
  JPEG_RETURN_IF_FAILED(writer.Flush(0));
  int status = 0;
  switch (mode) {
    case JPEG_MODE_BASELINE:
    case JPEG_MODE_EXTENDED:
      status = KitJpegEncodeBlock(nullptr, writer.buffer, writer.bufferSize, &writer.position, nullptr, nullptr,
                                  nullptr, huffmanState.block, 1);
      break;
    case JPEG_MODE_PROGRESSIVE: status = FlushProgressiveEntropy(scanComponents, Ss, Se, ah, al); break;
    case JPEG_MODE_LOSSLESS:
      status = KitJpegLosslessEncodeOne(nullptr, writer.buffer, writer.bufferSize, &writer.position, nullptr,
                                        huffmanState.block, 1);
      break;
    default: break;
  }
  if (status < 0) return JPEG_ERR_INTERNAL;
  JPEG_RETURN_IF_FAILED(huffmanState.Reset());
  JPEG_RETURN_IF_FAILED(WriteRST(restartCounter));
  ResetPredictors();
  restartsToGo = restartInterval;
  return 0;
}
