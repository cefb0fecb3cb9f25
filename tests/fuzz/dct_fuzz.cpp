// Fuzz target over the DCT filter: byte 0 chooses ColorTransform, the rest
// is the JPEG data.
#include "filters/dct_filter.h"
#include "filter_fuzz.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  filterfuzz::Params p{input, size};
  int32_t colorTransform = static_cast<int32_t>(p.take() % 3) - 1;
  DctFilter f(filterfuzz::copyRest(p), static_cast<int32_t>(p.size), 0);
  f.start(colorTransform);
  filterfuzz::drain(&f, static_cast<uint32_t>(size), 1u << 21);
  return 0;
}
