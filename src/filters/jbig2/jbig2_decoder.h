// The JBIG2 decoder core: decodes a stream in the embedded organisation (as
// a PDF carries it) with optional global segments into page bitmaps. It works
// on byte buffers only; the stream filter wraps it.
#pragma once

#include <cstdint>

#include "base/mem_block.h"
#include "filters/jbig2/jbig2_segment.h"

namespace vex {

class Jbig2Decoder {
 public:
  Jbig2Decoder();
  ~Jbig2Decoder();
  Jbig2Decoder(const Jbig2Decoder&) = delete;
  Jbig2Decoder& operator=(const Jbig2Decoder&) = delete;

  // Caps on the bitmaps of one decoding (default 256 MiB each, 512 MiB in all).
  void setLimits(uint64_t maxBitmapBytes, uint64_t maxTotalBytes);

  // Decodes the global segments (when given, copied first) and then the
  // page data. Once only. False when the data failed to decode; there is then
  // no page to output.
  bool decode(const uint8_t* data, uint32_t length, const uint8_t* globals, uint32_t globalsLength);

  // The first completed page: it becomes returned and the caller gets a
  // reference to its bitmap (release it with releaseJbig2Bitmap), or null.
  Jbig2Bitmap* takeFirstPage();

  // Every completed page with a bitmap, in page table order (for tools).
  uint32_t completedPageCount() const;
  const Jbig2Bitmap* completedPage(uint32_t index) const;

 private:
  Jbig2Context page_;
  Jbig2Context globals_;
  MemBlock<uint8_t> globalsCopy_;
  uint32_t globalsLength_;
  Jbig2Limits limits_;
  bool ok_;
  bool ready_;
};

}  // namespace vex
