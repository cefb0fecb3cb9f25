// MemoryStream over a borrowed block and GrowableMemoryStream over an owned,
// growing buffer.
#include <cstring>

#include "base/io_stream.h"
#include "base/mem.h"

namespace vex {

namespace {

// a + b, pinned to the int64 range instead of overflowing.
int64_t addSaturated(int64_t a, int64_t b) {
  // The builtin computes the sum and reports overflow as true. Overflow needs both operands on the
  // same side of zero, so the sign of b alone tells which limit to return.
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace

// ---- MemoryStream ----

MemoryStream::MemoryStream(void* block, int64_t blockSize)
    : size(block && blockSize > 0 ? blockSize : 0), data(static_cast<uint8_t*>(block)) {}

MemoryStream::~MemoryStream() { close(); }

int64_t MemoryStream::getSize() { return size - baseOffset; }

int64_t MemoryStream::tell() { return position - baseOffset; }

// Positions are held from the start of the block, so only the start origin adds baseOffset. An
// unknown origin leaves the position alone and still reports 1.
int MemoryStream::seek(int origin, int64_t offset) {
  int64_t target;
  if (origin == SEEK_FROM_START)
    target = addSaturated(offset, baseOffset);
  else if (origin == SEEK_FROM_CURRENT)
    target = addSaturated(position, offset);
  else if (origin == SEEK_FROM_END)
    target = addSaturated(size, offset);
  else
    return 1;
  // With size 100 and baseOffset 10, seek(0, 200) aims at 210, lands at 100, and tell() then gives
  // 90.
  position = target < 0 ? 0 : target > size ? size : target;
  return 1;
}

int64_t MemoryStream::read(void* dest, int64_t count) {
  if (count <= 0 || position >= size) return 0;
  const int64_t n = count < size - position ? count : size - position;
  memcpy(dest, data + position, static_cast<size_t>(n));
  position += n;
  return n;
}

// Bytes that do not fit are dropped and size stays as it was, so callers must compare the result
// with count.
int64_t MemoryStream::write(const void* src, int64_t count) {
  if (count <= 0 || position >= size) return 0;
  const int64_t n = count < size - position ? count : size - position;
  memcpy(data + position, src, static_cast<size_t>(n));
  position += n;
  return n;
}

void MemoryStream::close() {
  baseOffset = 0;
  size = 0;
  position = 0;
  data = nullptr;
}

// ---- GrowableMemoryStream ----

GrowableMemoryStream::~GrowableMemoryStream() { memFree(data); }

int64_t GrowableMemoryStream::getSize() { return static_cast<int64_t>(end) - baseOffset; }

int64_t GrowableMemoryStream::tell() { return static_cast<int64_t>(position) - baseOffset; }

// An origin that is neither start nor end counts from the current position. Keeping position at or
// below end means a later write leaves no gap of uninitialised bytes.
int GrowableMemoryStream::seek(int origin, int64_t offset) {
  int64_t target;
  if (origin == SEEK_FROM_START)
    target = addSaturated(offset, baseOffset);
  else if (origin == SEEK_FROM_END)
    target = addSaturated(end, offset);
  else
    target = addSaturated(position, offset);
  // Anything outside 0 .. end, negative targets included, lands at the end.
  position = (target < 0 || target > static_cast<int64_t>(end)) ? end : static_cast<uint32_t>(target);
  return 1;
}

int64_t GrowableMemoryStream::read(void* dest, int64_t count) {
  if (count <= 0 || position >= end) return 0;
  // The subtraction is unsigned; the test above keeps it from wrapping.
  const int64_t avail = end - position;
  const int64_t n = count < avail ? count : avail;
  memcpy(dest, data + position, static_cast<size_t>(n));
  position += static_cast<uint32_t>(n);
  return n;
}

// Only capacity changes here, not end or position. At position 10000 with count 10000, needed is
// 20000 and the buffer becomes 24576 bytes.
void GrowableMemoryStream::expectWrite(int64_t count) {
  if (count <= 0 || count > int64_t{kMaxCapacity}) return;
  const uint64_t needed = uint64_t{position} + static_cast<uint64_t>(count);
  if (needed <= capacity) return;
  const uint64_t grown = (needed + (kGrowStep - 1)) & ~uint64_t{kGrowStep - 1};
  if (grown > kMaxCapacity) return;
  void* block = memRealloc(data, static_cast<size_t>(grown));
  // A failed memRealloc leaves the old block valid, so data and capacity still match.
  if (!block) return;
  data = static_cast<uint8_t*>(block);
  capacity = static_cast<uint32_t>(grown);
}

int64_t GrowableMemoryStream::write(const void* src, int64_t count) {
  if (count <= 0) return 0;
  // In 64 bits: position + count and its rounding cannot wrap here.
  const uint64_t needed = uint64_t{position} + static_cast<uint64_t>(count);
  // Overwriting bytes already stored leaves end unchanged.
  if (needed > end) {
    if (needed > capacity) {
      uint64_t grown = (needed + (kGrowStep - 1)) & ~uint64_t{kGrowStep - 1};
      // At least half as much again as held, so that writing n bytes in
      // small pieces copies the buffer O(log n) times, not n / 8 KiB times.
      const uint64_t geometric = (uint64_t{capacity} + capacity / 2 + (kGrowStep - 1)) & ~uint64_t{kGrowStep - 1};
      // From 32768 bytes, one more byte needs 40960, but the geometric size 49152 wins. That size
      // is capped at kMaxCapacity, while a need beyond the limit stays too large and fails below.
      if (grown <= kMaxCapacity && geometric > grown) grown = geometric < kMaxCapacity ? geometric : kMaxCapacity;
      void* block = grown <= kMaxCapacity ? memRealloc(data, static_cast<size_t>(grown)) : nullptr;
      if (!block) {
        // Frees the old block, which memRealloc leaves allocated on failure, and also resets
        // baseOffset.
        close();
        return 0;
      }
      data = static_cast<uint8_t*>(block);
      capacity = static_cast<uint32_t>(grown);
    }
    end = static_cast<uint32_t>(needed);
  }
  memcpy(data + position, src, static_cast<size_t>(count));
  position = static_cast<uint32_t>(needed);
  return count;
}

void GrowableMemoryStream::close() {
  memFree(data);
  data = nullptr;
  position = 0;
  end = 0;
  capacity = 0;
  baseOffset = 0;
}

uint8_t* GrowableMemoryStream::takeData(int64_t* length) {
  uint8_t* block = data;
  if (length) *length = end;
  // Detached before close(), which would otherwise free the block now owned by the caller.
  data = nullptr;
  close();
  return block;
}

}  // namespace vex
