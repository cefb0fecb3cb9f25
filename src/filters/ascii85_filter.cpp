/*
 * Decodes one group at a time into a four-byte buffer, which nextByte drains before it touches the
 * input again. read pulls its bytes through nextByte, so a group may straddle two reads.
 */
#include "filters/ascii85_filter.h"

namespace vex {

static inline bool isA85Space(int c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

void Ascii85Filter::rewind() {
  groupPos = 0;
  groupCount = 0;
  ended = 0;
}

int Ascii85Filter::nextChar() {
  int c;
  do {
    c = nextInputByte();
  } while (c >= 0 && isA85Space(c));
  return c;
}

int Ascii85Filter::nextByte() {
  // Buffered bytes go out before the end checks, so a final short group is still delivered.
  if (groupPos < groupCount) return group[groupPos++];
  if (ended || remaining <= 0) return -1;
  groupPos = groupCount = 0;

  int c = nextChar();
  // White space up to the end of the input, or the end mark, ends the data.
  if (c < 0 || c == '~' || c == 0xFF) {
    ended = 1;
    return -1;
  }
  if (c == 'z') {
    group[0] = group[1] = group[2] = group[3] = 0;
    groupCount = 4;
  } else {
    int digits[5];
    digits[0] = c;
    int n = 1;
    while (n < 5) {
      int d = nextChar();
      // The end of the input counts like the end mark.
      if (d < 0 || d == '~' || d == 0xFF) break;
      digits[n++] = d;
    }
    int count = 4;
    if (n < 5) {
      // Padding with the highest digit keeps truncation from lowering the kept bytes: "5l" gives
      // 0x41, where zero digits would give 0x40.
      for (int k = n; k < 5; ++k) digits[k] = 'u';
      count = n - 1;
      ended = 1;
    }
    uint32_t v = 0;
    for (int k = 0; k < 5; ++k) v = v * 85u + static_cast<uint32_t>(digits[k] - 33);
    group[0] = static_cast<uint8_t>(v >> 24);
    group[1] = static_cast<uint8_t>(v >> 16);
    group[2] = static_cast<uint8_t>(v >> 8);
    group[3] = static_cast<uint8_t>(v);
    groupCount = count;
  }
  // A lone final character leaves count 0 and yields no byte.
  if (groupCount == 0) return -1;
  groupPos = 1;
  return group[0];
}

int32_t Ascii85Filter::read(uint8_t* dst, int32_t n) {
  return readByteByByte(dst, n, [this] { return nextByte(); });
}

}  // namespace vex
