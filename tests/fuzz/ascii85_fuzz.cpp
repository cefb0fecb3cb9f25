// Fuzz target over the ASCII85 filter: the input is the encoded data.
#include "filters/ascii85_filter.h"
#include "filter_fuzz.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  filterfuzz::Params p{input, size};
  Ascii85Filter f(filterfuzz::copyRest(p), static_cast<int32_t>(p.size), 0);
  f.rewind();
  filterfuzz::drain(&f, static_cast<uint32_t>(size));
  return 0;
}
