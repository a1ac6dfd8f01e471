// Huffman coding of progressive scans (T.81 G.1.2): DC first and refinement
// scans, AC first and refinement scans, and the statistics of the coded
// scans. The end-of-band run and the refinement bits that wait for it stay
// in the state between blocks; a call without a block and with `flush` set
// finishes them (the encoders also pad the last byte with one-bits).
// Every routine returns 0 or -1.
#pragma once

#include <cstdint>

#include "kit/dsp/jpeg/jpeg_huffman.h"

int KitJpegProgDcFirstStats(const int16_t* block, uint32_t* histogram, int16_t* predictor, int al);
int KitJpegProgAcFirstStats(const int16_t* block, uint32_t* histogram, int ss, int se, int al,
                            KitJpegHuffState* state, int flush);
int KitJpegProgAcRefineStats(const int16_t* block, uint32_t* histogram, int ss, int se, int al,
                             KitJpegHuffState* state, int flush);

int KitJpegProgDcFirstEncode(const int16_t* block, uint8_t* buffer, int size, int* position, int16_t* predictor,
                             int al, const KitJpegHuffEncoder* dc, KitJpegHuffState* state, int flush);
int KitJpegProgDcRefineEncode(const int16_t* block, uint8_t* buffer, int size, int* position, int al,
                              KitJpegHuffState* state, int flush);
int KitJpegProgAcFirstEncode(const int16_t* block, uint8_t* buffer, int size, int* position, int ss, int se, int al,
                             const KitJpegHuffEncoder* ac, KitJpegHuffState* state, int flush);
int KitJpegProgAcRefineEncode(const int16_t* block, uint8_t* buffer, int size, int* position, int ss, int se, int al,
                              const KitJpegHuffEncoder* ac, KitJpegHuffState* state, int flush);
