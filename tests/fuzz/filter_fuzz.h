// Shared parts of the stream-filter fuzz targets: the input's leading bytes
// choose the filter's parameters, the rest is its data, and the filter is
// read dry in chunks of changing size (bounded, so one run stays short).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/mem.h"
#include "filters/stream_filter.h"

namespace vex {

namespace filterfuzz {

// Takes parameter bytes from the front of the input (0 when used up).
struct Params {
  const uint8_t* data;
  size_t size;
  uint8_t take() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  uint16_t take16() {
    uint16_t hi = take();
    return static_cast<uint16_t>(hi << 8 | take());
  }
};

// A memAlloc copy of the remaining input (never null).
inline uint8_t* copyRest(const Params& p) {
  uint8_t* copy = static_cast<uint8_t*>(memAlloc(p.size ? p.size : 1));
  if (copy && p.size) std::memcpy(copy, p.data, p.size);
  return copy;
}

// Reads until the end of the data or maxBytes, with chunk sizes from seed;
// returns the bytes read.
inline size_t drain(StreamFilter* f, uint32_t seed, size_t maxBytes = 1u << 22) {
  static uint8_t buffer[70000];
  size_t total = 0;
  uint32_t s = seed | 1;
  while (total < maxBytes) {
    s = s * 1103515245u + 12345u;
    int32_t n = static_cast<int32_t>(1 + (s >> 8) % 9000);
    if ((s >> 28) == 0) n = 65536;
    int32_t got = f->read(buffer, n);
    if (got <= 0) break;
    if (got > n) __builtin_trap();  // a filter must stay inside the request
    total += static_cast<size_t>(got);
  }
  return total;
}

}  // namespace filterfuzz

}  // namespace vex
