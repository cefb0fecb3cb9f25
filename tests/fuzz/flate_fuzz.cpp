// Fuzz target over the Flate filter with every predictor: bytes 0-4 choose
// Predictor, Colors, BitsPerComponent and Columns, the rest is the data.
#include "filters/flate_filter.h"
#include "filter_fuzz.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  filterfuzz::Params p{input, size};
  static const int32_t kPredictors[] = {1, 2, 10, 11, 12, 13, 14, 15, 3, 99};
  static const int32_t kBits[] = {1, 2, 4, 8, 16, 8, 32, 0};
  int32_t predictor = kPredictors[p.take() % 10];
  int32_t colors = 1 + p.take() % 6;
  int32_t bits = kBits[p.take() % 8];
  int32_t columns = p.take16();
  if (columns > 60000) columns = INT32_MAX - columns;  // now and then a hostile width
  FlateFilter f(filterfuzz::copyRest(p), static_cast<int32_t>(p.size), 0);
  f.init(predictor, columns, colors, bits);
  filterfuzz::drain(&f, static_cast<uint32_t>(size));
  return 0;
}
