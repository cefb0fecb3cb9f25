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

}  // namespace vex
