// The JPEG encoding engine: one picture at a time, from a source description
// through the header to the entropy-coded scans, in baseline, extended
// sequential (12-bit), progressive and lossless modes. Every operation returns
// 0 or a JPEG_ERR_* status and stops at the first failure.
//
// Calling order for one picture: describe the source (SetSource, or the
// source fields directly), bind the byte writer to a stream, SetParams, then
// set the fields of a mode other than baseline, WriteHeader, WriteData.
#pragma once

#include "core/jpeg/jpeg_records.h"

// One scan of the progressive plan.
struct JpegProgressiveScan {
  int componentCount;
  int components[4];
  int Ss, Se, Ah, Al;
};

class CJpegCoder {
 public:
  CJpegCoder() = default;
  CJpegCoder(const CJpegCoder&) = delete;
  CJpegCoder& operator=(const CJpegCoder&) = delete;
  virtual ~CJpegCoder();

  // A planar 8-bit YCbCr 4:2:0 source: planes and pitches Y, Cb, Cr.
  int SetSource(BYTE** planes, const int* pitches, int pictureWidth, int pictureHeight);
  // Baseline mode, three components, the standard tables scaled by quality.
  int SetParams(int quality, int samplingCode);
  int AllocateBuffers();
  // Releases the tables' encoders, the scan list, the coefficients and the
  // Huffman state, and returns the source and parameters to their defaults.
  int Clear();

  int WriteHeader();
  int WriteData();

  // Marker segments.
  int WriteAPP0();
  int WriteAPP14();
  int WriteDQT(const CJpegQuantTable& table);
  int WriteDHT(const CJpegHuffmanTable& table);
  int WriteSOF0();
  int WriteSOF1();
  int WriteSOF2();
  int WriteSOF3();
  int WriteDRI(int interval);
  int WriteSOS();
  int WriteScanSOS(int count, const int* list, int scanStart, int scanEnd, int ah, int al);
  int WriteRST(int n);

  // The MCU-row pipeline; `row` counts MCU rows from the top.
  int ConvertMcuRow(int row);
  int PadAndSubsampleMcuRow(int row);
  int CopyMcuRow(int row);
  int TransformMcuRow(int16_t* coefficients);
  int TransformMcuRow16(int16_t* coefficients);
  int EncodeMcuRow(const int16_t* coefficients);
  int RestartSequential(const int* scanComponents, int scanStart, int scanEnd, int ah, int al);

  int EncodeBaseline();
  int EncodeBaselinePlanar();
  // Extended sequential mode with samples of `samplePrecision` bits and
  // 16-bit quantisation tables; `optimise` builds the Huffman tables from
  // the picture. Called after SetParams.
  int UseExtendedMode(int samplePrecision, int optimise);
  int EncodeExtended();
  int EncodeExtendedPlanar();
  int OptimizeHuffmanExtended();

  int BuildProgressiveScans();
  int EncodeProgressive();
  int EncodeProgressivePlanar();
  int OptimizeHuffmanProgressive(int count, const int* list, int scanStart, int scanEnd, int ah, int al);
  int EncodeProgressiveScan(int count, const int* list, int scanStart, int scanEnd, int ah, int al);
  int RestartProgressive(const int* list, int scanStart, int scanEnd, int ah, int al, uint32_t (*acHistograms)[256]);

  // Lossless mode: one sample of each component per MCU, samples of
  // `samplePrecision` bits, predictor 1 ... 7, point transform; `optimise`
  // builds one DC table per component from the picture. After SetParams.
  int UseLosslessMode(int samplePrecision, int predictor, int transform, int optimise);
  int EncodeLossless();
  int PredictMcuRowLossless(int16_t* differences, int row);
  int EncodeMcuRowLossless(const int16_t* differences);
  int OptimizeHuffmanLossless();

  // Source.
  BYTE* sourcePlanes[4] = {};
  int width = 0;
  int height = 0;
  int sourcePitches[4] = {};
  int sourcePrecision = 0;
  int sourceColor = JPEG_COLOR_UNKNOWN;
  int sourceSampling = JPEG_SAMPLING_OTHER;
  int planar = 0;

  CJpegByteWriter writer;

  // Frame parameters.
  int components = 0;
  int precision = 8;
  int sampling = JPEG_SAMPLING_444;
  int color = JPEG_COLOR_UNKNOWN;
  int quality = 100;
  int restartInterval = 0;
  int mode = JPEG_MODE_BASELINE;

  // Geometry.
  int mcusAcross = 0;
  int mcusDown = 0;
  int mcuWidth = 0;
  int mcuHeight = 0;
  int paddedWidth = 0;
  int rowsPerMcuRow = 0;
  int paddingColumns = 0;
  int paddingRows = 0;

  int firstRowFlag = 0;
  int restartsToGo = 0;
  int restartCounter = 0;
  int scanCount = 0;
  JpegProgressiveScan* scanList = nullptr;
  int scanStart = 0;
  int scanEnd = 63;
  int approximationLow = 0;
  int approximationHigh = 0;
  int losslessPredictor = 1;
  int pointTransform = 0;
  int optimizeHuffman = 0;

  CJpegBuffer coefficients;
  int dataUnitsPerMcu = 0;
  CJpegComponentInfo componentInfo[4];
  CJpegQuantTable quantTables[4];
  CJpegHuffmanTable dcTables[4];
  CJpegHuffmanTable acTables[4];
  CJpegHuffmanState huffmanState;

 private:
  bool HasChromaTables() const;
  // The parts of AllocateBuffers: the limits of the chosen mode, one
  // component's sampling factors and rows, the coefficient store's size
  // and the byte writer's.
  int CheckModeParams() const;
  int LayOutComponent(int component);
  int CoefficientBytes(long* bytes) const;
  long WriterBytes() const;
  bool WideSamples() const { return precision > 8; }
  int FillMcuRow(int row);
  int EncodeSequentialScan(bool wideTransform);
  int FinishSequentialScan();
  int MakeEntropyRoom();
  int BuildOptimalTable(int tableClass, int table, const uint32_t* histogram);
  int16_t* CoefficientRow(int row) const;
  int16_t* DifferenceRow(int row) const;
  void ResetPredictors();
  int FlushProgressiveEntropy(const int* list, int scanStart, int scanEnd, int ah, int al);
};

// Installs a standard table: class 0 as DC table `id`, class 1 as AC table.
int InitStdHuffmanTable(CJpegCoder* coder, int tableClass, int id, const BYTE* bits, const BYTE* values);
