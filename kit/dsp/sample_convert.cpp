#include "kit/dsp/sample_convert.h"

#include <limits>

#include "kit/dsp/sample_convert_rows.h"
#include "kit/dsp/sample_round.h"

namespace {
constexpr float kScale15 = 32768.0f;
constexpr float kScale31 = 2147483648.0f;
const SampleConvertRows* selectedRows = &kSampleConvertRowsC;
}  // namespace

void FloatToS16Row_C(const float* src, int16_t* dst, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    dst[i] = static_cast<int16_t>(KitRoundSaturate<-32768, 32767>(src[i] * kScale15));
  }
}

void FloatToS32Row_C(const float* src, int32_t* dst, std::size_t count) {
  constexpr int32_t low = std::numeric_limits<int32_t>::min();
  constexpr int32_t high = std::numeric_limits<int32_t>::max();
  for (std::size_t i = 0; i < count; ++i) dst[i] = KitRoundSaturate<low, high>(src[i] * kScale31);
}

void S16ToFloatRow_C(const int16_t* src, float* dst, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) dst[i] = static_cast<float>(src[i]) * (1.0f / kScale15);
}

void S32ToFloatRow_C(const int32_t* src, float* dst, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) dst[i] = static_cast<float>(src[i]) * (1.0f / kScale31);
}

const SampleConvertRows kSampleConvertRowsC = {FloatToS16Row_C, FloatToS32Row_C, S16ToFloatRow_C,
                                               S32ToFloatRow_C};

void KitSelectSampleConvertKernels(KitCpuLevel level) {
  switch (level) {
    case KitCpuLevel::Scalar: selectedRows = &kSampleConvertRowsC; break;
    case KitCpuLevel::SSE2: selectedRows = &kSampleConvertRowsSSE2; break;
    case KitCpuLevel::AVX2: selectedRows = &kSampleConvertRowsAVX2; break;
  }
}

void KitConvertFloatToS16(const float* src, int16_t* dst, std::size_t count) {
  selectedRows->floatToS16(src, dst, count);
}
void KitConvertFloatToS32(const float* src, int32_t* dst, std::size_t count) {
  selectedRows->floatToS32(src, dst, count);
}
void KitConvertS16ToFloat(const int16_t* src, float* dst, std::size_t count) {
  selectedRows->s16ToFloat(src, dst, count);
}
void KitConvertS32ToFloat(const int32_t* src, float* dst, std::size_t count) {
  selectedRows->s32ToFloat(src, dst, count);
}
