/*
 * Serves bytes straight out of a buffer in memory, moving cursor and remaining together, and frees
 * an owned buffer once, on close or destruction.
 */
#include "filters/stream_filter.h"

#include <cstring>

#include "base/mem.h"
#include "filters/stream_drain.h"

namespace vex {

StreamFilter::StreamFilter(const uint8_t* input, int32_t length, int32_t borrowedFlag, StreamFilterKind k)
    : kind(k),
      data(input),
      cursor(input),
      remaining(input && length > 0 ? length : 0),
      sizeHint(length > 0 ? length : 0),
      borrowed(borrowedFlag) {}

StreamFilter::~StreamFilter() { releaseInput(); }

// Clearing data makes a second call harmless: close() followed by the destructor frees the block
// once.
void StreamFilter::releaseInput() {
  if (data && !borrowed) memFree(const_cast<uint8_t*>(data));
  data = nullptr;
  cursor = nullptr;
  remaining = 0;
  borrowed = 0;
}

void StreamFilter::rewind() {}

void StreamFilter::close() { releaseInput(); }

int32_t StreamFilter::read(uint8_t* dst, int32_t n) {
  if (remaining <= 0 || n <= 0) return 0;
  int32_t got = n < remaining ? n : remaining;
  std::memcpy(dst, cursor, static_cast<size_t>(got));
  cursor += got;
  remaining -= got;
  return got;
}

int32_t scaledSizeHint(int32_t length, int32_t factor) {
  // Multiplied in 64 bits and then clamped: 600000000 bytes at factor 4 make 2400000000, which is
  // cut to INT32_MAX.
  int64_t v = static_cast<int64_t>(length > 0 ? length : 0) * factor;
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

uint8_t* readStreamFully(StreamFilter* filter, int32_t maxLength, int32_t* inOutLength) {
  return drainFilter(filter, maxLength, inOutLength, DrainEnd::firstShortRead);
}

}  // namespace vex
