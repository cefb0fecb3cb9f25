// Draining a decode filter into one buffer in doubling steps, so that a
// large stream costs a linear number of copies.
#pragma once

#include <cstdint>

namespace vex {

class StreamFilter;

// All the data the filter delivers, at most maxLength bytes, in a new
// memAlloc block with a NUL after it; *length gets the count. Null (and 0)
// when memory runs out.
uint8_t* drainFilter(StreamFilter* filter, int32_t maxLength, int32_t* length);

}  // namespace vex
