#include "core/audio/mix_kernels.h"

#include <utility>

namespace {

// The sum for one output, written out for exactly 1 + sizeof...(rest) terms
// and added in input order.
template <class Type, int... rest>
typename Type::Sum WeightedSum(const typename Type::Sample* s, const typename Type::Weight* w,
                               std::integer_sequence<int, rest...>) {
  typename Type::Sum sum = Type::Term(s[0], w[0]);
  ((sum += Type::Term(s[rest + 1], w[(rest + 1) * kMixMaxSpeakers])), ...);
  return sum;
}

template <class Type, int in, int... outputs>
void MixFrame(const typename Type::Sample* s, typename Type::Sample* d, const typename Type::Weight* weights,
              std::integer_sequence<int, outputs...>) {
  ((d[outputs] = Type::Store(WeightedSum<Type>(s, weights + outputs, std::make_integer_sequence<int, in - 1>{}))),
   ...);
}

template <class Type, int in, int out>
void MixFrames(int frames, const typename Type::Sample* src, typename Type::Sample* dst,
               const typename Type::Weight* weights) {
  // Stepping the pointers keeps sample offsets out of int, however long the block.
  for (int f = 0; f < frames; ++f, src += in, dst += out) {
    MixFrame<Type, in>(src, dst, weights, std::make_integer_sequence<int, out>{});
  }
}

template <class Type, std::size_t... entry>
constexpr MixKernelTable<Type> MakeKernelTable(std::index_sequence<entry...>) {
  return {MixFrames<Type, entry % kMixMaxSpeakers + 1, entry / kMixMaxSpeakers + 1>...};
}

template <class Type>
constexpr MixKernelTable<Type> MakeKernelTable() {
  return MakeKernelTable<Type>(std::make_index_sequence<kMixKernelCount>{});
}

}  // namespace

const MixKernelTable<MixInt16> MixKernelInt16 = MakeKernelTable<MixInt16>();
const MixKernelTable<MixInt32> MixKernelInt32 = MakeKernelTable<MixInt32>();
const MixKernelTable<MixFloat> MixKernelFloat = MakeKernelTable<MixFloat>();
