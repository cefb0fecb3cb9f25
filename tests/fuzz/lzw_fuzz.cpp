// Fuzz target over the LZW filter: bytes 0-4 choose Predictor, Colors,
// BitsPerComponent, Columns and EarlyChange, the rest is the data.
#include "filters/lzw_filter.h"
#include "filter_fuzz.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  filterfuzz::Params p{input, size};
  uint8_t mode = p.take();
  int32_t predictor = mode & 1 ? 2 : mode & 2 ? 10 + (mode >> 4) % 6 : 1;
  int32_t early = mode & 4 ? 0 : mode & 8 ? 7 : 1;
  int32_t colors = 1 + p.take() % 4;
  int32_t bits = p.take() % 2 ? 16 : 8;
  int32_t columns = 1 + p.take16() % 2000;
  LzwFilter f(filterfuzz::copyRest(p), static_cast<int32_t>(p.size), 0);
  f.init(predictor, columns, colors, bits, early);
  filterfuzz::drain(&f, static_cast<uint32_t>(size));
  return 0;
}
