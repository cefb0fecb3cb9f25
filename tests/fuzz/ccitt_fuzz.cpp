// Fuzz target over the CCITT fax filter: byte 0 chooses K, EncodedByteAlign
// and BlackIs1, bytes 1-2 Columns, byte 3 Rows (0: not given), the rest is
// the data. The filter is read dry with reads of changing size, and the
// output must stay within what the rows can hold: at most Rows rows, and
// without Rows at most one row per input bit (every row consumes a code).
#include "filters/ccitt_fax_filter.h"
#include "filter_fuzz.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  filterfuzz::Params p{input, size};
  uint8_t mode = p.take();
  int32_t k = (mode & 3) == 0 ? 0 : (mode & 3) == 1 ? -1 : 1 + (mode >> 5);
  int32_t columns = p.take16();
  if (mode & 16) columns = columns * 17 + 1;  // wide rows, past the bound too
  int32_t rows = p.take();
  CcittFaxFilter f(filterfuzz::copyRest(p), static_cast<int32_t>(p.size), 0);
  f.init(k, columns, rows, (mode >> 2) & 1, (mode >> 3) & 1);
  uint64_t rowBytes = columns > 0 ? (static_cast<uint64_t>(columns) + 7) / 8 : 0;
  uint64_t maxRows = rows > 0 ? static_cast<uint64_t>(rows) : p.size * 8 + 1;
  size_t got = filterfuzz::drain(&f, mode * 7919u + static_cast<uint32_t>(size));
  if (got > rowBytes * maxRows) __builtin_trap();
  return 0;
}
