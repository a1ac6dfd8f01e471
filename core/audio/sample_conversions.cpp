#include "core/audio/sample_conversions.h"

#include <cstdint>

#include "core/table/core_component_table.h"
#include "kit/dsp/sample_convert.h"
#include "kit/dsp/sample_round.h"

namespace {

// Offset binary to signed: 128 is silence.
constexpr int Centre(uint8_t b) { return b - 128; }

int16_t U8ToS16(uint8_t b) { return static_cast<int16_t>(Centre(b) * (1 << 8)); }
int32_t U8ToS32(uint8_t b) { return Centre(b) * (1 << 24); }
float U8ToFloat(uint8_t b) { return static_cast<float>(Centre(b)) * 0.0078125f; }
uint8_t S16ToU8(int16_t s) { return static_cast<uint8_t>((s >> 8) + 128); }
int32_t S16ToS32(int16_t s) { return s * (1 << 16); }
uint8_t S32ToU8(int32_t s) { return static_cast<uint8_t>((s >> 24) + 128); }
int16_t S32ToS16(int32_t s) { return static_cast<int16_t>(s >> 16); }
uint8_t FloatToU8(float x) { return static_cast<uint8_t>(KitRoundSaturate<-128, 127>(x * 128.0f) + 128); }

// A plain loop over one sample rule.
template <class Src, class Dst, Dst (*rule)(Src)>
void ConvertEach(const void* src, void* dst, std::size_t count) {
  const Src* in = static_cast<const Src*>(src);
  Dst* out = static_cast<Dst*>(dst);
  for (std::size_t i = 0; i < count; ++i) out[i] = rule(in[i]);
}

// One of the kit's vector conversions.
template <class Src, class Dst, void (*vector)(const Src*, Dst*, std::size_t)>
void ConvertVector(const void* src, void* dst, std::size_t count) {
  vector(static_cast<const Src*>(src), static_cast<Dst*>(dst), count);
}

struct PairEntry {
  int srcFormat;
  int dstFormat;
  SampleConversion conversion;
};

constexpr PairEntry kPairs[] = {
    {CORE_SAMPLEFMT_U8, CORE_SAMPLEFMT_S16, ConvertEach<uint8_t, int16_t, U8ToS16>},
    {CORE_SAMPLEFMT_U8, CORE_SAMPLEFMT_S32, ConvertEach<uint8_t, int32_t, U8ToS32>},
    {CORE_SAMPLEFMT_U8, CORE_SAMPLEFMT_FLOAT, ConvertEach<uint8_t, float, U8ToFloat>},
    {CORE_SAMPLEFMT_S16, CORE_SAMPLEFMT_U8, ConvertEach<int16_t, uint8_t, S16ToU8>},
    {CORE_SAMPLEFMT_S16, CORE_SAMPLEFMT_S32, ConvertEach<int16_t, int32_t, S16ToS32>},
    {CORE_SAMPLEFMT_S16, CORE_SAMPLEFMT_FLOAT, ConvertVector<int16_t, float, KitConvertS16ToFloat>},
    {CORE_SAMPLEFMT_S32, CORE_SAMPLEFMT_U8, ConvertEach<int32_t, uint8_t, S32ToU8>},
    {CORE_SAMPLEFMT_S32, CORE_SAMPLEFMT_S16, ConvertEach<int32_t, int16_t, S32ToS16>},
    {CORE_SAMPLEFMT_S32, CORE_SAMPLEFMT_FLOAT, ConvertVector<int32_t, float, KitConvertS32ToFloat>},
    {CORE_SAMPLEFMT_FLOAT, CORE_SAMPLEFMT_U8, ConvertEach<float, uint8_t, FloatToU8>},
    {CORE_SAMPLEFMT_FLOAT, CORE_SAMPLEFMT_S16, ConvertVector<float, int16_t, KitConvertFloatToS16>},
    {CORE_SAMPLEFMT_FLOAT, CORE_SAMPLEFMT_S32, ConvertVector<float, int32_t, KitConvertFloatToS32>},
};

}  // namespace

SampleConversion FindSampleConversion(int srcFormat, int dstFormat) {
  for (const PairEntry& pair : kPairs) {
    if (pair.srcFormat == srcFormat && pair.dstFormat == dstFormat) return pair.conversion;
  }
  return nullptr;
}
