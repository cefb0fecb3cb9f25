#include "filters/stream_drain.h"

#include "base/mem_block.h"
#include "filters/stream_filter.h"

namespace vex {

namespace {

// The largest capacity the drain ever asks for: below 2^31 with room for the
// rounding, the growth step and the NUL.
constexpr int64_t kDrainLimit = INT32_MAX - 65536 - 1024 - 4;

// Where readStreamFully's growth stops: after the first capacity the buffer
// grows by steps of 1024, 2048, ... 65536, 65536, ...; once the step that
// would follow a full read passes maxLength (or the drain limit), the data is
// cut at the capacity reached.
int64_t stepRuleCut(int64_t first, int64_t maxLength) {
  int64_t capacity = first + 1024;
  int64_t step = 1024;
  for (;;) {
    if (step < 65536) step *= 2;
    if (capacity + step > maxLength || capacity + step > kDrainLimit) return capacity;
    capacity += step;
  }
}

}  // namespace

uint8_t* drainFilter(StreamFilter* filter, int32_t maxLength, int32_t* inOutLength, DrainEnd end,
                     int64_t failAbove) {
  // Sizes are computed in 64 bits: the guess may be a factor times a 32-bit
  // length or a size hint read from the file.
  int64_t guess = *inOutLength > 0 ? *inOutLength : filter->sizeHint;
  *inOutLength = 0;
  if (guess < 0) guess = 0;
  if (maxLength > 0 && guess > maxLength) guess = maxLength;
  if (guess > kDrainLimit) guess = kDrainLimit;
  if (failAbove >= 0 && guess > failAbove + 1) guess = failAbove + 1;
  const int64_t first = (guess + 1023) & ~static_cast<int64_t>(1023);
  const bool shortEnds = end == DrainEnd::firstShortRead;
  int64_t limit = shortEnds ? stepRuleCut(first, maxLength) : (maxLength > 0 ? maxLength : 0);
  if (limit > kDrainLimit) limit = kDrainLimit;
  // One byte past failAbove is enough to know that the data is too long.
  const bool capped = failAbove >= 0 && failAbove < limit;
  if (capped) limit = failAbove + 1;

  int64_t capacity = first;
  if (!shortEnds) {
    if (capacity > limit) capacity = limit;
    if (capacity < 1024) capacity = limit < 1024 ? limit : 1024;
  }
  MemBlock<uint8_t> buffer;
  if (!buffer.allocate(static_cast<size_t>(capacity + 4))) return nullptr;
  int64_t length = 0;
  bool done = false;
  if (shortEnds && first > 0) {
    // The first read asks for the whole guess; a short one is all the data.
    const int32_t got = filter->read(buffer.get(), static_cast<int32_t>(first));
    length = got > 0 ? got : 0;
    done = got < first;
  }
  while (!done && length < limit) {
    if (length == capacity) {
      int64_t grown = capacity < 1024 ? capacity + 1024 : capacity * 2;
      if (grown > limit) grown = limit;
      if (!buffer.resize(static_cast<size_t>(grown + 4))) return nullptr;
      capacity = grown;
    }
    int64_t want = capacity - length;
    if (want > limit - length) want = limit - length;
    const int32_t got = filter->read(buffer.get() + length, static_cast<int32_t>(want));
    if (got > 0) length += got;
    done = got <= 0 || (shortEnds && got < want);
  }
  if (capped && length > failAbove) {
    *inOutLength = -1;
    return nullptr;
  }
  buffer[static_cast<size_t>(length)] = 0;
  *inOutLength = static_cast<int32_t>(length);
  return buffer.release();
}

}  // namespace vex
