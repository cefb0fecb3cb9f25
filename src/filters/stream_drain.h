// Draining a decode filter into one memAlloc buffer with a NUL after the
// data. The buffer grows by doubling, so a large stream costs a linear number
// of copies; two end rules say when the data is complete.
#pragma once

#include <cstdint>

namespace vex {

class StreamFilter;

enum class DrainEnd : uint8_t {
  // The data ends at the first read that delivers less than it asked for,
  // and stops growing once the next growth step of readStreamFully (1024
  // bytes after the first capacity, doubling up to 65536) would pass
  // maxLength: the bytes read so far are kept, the rest is dropped.
  firstShortRead,
  // Only a read that delivers nothing ends the data (decoders that hand out
  // one row per read are drained whole); at most maxLength bytes are kept.
  emptyRead,
};

// On entry *inOutLength is a capacity guess (0: the filter's sizeHint); on
// return the number of bytes kept (0 on failure). Returns the buffer (the
// caller frees it with memFree), or null when memory runs out. With
// failAbove at 0 or more, data longer than failAbove bytes is a failure:
// reading stops there and the result is null with *inOutLength -1.
uint8_t* drainFilter(StreamFilter* filter, int32_t maxLength, int32_t* inOutLength, DrainEnd end,
                     int64_t failAbove = -1);

}  // namespace vex
