// Fuzz target over the DCT filter: byte 0 chooses ColorTransform (its value
// modulo 3) and a scaled restart (bits 2-3: none, 1/2, 1/4, 1/8), the rest is
// the JPEG data.
#include "filters/dct_filter.h"
#include "filter_fuzz.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  filterfuzz::Params p{input, size};
  const uint8_t first = p.take();
  int32_t colorTransform = static_cast<int32_t>(first % 3) - 1;
  const int32_t denom = 1 << ((first >> 2) & 3);
  DctFilter f(filterfuzz::copyRest(p), static_cast<int32_t>(p.size), 0);
  f.start(colorTransform);
  if (denom > 1) f.restartScaled(denom);
  filterfuzz::drain(&f, static_cast<uint32_t>(size), 1u << 21);
  return 0;
}
