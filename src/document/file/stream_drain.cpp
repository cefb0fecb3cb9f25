/*
 * Reads a filter to its end or to maxLength, growing one block as it fills.
 */
#include "document/file/stream_drain.h"

#include "base/mem.h"
#include "filters/stream_filter.h"

namespace vex {

uint8_t* drainFilter(StreamFilter* filter, int32_t maxLength, int32_t* length) {
  *length = 0;
  int64_t cap = filter->sizeHint > 0 ? filter->sizeHint : 4096;
  if (cap > maxLength) cap = maxLength;
  if (cap < 1) cap = 1;
  uint8_t* data = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(cap) + 1));
  int64_t n = 0;
  while (data) {
    if (n == cap) {
      if (cap >= maxLength) break;
      // With no size hint and maxLength 10000, the capacity goes 4096, 8192, 10000; the extra byte
      // allocated holds the NUL.
      int64_t grown = cap * 2 < maxLength ? cap * 2 : maxLength;
      uint8_t* b = static_cast<uint8_t*>(memRealloc(data, static_cast<size_t>(grown) + 1));
      if (!b) {
        // A failed memRealloc leaves the old block allocated, so it is freed here.
        memFree(data);
        return nullptr;
      }
      data = b;
      cap = grown;
    }
    int64_t want = cap - n;
    int32_t got = filter->read(data + n, static_cast<int32_t>(want > 0x1000000 ? 0x1000000 : want));
    if (got <= 0) break;
    n += got;
  }
  if (!data) return nullptr;
  data[n] = 0;
  *length = static_cast<int32_t>(n);
  return data;
}

}  // namespace vex
