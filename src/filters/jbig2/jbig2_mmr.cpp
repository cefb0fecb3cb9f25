#include "filters/jbig2/jbig2_mmr.h"

#include <cstring>

#include "filters/ccitt_tables.h"

namespace vex {

namespace {

struct MmrReader {
  const uint8_t* data;
  uint32_t length;
  uint64_t bitPos;
  int64_t width;
};

// The next n bits (n <= 24), zeros past the data.
inline uint32_t peekBits(const MmrReader* r, int n) {
  uint64_t byte = r->bitPos >> 3;
  uint32_t w = 0;
  for (int i = 0; i < 4; i++) w = (w << 8) | (byte + i < r->length ? r->data[byte + i] : 0);
  return (w << (r->bitPos & 7)) >> (32 - n);
}

// A run length in the given colour: make-up codes followed by a terminating
// code. -1 when a code is invalid.
int64_t decodeRun(MmrReader* r, bool black) {
  const CcittRunEntry* table = black ? ccittBlackTable() : ccittWhiteTable();
  const int peek = black ? kCcittBlackPeek : kCcittWhitePeek;
  int64_t total = 0;
  for (;;) {
    const CcittRunEntry& e = table[peekBits(r, peek)];
    if (e.run < 0 || e.bits == 0) return -1;
    r->bitPos += e.bits;
    total += e.run;
    if (e.run < 64) return total;
  }
}

// First position at or after start whose pixel has the given colour, or width.
int64_t findColour(const uint8_t* row, int64_t width, int64_t start, int colour) {
  if (start < 0) start = 0;
  if (start >= width) return width;
  if (!row) return colour ? width : start;
  const uint8_t flip = colour ? 0 : 0xFF;
  int64_t x = start;
  uint8_t b = (uint8_t)((row[x >> 3] ^ flip) & (0xFF >> (x & 7)));
  int64_t byte = x >> 3;
  const int64_t lastByte = (width - 1) >> 3;
  for (;;) {
    if (b) {
      int k = 0;
      while (!(b & (0x80 >> k))) k++;
      int64_t p = byte * 8 + k;
      return p < width ? p : width;
    }
    if (++byte > lastByte) return width;
    b = (uint8_t)(row[byte] ^ flip);
  }
}

void setRun(uint8_t* row, int64_t width, int64_t from, int64_t to) {
  if (from < 0) from = 0;
  if (to > width) to = width;
  if (from >= to) return;
  int64_t fb = from >> 3, lb = (to - 1) >> 3;
  uint8_t firstMask = (uint8_t)(0xFF >> (from & 7));
  uint8_t lastMask = (uint8_t)(0xFF00 >> (((to - 1) & 7) + 1));
  if (fb == lb) {
    row[fb] |= firstMask & lastMask;
    return;
  }
  row[fb] |= firstMask;
  if (lb > fb + 1) std::memset(row + fb + 1, 0xFF, (size_t)(lb - fb - 1));
  row[lb] |= lastMask;
}

void decodeMmrRow(MmrReader* r, const uint8_t* reference, uint8_t* row) {
  const int64_t width = r->width;
  int64_t a0 = -1;
  int colour = 0;
  while (a0 < width) {
    uint32_t bits = peekBits(r, 7);
    int64_t start = a0 < 0 ? 0 : a0;
    // b1: the first change on the reference row right of a0 to the other
    // colour; b2: the change after it.
    auto changes = [&](int64_t* b1, int64_t* b2) {
      int64_t s = a0 + 1;
      int prev = s == 0 ? 0 : (int)((reference ? reference[(s - 1) >> 3] >> (7 - ((s - 1) & 7)) : 0) & 1);
      int64_t p = s;
      if (s > 0 && s <= width && prev != colour) p = findColour(reference, width, s, colour);
      *b1 = findColour(reference, width, p, !colour);
      *b2 = findColour(reference, width, *b1, colour);
    };
    int64_t b1, b2;
    if (bits & 0x40) {  // 1: V0
      r->bitPos += 1;
      changes(&b1, &b2);
      if (colour) setRun(row, width, start, b1);
      a0 = b1;
      colour ^= 1;
    } else if ((bits >> 4) == 1) {  // 001: horizontal
      r->bitPos += 3;
      int64_t run1 = decodeRun(r, colour != 0);
      if (run1 < 0) return;
      int64_t run2 = decodeRun(r, colour == 0);
      if (run2 < 0) return;
      int64_t mid = start + run1;
      int64_t end = mid + run2;
      if (colour) setRun(row, width, start, mid);
      else setRun(row, width, mid, end);
      a0 = end;
    } else if ((bits >> 4) == 3 || (bits >> 4) == 2) {  // 011 VR1, 010 VL1
      r->bitPos += 3;
      changes(&b1, &b2);
      int64_t a1 = b1 + ((bits >> 4) == 3 ? 1 : -1);
      if (a1 < 0 || a1 > width) return;
      if (colour) setRun(row, width, start, a1);
      a0 = a1;
      colour ^= 1;
    } else if ((bits >> 3) == 1) {  // 0001: pass
      r->bitPos += 4;
      changes(&b1, &b2);
      if (colour) setRun(row, width, start, b2);
      a0 = b2;
    } else if ((bits >> 1) == 3 || (bits >> 1) == 2) {  // 000011 VR2, 000010 VL2
      r->bitPos += 6;
      changes(&b1, &b2);
      int64_t a1 = b1 + ((bits >> 1) == 3 ? 2 : -2);
      if (a1 < 0 || a1 > width) return;
      if (colour) setRun(row, width, start, a1);
      a0 = a1;
      colour ^= 1;
    } else if (bits == 3 || bits == 2) {  // 0000011 VR3, 0000010 VL3
      r->bitPos += 7;
      changes(&b1, &b2);
      int64_t a1 = b1 + (bits == 3 ? 3 : -3);
      if (a1 < 0 || a1 > width) return;
      if (colour) setRun(row, width, start, a1);
      a0 = a1;
      colour ^= 1;
    } else {
      // Extension, end-of-line, end-of-block or no code at all: the row ends
      // here and nothing is consumed.
      return;
    }
  }
}

}  // namespace

void decodeMmrBitmap(SegmentCursor* cursor, Jbig2Bitmap* bitmap) {
  MmrReader r{cursor->ptr, cursor->left, 0, (int64_t)bitmap->width};
  const uint64_t stride = bitmap->stride;
  // Rows of no pixels consume no codes.
  const uint32_t rows = bitmap->width ? bitmap->height : 0;
  for (uint32_t y = 0; y < rows; y++) {
    uint8_t* row = bitmap->rows + (uint64_t)y * stride;
    // Once the data is used up every row would end at once: the rest stays white.
    if ((r.bitPos >> 3) >= r.length) {
      std::memset(row, 0, (size_t)(stride * (rows - y)));
      break;
    }
    std::memset(row, 0, stride);
    decodeMmrRow(&r, y ? row - stride : nullptr, row);
  }
  if (peekBits(&r, 24) == 0x001001) r.bitPos += 24;
  uint64_t used = (r.bitPos + 7) >> 3;
  cursorSkip(cursor, used < cursor->left ? used : cursor->left);
}

}  // namespace vex
