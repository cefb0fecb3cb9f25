/*
 * Joins several stream readers into one byte source: the constructor loads the first window, and
 * current_ persists between refills, so one window can span several streams and a stream several
 * windows.
 */
#include "render/content/contents_input.h"

#include "filters/stream_filter.h"

namespace vex {

ContentsInput::ContentsInput(StreamFilter** readers, int32_t count)
    : readers_(readers), count_(readers != nullptr && count > 0 ? count : 0) {
  const int32_t n = refill(buffer, kRefillSize);
  length = n;
  consumed = n;
  buffer[n] = 0;
  if (n == 0) ended = true;
}

int32_t ContentsInput::refill(uint8_t* dest, int32_t n) {
  int32_t filled = 0;
  while (filled < n && current_ < count_) {
    StreamFilter* r = readers_[current_];
    if (r == nullptr) {
      ++current_;
      continue;
    }
    int32_t k = r->read(dest + filled, n - filled);
    if (k > n - filled) k = n - filled;
    // A count of zero or less ends this reader; filled < n still holds, so the space fits.
    if (k > 0) {
      filled += k;
      continue;
    }
    // The reader is done: one space separates it from the next.
    dest[filled++] = ' ';
    ++current_;
  }
  return filled;
}

}  // namespace vex
