#include <cstring>

#include "core/jpeg/jpeg_coder.h"
#include "core/jpeg/jpeg_status.h"
#include "kit/dsp/jpeg/jpeg_progressive_huffman.h"

namespace {

bool IsDcScan(int Ss, int Se) { return Ss == 0 && Se == 0; }

// Walks the blocks of one scan. A DC scan visits every block of every MCU,
// MCU by MCU (the restart unit); an AC scan visits the blocks of its one
// component inside the picture in raster order (each block its own unit).
// `unit` runs before each restart unit, `block` for each block.
template <class Unit, class Block>
int ForEachScanBlock(CJpegCoder& coder, const int* list, int Ss, int Se, Unit unit, Block block) {
  const int16_t* base = reinterpret_cast<const int16_t*>(coder.coefficients.data);
  const long mcuStride = static_cast<long>(coder.dataUnitsPerMcu) * 64;
  auto mcuAt = [&](int i, int k) { return base + (static_cast<long>(i) * coder.mcusAcross + k) * mcuStride; };
  if (IsDcScan(Ss, Se)) {
    for (int i = 0; i < coder.mcusDown; ++i)
      for (int k = 0; k < coder.mcusAcross; ++k) {
        JPEG_RETURN_IF_FAILED(unit());
        const int16_t* units = mcuAt(i, k);
        for (int c = 0; c < coder.components; ++c)
          for (int u = 0; u < coder.componentInfo[c].dataUnits; ++u, units += 64) JPEG_RETURN_IF_FAILED(block(c, units));
      }
    return 0;
  }
  const int c = list[0];
  const CJpegComponentInfo& info = coder.componentInfo[c];
  long offset = 0;
  for (int before = 0; before < c; ++before) offset += coder.componentInfo[before].dataUnits * 64L;
  for (int i = 0; i < coder.mcusDown; ++i)
    for (int j = 0; j < info.V; ++j) {
      if ((i * info.V + j) * 8 >= coder.height) break;
      for (int k = 0; k < coder.mcusAcross; ++k)
        for (int l = 0; l < info.H; ++l) {
          if ((k * info.H + l) * 8 >= coder.width) continue;
          JPEG_RETURN_IF_FAILED(unit());
          JPEG_RETURN_IF_FAILED(block(c, mcuAt(i, k) + offset + (j * info.H + l) * 64L));
        }
    }
  return 0;
}

}  // namespace

int CJpegCoder::EncodeProgressive() {
  for (int r = 0; r < mcusDown; ++r) {
    JPEG_RETURN_IF_FAILED(FillMcuRow(r));
    JPEG_RETURN_IF_FAILED(TransformMcuRow(CoefficientRow(r)));
  }
  for (int s = 0; s < scanCount; ++s) {
    const JpegProgressiveScan& scan = scanList[s];
    JPEG_RETURN_IF_FAILED(
        OptimizeHuffmanProgressive(scan.componentCount, scan.components, scan.Ss, scan.Se, scan.Ah, scan.Al));
    JPEG_RETURN_IF_FAILED(
        EncodeProgressiveScan(scan.componentCount, scan.components, scan.Ss, scan.Se, scan.Ah, scan.Al));
  }
  return 0;
}

// The planar difference lies in FillMcuRow.
int CJpegCoder::EncodeProgressivePlanar() { return EncodeProgressive(); }

int CJpegCoder::OptimizeHuffmanProgressive(int count, const int* list, int Ss, int Se, int ah, int al) {
  uint32_t dcHistograms[4][256];
  uint32_t acHistograms[4][256];
  std::memset(dcHistograms, 0, sizeof(dcHistograms));
  std::memset(acHistograms, 0, sizeof(acHistograms));
  ResetPredictors();
  restartsToGo = restartInterval;
  restartCounter = 0;
  JPEG_RETURN_IF_FAILED(huffmanState.Reset());
  KitJpegHuffState* state = huffmanState.block;
  auto unit = [&] {
    if (restartInterval != 0 && restartsToGo == 0)
      JPEG_RETURN_IF_FAILED(RestartProgressive(list, Ss, Se, ah, al, acHistograms));
    if (restartInterval != 0) --restartsToGo;
    return 0;
  };
  if (!IsDcScan(Ss, Se)) {
    const int table = componentInfo[list[0]].acSelector & 3;
    const auto statistics = ah == 0 ? KitJpegProgAcFirstStats : KitJpegProgAcRefineStats;
    JPEG_RETURN_IF_FAILED(ForEachScanBlock(*this, list, Ss, Se, unit, [&](int, const int16_t* block) {
      return statistics(block, acHistograms[table], Ss, Se, al, state, 0) < 0 ? JPEG_ERR_INTERNAL : 0;
    }));
    if (statistics(nullptr, acHistograms[table], Ss, Se, al, state, 1) < 0) return JPEG_ERR_INTERNAL;
    return BuildOptimalTable(1, table, acHistograms[table]);
  }
  if (ah != 0) return 0;  // refinement bits are not Huffman coded
  JPEG_RETURN_IF_FAILED(ForEachScanBlock(*this, list, Ss, Se, unit, [&](int c, const int16_t* block) {
    CJpegComponentInfo& info = componentInfo[c];
    return KitJpegProgDcFirstStats(block, dcHistograms[info.dcSelector & 3], &info.dcPredictor, al) < 0
               ? JPEG_ERR_INTERNAL
               : 0;
  }));
  for (int c = 0; c < count; ++c) {
    const int table = componentInfo[c].dcSelector & 3;
    JPEG_RETURN_IF_FAILED(BuildOptimalTable(0, table, dcHistograms[table]));
  }
  return 0;
}

