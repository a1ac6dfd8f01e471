#include "core/audio/mix_matrix.h"

#include <algorithm>
#include <bit>
#include <span>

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

// The speaker a single front output stands for: whichever the output has.
int MonoSpeaker(uint32_t mask) {
  for (int speaker : {kFL, kFR}) {
    if (MaskHas(mask, speaker)) return speaker;
  }
  return kFC;
}

// A single front output: everything folds into it. A single front input
// goes to it whole; three back inputs fold as both a pair and a centre.
void FoldIntoMono(MatrixWriter& w, SpeakerGroups in, uint32_t inMask, int mono) {
  if (in.front == 1) {
    w.Set(MonoSpeaker(inMask), mono, 1.0);
  } else {
    w.Set(kFL, mono, kR);
    w.Set(kFR, mono, kR);
  }
  if (in.front == 3) w.Set(kFC, mono, kSqrt2);
  if (in.back == 1 || in.back == 3) w.Set(kBC, mono, kR);
  if (in.back != 1) {
    w.Set(kBL, mono, kR);
    w.Set(kBR, mono, kR);
  }
  w.Set(kSL, mono, kR);
  w.Set(kSR, mono, kR);
}

void FoldFront(MatrixWriter& w, SpeakerGroups in, SpeakerGroups out) {
  if (out.front != 2) return;
  if (in.front == 1) w.SetPair(kFC, kFL, kFR, kR);
  if (in.front == 3) w.SetPair(kFC, kFL, kFR, 1.0);
}

// Three back inputs are the pair BL, BR and the centre BC, each folded as
// such.
void FoldBack(MatrixWriter& w, SpeakerGroups in, SpeakerGroups out) {
  const bool centre = in.back == 1 || in.back == 3;
  const bool pair = in.back >= 2;
  if (centre && out.back == 0) w.SetPair(kBC, kFL, kFR, kR);
  if (centre && out.back == 2) w.SetPair(kBC, kBL, kBR, kR);
  if (pair && out.back == 0) {
    w.Set(kBL, kFL, 1.0);
    w.Set(kBR, kFR, 1.0);
  }
  if (pair && out.back == 1) {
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

// Where the group rules leave an input speaker without an output (layouts
// they do not describe), it goes to the output's speakers nearest to it:
// the front one of its side, the front centre, the back or side ones of its
// side, and failing all those every output speaker. Choices are masks.
uint32_t NearestSpeakers(int speaker, uint32_t outMask) {
  static constexpr uint32_t kLeft[] = {0x1, 0x4, 0x210};
  static constexpr uint32_t kRight[] = {0x2, 0x4, 0x420};
  static constexpr uint32_t kCentre[] = {0x4, 0x3, 0x100, 0x30, 0x600};
  std::span<const uint32_t> choices = kCentre;
  if (speaker == kFL || speaker == kBL || speaker == kSL) choices = kLeft;
  if (speaker == kFR || speaker == kBR || speaker == kSR) choices = kRight;
  for (uint32_t choice : choices) {
    if ((choice & outMask) != 0) return choice & outMask;
  }
  return outMask;
}

bool Reaches(const MixMatrix& matrix, int speaker, uint32_t outMask) {
  for (int target = 0; target < kMixSpeakerCount; ++target) {
    if (MaskHas(outMask, target) && matrix[speaker * kMixSpeakerCount + target] != 0.0) return true;
  }
  return false;
}

void FoldUnreached(MixMatrix& matrix, uint32_t inMask, uint32_t outMask) {
  MatrixWriter w(matrix);
  for (int speaker = 0; speaker < kMixSpeakerCount; ++speaker) {
    if (!MaskHas(inMask, speaker) || Reaches(matrix, speaker, outMask)) continue;
    const uint32_t targets = NearestSpeakers(speaker, outMask);
    const double weight = std::popcount(targets) == 1 ? 1.0 : kR;
    for (int target = 0; target < kMixSpeakerCount; ++target) {
      if (MaskHas(targets, target)) w.Set(speaker, target, weight);
    }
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
  // The same layout on both sides is a copy, whatever its front speakers.
  if (inMask == outMask) return;
  const int mono = MonoSpeaker(outMask);
  if (out.front == 1) {
    FoldIntoMono(w, in, inMask, mono);
  } else {
    FoldFront(w, in, out);
    FoldBack(w, in, out);
    FoldSide(w, in, out);
  }
  if (MaskHas(inMask, kLFE) && !MaskHas(outMask, kLFE)) {
    if (out.front >= 2) {
      w.SetPair(kLFE, kFL, kFR, 1.0);
    } else {
      w.Set(kLFE, mono, 1.0);
    }
  }
  FoldUnreached(matrix, inMask, outMask);
  for (double& weight : matrix) weight = std::clamp(weight, -kWeightLimit, kWeightLimit);
}
