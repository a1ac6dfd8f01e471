#include "core/audio/mix_matrix.h"

#include <algorithm>
#include <bit>

namespace {

constexpr double kR = 0.7071067811865476;      // 1 / sqrt(2)
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kWeightLimit = 4.0;

// Speakers per group; LFE belongs to none.
struct SpeakerGroups {
  int front;
  int back;
  int side;
};

SpeakerGroups CountGroups(uint32_t mask) {
  return {std::popcount(mask & 0x7u), std::popcount(mask & 0x130u), std::popcount(mask & 0x600u)};
}

class MatrixWriter {
 public:
  explicit MatrixWriter(MixMatrix& matrix) : matrix_(matrix) {}
  void Set(int from, int to, double weight) { matrix_[from * kMixSpeakerCount + to] = weight; }
  void SetPair(int from, int toA, int toB, double weight) {
    Set(from, toA, weight);
    Set(from, toB, weight);
  }

 private:
  MixMatrix& matrix_;
};

// A single front output, taken as FC: everything folds into it.
void FoldIntoCentre(MatrixWriter& w, SpeakerGroups in) {
  if (in.front != 1) {
    w.Set(kFL, kFC, kR);
    w.Set(kFR, kFC, kR);
  }
  if (in.front == 3) w.Set(kFC, kFC, kSqrt2);
  if (in.back == 1) {
    w.Set(kBC, kFC, kR);
  } else {
    for (int speaker : {kBL, kBR, kSL, kSR}) w.Set(speaker, kFC, kR);
  }
}

void FoldFront(MatrixWriter& w, SpeakerGroups in, SpeakerGroups out) {
  if (out.front != 2) return;
  if (in.front == 1) w.SetPair(kFC, kFL, kFR, kR);
  if (in.front == 3) w.SetPair(kFC, kFL, kFR, 1.0);
}

void FoldBack(MatrixWriter& w, SpeakerGroups in, SpeakerGroups out) {
  if (in.back == 1 && out.back == 0) w.SetPair(kBC, kFL, kFR, kR);
  if (in.back == 1 && out.back == 2) w.SetPair(kBC, kBL, kBR, kR);
  if (in.back == 2 && out.back == 0) {
    w.Set(kBL, kFL, 1.0);
    w.Set(kBR, kFR, 1.0);
  }
  if (in.back == 2 && out.back == 1) {
    w.Set(kBL, kBC, kR);
    w.Set(kBR, kBC, kR);
  }
}

// Side inputs without side outputs: to the back speakers the output has,
// shared with the fronts when the input has back speakers of its own.
void FoldSide(MatrixWriter& w, SpeakerGroups in, SpeakerGroups out) {
  if (in.side != 2 || out.side != 0) return;
  const bool shared = in.back >= 1;
  if (out.back == 1 || out.back == 2) {
    // One back output is BC, two are BL and BR.
    const int backLeft = out.back == 2 ? kBL : kBC;
    const int backRight = out.back == 2 ? kBR : kBC;
    const double weight = shared ? kR : 1.0;
    w.Set(kSL, backLeft, weight);
    w.Set(kSR, backRight, weight);
    if (shared) {
      w.Set(kSL, kFL, kR);
      w.Set(kSR, kFR, kR);
    }
  } else {
    w.Set(kSL, kFL, 1.0);
    w.Set(kSR, kFR, 1.0);
  }
}

}  // namespace

void BuildMixMatrix(MixMatrix& matrix, uint32_t inMask, uint32_t outMask) {
  const SpeakerGroups in = CountGroups(inMask);
  const SpeakerGroups out = CountGroups(outMask);
  matrix.fill(0.0);
  MatrixWriter w(matrix);
  for (int speaker = 0; speaker < kMixSpeakerCount; ++speaker) {
    if (MaskHas(inMask, speaker) && MaskHas(outMask, speaker)) w.Set(speaker, speaker, 1.0);
  }
  if (out.front == 1) {
    FoldIntoCentre(w, in);
  } else {
    FoldFront(w, in, out);
    FoldBack(w, in, out);
    FoldSide(w, in, out);
  }
  if (MaskHas(inMask, kLFE) && !MaskHas(outMask, kLFE)) {
    if (out.front >= 2) {
      w.SetPair(kLFE, kFL, kFR, 1.0);
    } else {
      w.Set(kLFE, kFC, 1.0);
    }
  }
  for (double& weight : matrix) weight = std::clamp(weight, -kWeightLimit, kWeightLimit);
}
