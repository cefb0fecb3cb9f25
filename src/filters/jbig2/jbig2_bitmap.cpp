/*
 * Allocates, shares, fills, crops and combines one-bit bitmaps within limits set per thread. A
 * bitmap or symbol list is one heap block, its header followed by the rows or pointers, so a
 * single memFree releases both. A limit scope puts the caller's limits in a thread-local pointer;
 * allocation charges its bytes there and composition charges the destination bytes it touches.
 * Cropping allocates and then composes, so it is charged for both.
 */
#include "filters/jbig2/jbig2_bitmap.h"

#include <cstring>

#include "base/mem.h"

namespace vex {

namespace {

const uint64_t kDefaultMaxBitmapBytes = 1ull << 28;
const uint64_t kDefaultMaxTotalBytes = 1ull << 29;

// Borrowed from whoever created the innermost scope; null leaves only the default single-bitmap
// cap and no limit on composition.
thread_local Jbig2Limits* t_limits = nullptr;

// Byte of a row, 0 outside it.
inline uint8_t rowByte(const uint8_t* row, int64_t stride, int64_t i) {
  return (i >= 0 && i < stride) ? row[i] : 0;
}

inline uint8_t combine(uint8_t d, uint8_t s, int op) {
  switch (op) {
    case COMBOP_OR: return d | s;
    case COMBOP_AND: return d & s;
    case COMBOP_XOR: return d ^ s;
    case COMBOP_XNOR: return (uint8_t)~(d ^ s);
    default: return s;
  }
}

}  // namespace

Jbig2Limits defaultJbig2Limits() { return Jbig2Limits{kDefaultMaxBitmapBytes, kDefaultMaxTotalBytes, 0, 0}; }

// The saved pointer is what lets scopes nest: they must end in reverse order, on the thread that
// made them, and limits must outlive the scope.
Jbig2LimitScope::Jbig2LimitScope(Jbig2Limits* limits) : previous_(t_limits) { t_limits = limits; }

Jbig2LimitScope::~Jbig2LimitScope() { t_limits = previous_; }

Jbig2Bitmap* newJbig2Bitmap(uint64_t width, uint64_t height) {
  if (width > 0xFFFFFFFFull || height > 0xFFFFFFFFull) return nullptr;
  uint64_t stride = jbig2Stride(width);
  // Both factors are below 2^32, so the product fits 64 bits.
  uint64_t bytes = stride * height;
  uint64_t cap = t_limits ? t_limits->maxBitmapBytes : kDefaultMaxBitmapBytes;
  if (bytes > cap) return nullptr;
  if (t_limits) {
    // Written as a subtraction so that a sum cannot overflow; it relies on usedBytes not being
    // above maxTotalBytes. Releasing a bitmap gives nothing back, so this bounds all bytes ever
    // charged, not the bytes alive.
    if (bytes > t_limits->maxTotalBytes - t_limits->usedBytes) return nullptr;
    t_limits->usedBytes += bytes;
  }
  // The zeroed block makes the bitmap white and its padding bits 0 from the start.
  void* block = memCalloc(1, sizeof(Jbig2Bitmap) + (size_t)bytes);
  if (!block) return nullptr;
  Jbig2Bitmap* b = static_cast<Jbig2Bitmap*>(block);
  b->refCount = 1;
  b->width = (uint32_t)width;
  b->height = (uint32_t)height;
  b->stride = (uint32_t)stride;
  b->rows = reinterpret_cast<uint8_t*>(b + 1);
  return b;
}

void retainJbig2Bitmap(Jbig2Bitmap* bitmap) {
  if (bitmap) bitmap->refCount++;
}

void releaseJbig2Bitmap(Jbig2Bitmap* bitmap) {
  if (bitmap && --bitmap->refCount <= 0) memFree(bitmap);
}

void fillJbig2Bitmap(Jbig2Bitmap* bitmap, int value) {
  uint64_t bytes = (uint64_t)bitmap->stride * bitmap->height;
  if (bytes == 0) return;
  std::memset(bitmap->rows, value ? 0xFF : 0, (size_t)bytes);
  if (value && (bitmap->width & 7)) {
    // Width 10 gives 0xFF00 >> 2 = 0x3FC0, cut to 0xC0: the last byte keeps its two real pixels
    // and loses the six padding bits.
    uint8_t mask = (uint8_t)(0xFF00 >> (bitmap->width & 7));
    for (uint32_t y = 0; y < bitmap->height; y++) bitmap->rows[(uint64_t)y * bitmap->stride + bitmap->stride - 1] &= mask;
  }
}

Jbig2Bitmap* cropJbig2Bitmap(const Jbig2Bitmap* source, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  Jbig2Bitmap* b = newJbig2Bitmap(w, h);
  // The negative offset brings source pixel (x, y) to (0, 0); whatever source does not cover keeps
  // the new bitmap's zeros.
  if (b) composeBitmap(b, source, -(int64_t)x, -(int64_t)y, COMBOP_REPLACE);
  return b;
}

void composeBitmap(Jbig2Bitmap* destination, const Jbig2Bitmap* source, int64_t x, int64_t y, int op) {
  if (op < 0 || op > COMBOP_REPLACE) return;
  // Clip in 64 bits: x, y and the sizes all fit 33 bits.
  int64_t x0 = x < 0 ? 0 : x;
  int64_t y0 = y < 0 ? 0 : y;
  int64_t x1 = x + (int64_t)source->width;
  int64_t y1 = y + (int64_t)source->height;
  if (x1 > (int64_t)destination->width) x1 = destination->width;
  if (y1 > (int64_t)destination->height) y1 = destination->height;
  if (x0 >= x1 || y0 >= y1) return;
  if (t_limits) {
    // Damaged text or halftone regions can place a large symbol millions of
    // times; real pages compose a small multiple of their own size.
    uint64_t work = (uint64_t)(y1 - y0) * (uint64_t)(((x1 - 1) >> 3) - (x0 >> 3) + 1);
    if (work > t_limits->maxTotalBytes * 16 - t_limits->composedBytes) {
      // Filling the count up makes every later composition under these limits that touches a byte
      // fail at once, however small.
      t_limits->composedBytes = t_limits->maxTotalBytes * 16;
      return;
    }
    t_limits->composedBytes += work;
  }

  const int64_t sstride = source->stride;
  const int64_t firstByte = x0 >> 3;
  const int64_t lastByte = (x1 - 1) >> 3;
  const uint8_t firstMask = (uint8_t)(0xFF >> (x0 & 7));
  // With x1 = 10 the last pixel is bit 1 of its byte, so the mask is 0xC0; with x1 = 16 it is
  // 0xFF.
  const uint8_t lastMask = (uint8_t)(0xFF00 >> (((x1 - 1) & 7) + 1));
  // Destination bit p shows source bit p - x. For destination byte k the
  // source bits start at 8k - x, i.e. in source byte (8k - x) >> 3 at offset
  // (-x) & 7, the same for every byte.
  const int shift = (int)((-x) & 7);
  for (int64_t dy = y0; dy < y1; dy++) {
    const uint8_t* srow = source->rows + (uint64_t)(dy - y) * source->stride;
    uint8_t* drow = destination->rows + (uint64_t)dy * destination->stride;
    // The shift rounds down for negative values: x = 3 and byte 0 give -3 >> 3 = -1, a byte left
    // of the row that rowByte reads as 0.
    int64_t sbyte = (8 * firstByte - x) >> 3;
    for (int64_t k = firstByte; k <= lastByte; k++, sbyte++) {
      uint8_t s;
      if (shift == 0) {
        s = rowByte(srow, sstride, sbyte);
      } else {
        unsigned pair = ((unsigned)rowByte(srow, sstride, sbyte) << 8) | rowByte(srow, sstride, sbyte + 1);
        // For x = 3 the shift is 5, so the pair moves right by 3: the low three bits of one source
        // byte go before the top five of the next.
        s = (uint8_t)(pair >> (8 - shift));
      }
      uint8_t m = 0xFF;
      if (k == firstByte) m &= firstMask;
      if (k == lastByte) m &= lastMask;
      uint8_t d = drow[k];
      // Bits outside the mask keep their old value. As x1 is clipped to the width, even XNOR
      // leaves the padding bits 0.
      drow[k] = (uint8_t)((d & ~m) | (combine(d, s, op) & m));
    }
  }
}

Jbig2SymbolList* newJbig2SymbolList(uint64_t count) {
  if (count > 0xFFFFFFFFull) return nullptr;
  uint64_t bytes = sizeof(Jbig2SymbolList) + count * sizeof(Jbig2Bitmap*);
  if (bytes > ((uint64_t)1 << 34)) return nullptr;
  void* block = memCalloc(1, (size_t)bytes);
  if (!block) return nullptr;
  Jbig2SymbolList* list = static_cast<Jbig2SymbolList*>(block);
  list->count = (uint32_t)count;
  list->symbols = reinterpret_cast<Jbig2Bitmap**>(list + 1);
  return list;
}

void releaseJbig2SymbolList(Jbig2SymbolList* list) {
  if (!list) return;
  // Entries never filled in are still null from memCalloc, which the release accepts.
  for (uint32_t i = 0; i < list->count; i++) releaseJbig2Bitmap(list->symbols[i]);
  memFree(list);
}

}  // namespace vex
