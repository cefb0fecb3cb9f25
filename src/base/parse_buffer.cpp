/*
 * Keeps a sliding window of input bytes, with consumed marking the source offset just past it so
 * that offsetOf stays right across refills. Advancing past the end replaces the window, while
 * refillBehind keeps the unread tail and appends to it; both go through the virtual refill and put
 * a NUL after the data. A refill that yields nothing sets ended, and advance then stops asking the
 * source. Looking ahead with scanAfterWindow leaves the next refill reading from the same place.
 */
#include "base/parse_buffer.h"

#include <cstring>

#include "base/io_stream.h"

namespace vex {

bool ParseBuffer::advance(int32_t k) {
  position += k;
  while (position >= length) {
    if (ended) {
      position = length;
      return false;
    }
    // What remains of the move carries over: with 2000 bytes in the window, position 1990 and k
    // 20, position becomes 2010 and then index 10 of the next window. A short refill sends the
    // loop round again.
    position -= length;
    int32_t n = refill(buffer, kRefillSize);
    if (n < 0) n = 0;
    if (n > kRefillSize) n = kRefillSize;
    length = n;
    consumed += n;
    buffer[n] = 0;
    if (n == 0) {
      ended = true;
      position = 0;
      return false;
    }
  }
  return true;
}

void ParseBuffer::refillBehind() {
  int32_t r = length - position;
  if (r < 0) r = 0;
  if (r > 0) memmove(buffer, buffer + position, static_cast<size_t>(r));
  // Asking for kRefillSize - r keeps the window within 2000 bytes, so the NUL still fits. Part of
  // a full window must be used up before this call, since a request for 0 bytes counts as the end.
  int32_t n = refill(buffer + r, kRefillSize - r);
  if (n < 0) n = 0;
  if (n > kRefillSize - r) n = kRefillSize - r;
  if (n == 0) ended = true;
  length = r + n;
  consumed += n;
  position = 0;
  buffer[length] = 0;
}

MemoryInput::MemoryInput(const uint8_t* block, int64_t blockSize)
    : data(block), size(block && blockSize > 0 ? blockSize : 0) {
  int32_t n = refill(buffer, kRefillSize);
  length = n;
  consumed = n;
  buffer[n] = 0;
  if (n == 0) ended = true;
}

int32_t MemoryInput::refill(uint8_t* dest, int32_t n) {
  int64_t left = size - readOffset;
  if (n <= 0 || left <= 0) return 0;
  int32_t k = left < n ? static_cast<int32_t>(left) : n;
  memcpy(dest, data + readOffset, static_cast<size_t>(k));
  readOffset += k;
  return k;
}

namespace {

// The first byte equal to stop.
class ByteScan : public AheadScan {
 public:
  explicit ByteScan(uint8_t s) : stop(s) {}
  int64_t find(const uint8_t* p, int64_t n) override {
    const void* hit = memchr(p, stop, static_cast<size_t>(n));
    return hit ? static_cast<const uint8_t*>(hit) - p : -1;
  }
  uint8_t stop;
};

}  // namespace

int64_t ParseBuffer::distanceAfterWindow(uint8_t stop, int64_t limit) {
  ByteScan scan(stop);
  return scanAfterWindow(&scan, limit);
}

int64_t MemoryInput::scanAfterWindow(AheadScan* scan, int64_t limit) {
  int64_t left = size - readOffset;
  if (left > limit) left = limit;
  if (left <= 0) return -1;
  return scan->find(data + readOffset, left);
}

StreamInput::StreamInput(IoStream* s, int64_t offset) : stream(s) {
  int32_t n = 0;
  if (stream) {
    stream->seek(0, offset);
    n = refill(buffer, kRefillSize);
    consumed = stream->tell();
  }
  length = n;
  buffer[n] = 0;
  if (n == 0) ended = true;
}

int32_t StreamInput::refill(uint8_t* dest, int32_t n) {
  if (n <= 0 || !stream) return 0;
  dest[n] = 0;
  int64_t k = stream->read(dest, n);
  if (k < 0) return 0;
  return k > n ? n : static_cast<int32_t>(k);
}

int64_t StreamInput::scanAfterWindow(AheadScan* scan, int64_t limit) {
  if (!stream || ended) return -1;
  const int64_t start = stream->tell();
  if (start < 0) return -1;
  uint8_t piece[16384];
  int64_t seen = 0;
  int64_t found = -1;
  while (seen < limit) {
    int64_t want = limit - seen < int64_t{sizeof piece} ? limit - seen : int64_t{sizeof piece};
    int64_t k = stream->read(piece, want);
    if (k <= 0 || k > want) break;
    const int64_t hit = scan->find(piece, k);
    if (hit >= 0 && hit < k) {
      // The count starts at the end of the window: a hit at index 100 after one full piece gives
      // 16484.
      found = seen + hit;
      break;
    }
    seen += k;
  }
  // The window's next refill must read on from where it stood; when the
  // stream cannot go back the input is treated as ended there.
  if (stream->seek(0, start) != 1) {
    ended = true;
    return -1;
  }
  return found;
}

}  // namespace vex
