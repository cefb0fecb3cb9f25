// One-bit bitmaps shared by every JBIG2 decoding procedure, lists of shared
// symbol bitmaps, and the composition of one bitmap onto another.
//
// Rows run top to bottom; pixel x of a row is bit 7 - (x & 7) of byte x >> 3;
// 1 is black. Bits past the width in a row's last byte are kept 0.
#pragma once

#include <cstdint>

namespace vex {

struct Jbig2Bitmap {
  int32_t refCount;
  uint32_t width;
  uint32_t height;
  uint32_t stride;  // bytes per row
  uint8_t* rows;
};

// count references, each held by the list.
struct Jbig2SymbolList {
  uint32_t count;
  Jbig2Bitmap** symbols;
};

// Combination operators.
enum : int { COMBOP_OR = 0, COMBOP_AND = 1, COMBOP_XOR = 2, COMBOP_XNOR = 3, COMBOP_REPLACE = 4 };

// Limits on one decoding: the size of a single bitmap, the sum of all
// bitmaps allocated while the limits are installed, and the bytes composed
// (16 times that sum; composition beyond it does nothing).
struct Jbig2Limits {
  uint64_t maxBitmapBytes;
  uint64_t maxTotalBytes;
  uint64_t usedBytes;
  uint64_t composedBytes;
};

// The default limits: 256 MiB for one bitmap, 512 MiB in all. Decoding time
// grows with the pixels allocated (some 10-20 ns per arithmetic-coded pixel),
// so these also bound the time hostile data can take.
Jbig2Limits defaultJbig2Limits();

// Installs limits for the bitmaps allocated on this thread while the scope
// lives; scopes nest. Without a scope only the default single-bitmap cap holds.
class Jbig2LimitScope {
 public:
  explicit Jbig2LimitScope(Jbig2Limits* limits);
  ~Jbig2LimitScope();
  Jbig2LimitScope(const Jbig2LimitScope&) = delete;
  Jbig2LimitScope& operator=(const Jbig2LimitScope&) = delete;

 private:
  Jbig2Limits* previous_;
};

// Bytes per row for a width.
inline uint64_t jbig2Stride(uint64_t width) { return (width + 7) >> 3; }

// New all-white bitmap with reference count 1, or null when a dimension does
// not fit 32 bits, the size passes the limits, or memory is exhausted.
Jbig2Bitmap* newJbig2Bitmap(uint64_t width, uint64_t height);

// Adds a reference; null is allowed.
void retainJbig2Bitmap(Jbig2Bitmap* bitmap);

// Drops a reference and frees the bitmap at 0; null is allowed.
void releaseJbig2Bitmap(Jbig2Bitmap* bitmap);

// Fills every byte of the rows with 0xFF (value 1) or 0, keeping the bits past
// the width 0.
void fillJbig2Bitmap(Jbig2Bitmap* bitmap, int value);

// Pixel at (x, y); 0 outside the bitmap.
inline int jbig2GetPixel(const Jbig2Bitmap* b, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= (int64_t)b->width || y >= (int64_t)b->height) return 0;
  return (b->rows[(uint64_t)y * b->stride + ((uint64_t)x >> 3)] >> (7 - (x & 7))) & 1;
}

// Sets pixel (x, y), which must lie inside the bitmap, to value (0 or 1).
inline void jbig2SetPixel(Jbig2Bitmap* b, uint32_t x, uint32_t y, int value) {
  uint8_t* p = b->rows + (uint64_t)y * b->stride + (x >> 3);
  uint8_t m = (uint8_t)(0x80 >> (x & 7));
  if (value) *p |= m; else *p &= (uint8_t)~m;
}

// A copy of the w x h part of source whose top-left pixel is (x, y); parts
// outside source are white. Null on failure.
Jbig2Bitmap* cropJbig2Bitmap(const Jbig2Bitmap* source, uint32_t x, uint32_t y, uint32_t w, uint32_t h);

// Combines source into destination with its top-left pixel at (x, y) using op;
// the parts outside destination are clipped; an operator above 4 does nothing.
void composeBitmap(Jbig2Bitmap* destination, const Jbig2Bitmap* source, int64_t x, int64_t y, int op);

// A list of count empty entries, or null.
Jbig2SymbolList* newJbig2SymbolList(uint64_t count);

// Releases every held symbol and frees the list; null is allowed.
void releaseJbig2SymbolList(Jbig2SymbolList* list);

}  // namespace vex
