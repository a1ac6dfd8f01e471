// The quantizers MPEG audio layers I and II offer each sub-band
// (ISO/IEC 11172-3 and 13818-3), as ladders of steps from coarse to fine.
#pragma once

struct QuantizerStep {
  int levels;      // quantization levels, odd, centred on 0
  int tripleBits;  // bits three samples take (one codeword when grouped)
  // Layer II codes three samples of these in one word.
  bool Grouped() const { return levels == 3 || levels == 5 || levels == 9; }
};

// Allocation code k (1 to count) selects steps[k - 1]; 0 codes nothing.
struct SubbandLadder {
  const QuantizerStep* steps;
  int count;
  int codeBits;  // width of the allocation code
};

// Layer I: every sub-band, 2 to 15 bits a sample.
const SubbandLadder& Layer1Ladder();

// Layer II: the ladders of the table the sample rate and the bit rate per
// channel choose, and the number of sub-bands it codes.
struct Layer2Table {
  const SubbandLadder* ladders;
  int bands;
};
Layer2Table SelectLayer2Table(int sampleRate, int channelKilobits);
