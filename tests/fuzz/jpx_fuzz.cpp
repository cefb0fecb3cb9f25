// Fuzz target over the JPX filter: the input is the JPEG 2000 data; the
// colour samples and the alpha samples are read.
#include "filters/jpx_filter.h"
#include "filter_fuzz.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  filterfuzz::Params p{input, size};
  JpxFilter f(filterfuzz::copyRest(p), static_cast<int32_t>(p.size), 0);
  f.rewind();
  filterfuzz::drain(&f, static_cast<uint32_t>(size), 1u << 21);
  static uint8_t alpha[4096];
  for (int i = 0; i < 64 && readJpxAlpha(&f, alpha, sizeof alpha) > 0; ++i) {
  }
  return 0;
}
