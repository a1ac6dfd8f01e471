#include <iterator>
#include <new>

#include "core/jpeg/jpeg_coder.h"

namespace {

// Component, Ss, Se, Ah, Al of each non-interleaved scan; -1 as component
// marks a DC scan of every component.
struct ScanRow {
  int component, Ss, Se, Ah, Al;
};

constexpr ScanRow kOneComponent[] = {{-1, 0, 0, 0, 1}, {0, 1, 5, 0, 2}, {0, 6, 63, 0, 2},
                                     {0, 1, 63, 2, 1}, {-1, 0, 0, 1, 0}, {0, 1, 63, 1, 0}};

constexpr ScanRow kThreeComponents[] = {{-1, 0, 0, 0, 1}, {0, 1, 5, 0, 2},  {2, 1, 63, 0, 1}, {1, 1, 63, 0, 1},
                                        {0, 6, 63, 0, 2}, {0, 1, 63, 2, 1}, {-1, 0, 0, 1, 0}, {2, 1, 63, 1, 0},
                                        {1, 1, 63, 1, 0}, {0, 1, 63, 1, 0}};

constexpr ScanRow kFourComponents[] = {
    {-1, 0, 0, 0, 1}, {0, 1, 5, 0, 2},  {1, 1, 5, 0, 2},  {2, 1, 5, 0, 2},  {3, 1, 5, 0, 2},  {0, 6, 63, 0, 2},
    {1, 6, 63, 0, 2}, {2, 6, 63, 0, 2}, {3, 6, 63, 0, 2}, {0, 1, 63, 2, 1}, {1, 1, 63, 2, 1}, {2, 1, 63, 2, 1},
    {3, 1, 63, 2, 1}, {-1, 0, 0, 1, 0}, {0, 1, 63, 1, 0}, {1, 1, 63, 1, 0}, {2, 1, 63, 1, 0}, {3, 1, 63, 1, 0}};

}  // namespace

int CJpegCoder::BuildProgressiveScans() {
  delete[] scanList;
  scanList = nullptr;
  const ScanRow* rows = nullptr;
  int count = 0;
  switch (components) {
    case 1: rows = kOneComponent, count = static_cast<int>(std::size(kOneComponent)); break;
    case 3: rows = kThreeComponents, count = static_cast<int>(std::size(kThreeComponents)); break;
    case 4: rows = kFourComponents, count = static_cast<int>(std::size(kFourComponents)); break;
    default: return JPEG_ERR_UNSUPPORTED;
  }
  scanList = new (std::nothrow) JpegProgressiveScan[count];
  if (scanList == nullptr) return JPEG_ERR_NOMEM;
  scanCount = count;
  for (int i = 0; i < count; ++i) {
    JpegProgressiveScan& scan = scanList[i];
    const bool dc = rows[i].component < 0;
    scan.componentCount = dc ? components : 1;
    for (int k = 0; k < 4; ++k) scan.components[k] = dc ? k : (k == 0 ? rows[i].component : 0);
    scan.Ss = rows[i].Ss;
    scan.Se = rows[i].Se;
    scan.Ah = rows[i].Ah;
    scan.Al = rows[i].Al;
  }
  return 0;
}