int CJpegCoder::RestartProgressive(const int* list, int Ss, int Se, int ah, int al,
                                   uint32_t (*acHistograms)[256]) {
  if (mode == JPEG_MODE_PROGRESSIVE && !IsDcScan(Ss, Se)) {
    const auto statistics = ah == 0 ? KitJpegProgAcFirstStats : KitJpegProgAcRefineStats;
    if (statistics(nullptr, acHistograms[componentInfo[list[0]].acSelector & 3], Ss, Se, al, huffmanState.block, 1) < 0)
      return JPEG_ERR_INTERNAL;
  }
  JPEG_RETURN_IF_FAILED(huffmanState.Reset());
  ResetPredictors();
  restartsToGo = restartInterval;
  return 0;
}

int CJpegCoder::FlushProgressiveEntropy(const int* list, int Ss, int Se, int ah, int al) {
  BYTE* buffer = writer.buffer;
  KitJpegHuffState* state = huffmanState.block;
  int status = 0;
  if (IsDcScan(Ss, Se)) {
    status = ah == 0 ? KitJpegProgDcFirstEncode(nullptr, buffer, writer.bufferSize, &writer.position, nullptr, al,
                                                nullptr, state, 1)
                     : KitJpegProgDcRefineEncode(nullptr, buffer, writer.bufferSize, &writer.position, al, state, 1);
  } else {
    const auto encode = ah == 0 ? KitJpegProgAcFirstEncode : KitJpegProgAcRefineEncode;
    status = encode(nullptr, buffer, writer.bufferSize, &writer.position, Ss, Se, al,
                    acTables[componentInfo[list[0]].acSelector & 3].encoder, state, 1);
  }
  return status < 0 ? JPEG_ERR_INTERNAL : 0;
}

int CJpegCoder::EncodeProgressiveScan(int count, const int* list, int Ss, int Se, int ah, int al) {
  restartsToGo = restartInterval;
  restartCounter = 0;
  ResetPredictors();
  JPEG_RETURN_IF_FAILED(huffmanState.Reset());
  JPEG_RETURN_IF_FAILED(WriteScanSOS(count, list, Ss, Se, ah, al));
  KitJpegHuffState* state = huffmanState.block;
  auto unit = [&] {
    if (restartInterval != 0 && restartsToGo == 0) JPEG_RETURN_IF_FAILED(RestartSequential(list, Ss, Se, ah, al));
    if (restartInterval != 0) --restartsToGo;
    return 0;
  };
  auto block = [&](int c, const int16_t* coefficientBlock) {
    JPEG_RETURN_IF_FAILED(MakeEntropyRoom());
    CJpegComponentInfo& info = componentInfo[c];
    BYTE* buffer = writer.buffer;
    const int size = writer.bufferSize;
    int status = 0;
    if (!IsDcScan(Ss, Se)) {
      const auto encode = ah == 0 ? KitJpegProgAcFirstEncode : KitJpegProgAcRefineEncode;
      status = encode(coefficientBlock, buffer, size, &writer.position, Ss, Se, al,
                      acTables[componentInfo[list[0]].acSelector & 3].encoder, state, 0);
    } else if (ah == 0) {
      status = KitJpegProgDcFirstEncode(coefficientBlock, buffer, size, &writer.position, &info.dcPredictor, al,
                                        dcTables[info.dcSelector & 3].encoder, state, 0);
    } else {
      status = KitJpegProgDcRefineEncode(coefficientBlock, buffer, size, &writer.position, al, state, 0);
    }
    return status < 0 ? JPEG_ERR_INTERNAL : 0;
  };
  JPEG_RETURN_IF_FAILED(ForEachScanBlock(*this, list, Ss, Se, unit, block));
  JPEG_RETURN_IF_FAILED(MakeEntropyRoom());
  return FlushProgressiveEntropy(list, Ss, Se, ah, al);
}
