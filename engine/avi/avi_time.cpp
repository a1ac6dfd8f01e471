// The time arithmetic of the index. Both factors of a time are rounded to
// single precision first, as the format's existing players do, so that times
// agree with theirs to the unit.
#include <algorithm>
#include <climits>

#include "engine/avi/avi_parser.h"
#include "engine/base/saturating.h"

namespace {

// Saturates instead of leaving the target's range.
LONG ToInt32(double value) {
  if (value != value) return 0;
  return static_cast<LONG>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

double SinglePrecision(double value) { return static_cast<float>(value); }

}  // namespace

LONGLONG CMorvaParserAvi::GetEntryTime(DWORD n, const AviStreamRecord& record, ULONGLONG bytes) {
  double units;
  if (record.Is(kAviAudio)) {
    const WORD align = record.AudioFormat().nBlockAlign;
    units = align == 0 ? 0.0 : SinglePrecision(static_cast<double>(bytes) / align);
  } else {
    units = SinglePrecision(static_cast<double>(n));
  }
  const AviStreamHeader& h = record.header;
  const double duration = h.dwRate == 0 ? 0.0 : SinglePrecision(static_cast<double>(h.dwScale) / h.dwRate);
  return SaturateToInt64(duration * units * 10000000.0 + 0.5);
}

LONG CMorvaParserAvi::FindEntryAtTime(const AviStreamRecord& record, LONGLONG time) {
  const AviStreamHeader& h = record.header;
  const double rate = h.dwScale == 0 ? 0.0 : SinglePrecision(static_cast<double>(h.dwRate) / h.dwScale);
  const LONGLONG count = static_cast<LONGLONG>(record.EntryCount());
  LONGLONG i;
  if (record.Is(kAviAudio)) {
    const LONGLONG byte = SaturateToInt64(record.AudioFormat().nBlockAlign * rate * static_cast<double>(time) / 10000000.0);
    // Positions never decrease along an index, so the last entry starting
    // at or before the byte is found by bisection.
    const AviIndexEntry* begin = record.index.data();
    const AviIndexEntry* end = begin + count;
    const AviIndexEntry* after = std::upper_bound(begin, end, byte, [](LONGLONG b, const AviIndexEntry& entry) {
      return static_cast<LONGLONG>(entry.Position()) > b;
    });
    i = after == end ? count : (after - begin) - 1;
  } else {
    i = ToInt32(static_cast<double>(time) * rate / 10000000.0);
  }
  if (i >= count) i = count - 1;
  return static_cast<LONG>(i);
}

LONG CMorvaParserAvi::FindKeyEntryAtTime(LONGLONG time, const AviStreamRecord& record) {
  LONG i = FindEntryAtTime(record, time);
  if (i <= 0) return i;
  for (; i > 0; --i) {
    if (record.index[static_cast<std::size_t>(i)].IsKey()) return i;
  }
  return 0;
}
