// Fuzz target over the CCITT fax filter: byte 0 chooses K, EncodedByteAlign
// and BlackIs1, bytes 1-2 Columns, the rest is the data. Rows are read one
// at a time with the row's size (now and then a shorter or longer read).
#include "filters/ccitt_fax_filter.h"
#include "filter_fuzz.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  filterfuzz::Params p{input, size};
  uint8_t mode = p.take();
  int32_t k = (mode & 3) == 0 ? 0 : (mode & 3) == 1 ? -1 : 1 + (mode >> 5);
  int32_t columns = p.take16();
  if (mode & 16) columns = columns * 17 + 1;  // wide rows, past the bound too
  CcittFaxFilter f(filterfuzz::copyRest(p), static_cast<int32_t>(p.size), 0);
  f.init(k, columns, 0, (mode >> 2) & 1, (mode >> 3) & 1);
  static uint8_t row[(CcittFaxFilter::kMaxColumns + 7) / 8 + 64];
  int32_t rowBytes = columns > 0 && columns <= CcittFaxFilter::kMaxColumns ? (columns + 7) / 8 : 16;
  for (int y = 0; y < 3000; ++y) {
    int32_t n = rowBytes + (y % 7 == 3 ? 5 : 0) - (y % 11 == 5 && rowBytes > 1 ? 1 : 0);
    if (f.read(row, n) <= 0) break;
  }
  return 0;
}
