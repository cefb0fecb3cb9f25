// Fuzz target over JBIG2 files as `vexdoc jbig2` reads them: the file header,
// the sequential and random-access organisations, and the split into global
// and page segments. Byte 0 chooses the path (bit 0 set: decode the page
// segments with the global ones split off, as a PDF would carry them); the
// rest is the file. Every completed page is read out.
#include <cstddef>
#include <cstdint>

#include "base/mem.h"
#include "filters/jbig2/jbig2_decoder.h"
#include "filters/jbig2/jbig2_file.h"

using namespace vex;

namespace {

void decodeAndWalk(const uint8_t* data, uint32_t length, const uint8_t* globals, uint32_t globalsLength) {
  Jbig2Decoder decoder;
  // Short runs: decoding time grows with the pixels allocated.
  decoder.setLimits(1u << 20, 1u << 22);
  if (!decoder.decode(data, length, globals, globalsLength)) return;
  volatile uint8_t sink = 0;
  for (uint32_t i = 0; i < decoder.completedPageCount(); ++i) {
    const Jbig2Bitmap* b = decoder.completedPage(i);
    // A page of width 0 has rows of 0 bytes.
    if (b && b->rows && b->height > 0 && b->stride > 0)
      sink = sink ^ b->rows[static_cast<uint64_t>(b->height - 1) * b->stride];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 1 || size > (1u << 24)) return 0;
  uint32_t length = 0;
  uint8_t* embedded = jbig2FileToEmbedded(input + 1, static_cast<uint32_t>(size - 1), &length);
  if (!embedded) return 0;
  if (input[0] & 1) {
    uint8_t *globals = nullptr, *page = nullptr;
    uint32_t globalsLength = 0, pageLength = 0;
    if (jbig2SplitGlobals(embedded, length, &globals, &globalsLength, &page, &pageLength))
      decodeAndWalk(page, pageLength, globals, globalsLength);
    memFree(globals);
    memFree(page);
  } else {
    decodeAndWalk(embedded, length, nullptr, 0);
  }
  memFree(embedded);
  return 0;
}
