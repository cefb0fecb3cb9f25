#include "filters/ascii_hex_filter.h"

namespace vex {

static inline int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int AsciiHexFilter::nextDigit() {
  // The end mark ">" is skipped like any foreign character: only the end of
  // the input ends the data.
  for (;;) {
    int c = nextInputByte();
    if (c < 0) return -1;
    int v = hexValue(c);
    if (v >= 0) return v;
  }
}

int AsciiHexFilter::nextByte() {
  int hi = nextDigit();
  if (hi < 0) return -1;
  int lo = nextDigit();
  return (hi << 4) | (lo < 0 ? 0 : lo);
}

int32_t AsciiHexFilter::read(uint8_t* dst, int32_t n) {
  return readByteByByte(dst, n, [this] { return nextByte(); });
}

}  // namespace vex
