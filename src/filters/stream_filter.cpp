#include "filters/stream_filter.h"

#include <cstring>

#include "base/mem.h"

namespace vex {

StreamFilter::StreamFilter(const uint8_t* input, int32_t length, int32_t borrowedFlag, StreamFilterKind k)
    : kind(k),
      data(input),
      cursor(input),
      remaining(input && length > 0 ? length : 0),
      sizeHint(length > 0 ? length : 0),
      borrowed(borrowedFlag) {}

StreamFilter::~StreamFilter() { releaseInput(); }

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
  int64_t v = static_cast<int64_t>(length > 0 ? length : 0) * factor;
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// The largest capacity the drain ever asks for: below 2^31 with room for the
// rounding, the growth step and the NUL.
static constexpr int64_t kDrainLimit = INT32_MAX - 65536 - 1024 - 4;

uint8_t* readStreamFully(StreamFilter* filter, int32_t maxLength, int32_t* inOutLength) {
  // Sizes are computed in 64 bits: the guess may be a factor times a 32-bit
  // length or a size hint read from the file.
  int64_t guess = *inOutLength > 0 ? *inOutLength : filter->sizeHint;
  *inOutLength = 0;
  if (guess < 0) guess = 0;
  if (maxLength > 0 && guess > maxLength) guess = maxLength;
  if (guess > kDrainLimit) guess = kDrainLimit;
  int64_t capacity = (guess + 1023) & ~static_cast<int64_t>(1023);

  uint8_t* buffer = static_cast<uint8_t*>(memAlloc(static_cast<size_t>(capacity + 4)));
  if (!buffer) return nullptr;
  int32_t got = filter->read(buffer, static_cast<int32_t>(capacity));
  if (got < 0) got = 0;
  if (got < capacity) {
    buffer[got] = 0;
    *inOutLength = got;
    return buffer;
  }

  int64_t length = capacity;
  int64_t step = 1024;
  capacity += step;
  uint8_t* grown = static_cast<uint8_t*>(memRealloc(buffer, static_cast<size_t>(capacity + 4)));
  if (!grown) {
    memFree(buffer);
    return nullptr;
  }
  buffer = grown;
  for (;;) {
    got = filter->read(buffer + length, static_cast<int32_t>(step));
    if (got < 0) got = 0;
    if (got != step) {
      length += got;
      break;
    }
    length += step;
    if (step < 65536) step *= 2;
    if (capacity + step > maxLength || capacity + step > kDrainLimit) break;  // the rest is dropped
    capacity += step;
    grown = static_cast<uint8_t*>(memRealloc(buffer, static_cast<size_t>(capacity + 4)));
    if (!grown) {
      memFree(buffer);
      return nullptr;
    }
    buffer = grown;
  }
  buffer[length] = 0;
  *inOutLength = static_cast<int32_t>(length);
  return buffer;
}

}  // namespace vex
