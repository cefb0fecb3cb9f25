// The parser's input window: up to 2000 bytes of a memory block or of an
// IoStream, refilled as parsing advances. The parsing routines keep a NUL
// after the data (at buffer[length]) so that look-ahead scans stop there.
#pragma once

#include <cstdint>

namespace vex {

class IoStream;

// Looks for the end of a token in the bytes handed to it piece by piece,
// keeping what it needs (nesting, a pending escape) across pieces.
class AheadScan {
 public:
  virtual ~AheadScan() = default;
  // Index of the end in the n bytes at p, or -1 when it is not among them.
  virtual int64_t find(const uint8_t* p, int64_t n) = 0;
};

class ParseBuffer {
 public:
  static constexpr int32_t kRefillSize = 2000;
  static constexpr int32_t kBufferSize = 2048;

  ParseBuffer() = default;
  ParseBuffer(const ParseBuffer&) = delete;
  ParseBuffer& operator=(const ParseBuffer&) = delete;
  virtual ~ParseBuffer() = default;

  // The stream behind the window, or null (memory input).
  virtual IoStream* innerStream() = 0;
  // Places at most n bytes at dest; returns the count, 0 at the end of input.
  virtual int32_t refill(uint8_t* dest, int32_t n) = 0;
  // Hands the input bytes after the window, in pieces, to scan until it
  // finds its end, when the input can look ahead without moving on: the count
  // of those bytes before the end, or -1 when the input cannot look ahead or
  // no end comes within limit bytes. Lets a long token be given its room once
  // instead of growing piece by piece.
  virtual int64_t scanAfterWindow(AheadScan* scan, int64_t limit) {
    (void)scan;
    (void)limit;
    return -1;
  }
  // scanAfterWindow for the first byte equal to stop.
  int64_t distanceAfterWindow(uint8_t stop, int64_t limit);

  // Source offset of window byte i.
  int64_t offsetOf(int32_t i) const { return consumed - length + i; }
  // Source offset of the current byte.
  int64_t offset() const { return offsetOf(position); }

  // True when a current byte exists, refilling the window when it is used up.
  bool more() { return position < length || advance(0); }
  // Moves k bytes on, replacing the whole window as often as needed. False
  // when the input ended.
  bool advance(int32_t k);
  // When fewer than m bytes remain ahead, moves them to the front and appends
  // new data behind them (m <= 64).
  void compact(int32_t m) {
    if (!ended && length - position < m) refillBehind();
  }
  // Moves the remaining bytes to the front and appends new data behind them.
  void refillBehind();

  // Bytes of data in the window, index of the current byte, and the source
  // offset just past the last byte of the window.
  int32_t length = 0;
  int32_t position = 0;
  int64_t consumed = 0;
  // Set once refill has reported the end; the source is not asked again.
  bool ended = false;
  // Nesting of arrays, dictionaries and object bodies being parsed.
  int32_t depth = 0;
  // Set while parsing when a value could not be held whole (memory ran out,
  // a string past the size limit): the outermost object is then read as
  // null, never as the part that was held.
  bool refused = false;
  uint8_t buffer[kBufferSize];
};

// A window over a memory block the caller keeps alive.
class MemoryInput : public ParseBuffer {
 public:
  // The first window holds the first min(size, 2000) bytes.
  MemoryInput(const uint8_t* data, int64_t size);
  IoStream* innerStream() override { return nullptr; }
  int32_t refill(uint8_t* dest, int32_t n) override;
  int64_t scanAfterWindow(AheadScan* scan, int64_t limit) override;

  const uint8_t* data;
  int64_t readOffset = 0;
  int64_t size;
};

// A window over a stream, starting at a given offset.
class StreamInput : public ParseBuffer {
 public:
  // Seeks the stream to offset (relative to its base offset) and reads the
  // first window.
  StreamInput(IoStream* stream, int64_t offset);
  IoStream* innerStream() override { return stream; }
  int32_t refill(uint8_t* dest, int32_t n) override;
  // Reads ahead and seeks back; -1 when the stream cannot return.
  int64_t scanAfterWindow(AheadScan* scan, int64_t limit) override;

  IoStream* stream;
};

}  // namespace vex
