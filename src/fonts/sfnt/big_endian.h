// Big-endian reads of sfnt data: values from a byte pointer, and whole reads
// at an absolute stream offset that succeed only when every byte arrived.
#pragma once

#include <cstdint>

#include "base/io_stream.h"

namespace vex {

inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Reads exactly n bytes at offset; false on a failed seek or a short read.
inline bool readAt(IoStream* s, int64_t offset, void* dest, int64_t n) {
  if (s == nullptr || offset < 0 || n < 0) return false;
  if (n == 0) return true;
  if (!s->seek(SEEK_FROM_START, offset)) return false;
  return s->read(dest, n) == n;
}

}  // namespace vex
