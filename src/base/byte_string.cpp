/*
 * Replaces a counted string by clearing it before allocating, so a failed allocation leaves it
 * empty.
 */
#include "base/byte_string.h"

#include <cstring>

#include "base/mem.h"

namespace vex {

void clearByteString(ByteString* s) {
  if (!s) return;
  memFree(s->bytes);
  s->bytes = nullptr;
  s->length = 0;
}

bool setByteString(ByteString* dest, const void* data, int32_t n) {
  // Frees the old bytes first, so data must not point into them.
  clearByteString(dest);
  if (!dest || !data || n < 0) return true;
  uint8_t* block = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(n) + 1));
  if (!block) return false;
  memcpy(block, data, static_cast<size_t>(n));
  block[n] = 0;
  dest->bytes = block;
  dest->length = n;
  return true;
}

}  // namespace vex
