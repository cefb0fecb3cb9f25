// Fuzz target over the JBIG2Decode filter. The first input byte selects the
// layout: with bit 0 clear the rest is the stream's data; with it set the
// next two bytes (big-endian) give the length of a JBIG2Globals part that
// comes first. The page is read out in small pieces, as the image code does.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/mem.h"
#include "filters/jbig2/jbig2_filter.h"

using namespace vex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 1 || size > (1u << 24)) return 0;
  const uint8_t* data = input + 1;
  size_t length = size - 1;
  const uint8_t* globals = nullptr;
  size_t globalsLength = 0;
  if ((input[0] & 1) && length >= 2) {
    size_t g = ((size_t)data[0] << 8) | data[1];
    data += 2;
    length -= 2;
    if (g > length) g = length;
    globals = data;
    globalsLength = g;
    data += g;
    length -= g;
  }
  uint8_t* copy = static_cast<uint8_t*>(memAlloc(length ? length : 1));
  if (!copy) return 0;
  if (length) std::memcpy(copy, data, length);
  Jbig2Filter filter(copy, (int32_t)length);
  // Keep single runs short: 1 MiB per bitmap, 4 MiB in all (decoding time
  // grows with the pixels allocated).
  filter.setLimits(1u << 20, 1u << 22);
  filter.decode(globals, (int32_t)globalsLength);
  uint8_t row[1000];
  while (filter.read(row, sizeof(row)) > 0) {
  }
  filter.close();
  return 0;
}
