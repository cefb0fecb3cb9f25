// Fuzz target over the ASCIIHex filter: the input is the encoded data.
#include "filters/ascii_hex_filter.h"
#include "filter_fuzz.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  filterfuzz::Params p{input, size};
  AsciiHexFilter f(filterfuzz::copyRest(p), static_cast<int32_t>(p.size), 0);
  f.rewind();
  filterfuzz::drain(&f, static_cast<uint32_t>(size));
  return 0;
}
