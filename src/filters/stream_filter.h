// The decode-filter interface: a pull decoder over one complete input buffer
// in memory that hands out decoded bytes on request. The plain reader (kind
// FILTER_NONE) copies its input through unchanged.
#pragma once

#include <cstdint>

namespace vex {

enum StreamFilterKind : int32_t {
  FILTER_NONE = 0,  // plain reader, also for "Crypt"
  FILTER_ASCII_HEX = 1,
  FILTER_ASCII85 = 2,
  FILTER_LZW = 3,
  FILTER_RUN_LENGTH = 4,
  FILTER_CCITT = 5,
  FILTER_DCT = 6,
  FILTER_FLATE = 7,
  FILTER_JBIG2 = 8,
  FILTER_JPX = 9,
};

class StreamFilter {
 public:
  // Takes over data (a memAlloc block) unless borrowed is nonzero. sizeHint
  // starts as the input length; the factories set their own factor.
  StreamFilter(const uint8_t* data, int32_t length, int32_t borrowed, StreamFilterKind kind = FILTER_NONE);
  virtual ~StreamFilter();

  StreamFilter(const StreamFilter&) = delete;
  StreamFilter& operator=(const StreamFilter&) = delete;

  // Restarts the decoder's own state; never moves cursor back.
  virtual void rewind();
  // Frees the input unless borrowed and forgets it.
  virtual void close();
  // Up to n decoded bytes into dst; the count delivered, 0 at the end.
  virtual int32_t read(uint8_t* dst, int32_t n);

  int32_t kind;
  const uint8_t* data;
  const uint8_t* cursor;
  int32_t remaining;  // input bytes from cursor to the end
  int32_t sizeHint;   // guess of the decoded size
  int32_t borrowed;   // 1: the caller owns data

 protected:
  // Next input byte, or -1 when the input is used up.
  int nextInputByte() {
    if (remaining <= 0) return -1;
    --remaining;
    return *cursor++;
  }
  void releaseInput();
};

// Fills dst from a byte-at-a-time decoder (next() gives a byte or -1 at the
// end) until n bytes are delivered or the data ends; the count delivered.
template <typename NextByte>
int32_t readByteByByte(uint8_t* dst, int32_t n, NextByte next) {
  int32_t done = 0;
  while (done < n) {
    int b = next();
    if (b < 0) break;
    dst[done++] = static_cast<uint8_t>(b);
  }
  return done;
}

// sizeHint for an input of length bytes expanded by factor, computed in 64
// bits and kept within 32 bits.
int32_t scaledSizeHint(int32_t length, int32_t factor);

// Drains filter into a new memAlloc buffer with a NUL after the data. On
// entry *inOutLength is a capacity guess (0: the filter's sizeHint); on return
// the number of bytes read (0 on failure). maxLength bounds the growth: the
// data beyond it is dropped. Returns null when memory runs out. (The drain
// with its other end rule: filters/stream_drain.h.)
uint8_t* readStreamFully(StreamFilter* filter, int32_t maxLength, int32_t* inOutLength);

}  // namespace vex
