/*
 * Keeps one block for pictures of changing size and grays its pixels in place.
 */
#include "jni/dib_buffer.h"

#include "base/mem.h"

namespace vex {

DibBuffer* dibGet(DibBuffer* dib, int32_t w, int32_t h) {
  const int64_t needed = static_cast<int64_t>(w) * h * 4;
  if (w < 0 || h < 0 || needed > kMaxDibBytes) {
    memFree(dib);
    return nullptr;
  }
  // Capacity stays at its high mark: a 100 x 100 block (40000 bytes) cut to 50 x 50 can grow back
  // without moving.
  if (dib != nullptr && dib->capacity >= needed) {
    dib->width = w;
    dib->height = h;
    return dib;
  }
  auto* grown = static_cast<DibBuffer*>(memRealloc(dib, static_cast<size_t>(needed) + sizeof(DibBuffer)));
  if (grown == nullptr) {
    memFree(dib);
    return nullptr;
  }
  grown->width = w;
  grown->height = h;
  grown->capacity = static_cast<uint32_t>(needed);
  grown->reserved = 0;
  return grown;
}

void dibMakeGray(DibBuffer* dib) {
  if (dib == nullptr) return;
  uint8_t* p = dib->pixels();
  const int64_t count = static_cast<int64_t>(dib->width) * dib->height;
  for (int64_t i = 0; i < count; i++, p += 4) {
    // The weights add up to 1024, so white stays 255; pure red gives 78030 >> 10 = 76.
    const uint8_t g = static_cast<uint8_t>((306 * p[0] + 601 * p[1] + 117 * p[2]) >> 10);
    p[0] = p[1] = p[2] = g;
  }
}

}  // namespace vex
