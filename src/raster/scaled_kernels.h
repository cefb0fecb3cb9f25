// Per-pixel kernels of the scaled draws, shared by the 8, 16 and 32-bit
// rasters: N is the number of bytes of a pixel, each summed or interpolated on
// its own.
#pragma once

#include <cstdint>

#include "base/mem.h"

#include "raster/raster_base.h"
#include "raster/scaled_plan.h"

namespace vex {

// Area-weighted sums of each byte over the source pixels under one column
// span and one row span, in 16.16 destination-pixel units (a whole covered
// destination pixel of value v sums to about v << 16). Rows are summed first
// and weighted once per row, in 64 bits, so no weight product is truncated.
// Src is a Raster, or any source with its width, height, bitsPerPixel and
// rowAt (the rows of an image fed one at a time, see fed_draw.h).
template <int N, class Src>
inline void areaSums(const Src& src, const AreaSpan& c, const AreaSpan& r, uint64_t out[N]) {
  uint64_t acc[N] = {};
  for (int32_t y = r.first; y <= r.last; ++y) {
    const uint64_t wy = r.weight(y);
    const uint8_t* p = src.rowAt(y) + static_cast<int64_t>(c.first) * N;
    uint64_t first[N], inner[N] = {}, last[N] = {};
    for (int k = 0; k < N; ++k) first[k] = p[k];
    if (c.last > c.first) {
      const uint8_t* q = p + N;
      for (int32_t x = c.first + 1; x < c.last; ++x, q += N)
        for (int k = 0; k < N; ++k) inner[k] += q[k];
      for (int k = 0; k < N; ++k) last[k] = q[k];
    }
    for (int k = 0; k < N; ++k) {
      const uint64_t rowSum = c.wFirst * first[k] + c.wInner * inner[k] + c.wLast * last[k];
      acc[k] += wy * rowSum;
    }
  }
  for (int k = 0; k < N; ++k) out[k] = acc[k] >> 32;
}

// Bilinear value of each byte at the lower ends of a column and a row span:
// x, fx and y, fy in 16-bit fractions; on the last source row and column only
// the pixels that exist are used. Products are kept whole and rounded once.
template <int N, class Src>
inline void bilinearSample(const Src& src, BilinearPos px, BilinearPos py, uint32_t out[N]) {
  const uint64_t fx = px.f, fy = py.f;
  const uint8_t* a = src.rowAt(py.i) + static_cast<int64_t>(px.i) * N;
  const bool lastRow = py.i + 1 >= src.height;
  const bool lastCol = px.i + 1 >= src.width;
  const uint8_t* b = lastRow ? a : src.rowAt(py.i + 1) + static_cast<int64_t>(px.i) * N;
  const int right = lastCol ? 0 : N;
  for (int k = 0; k < N; ++k) {
    const uint64_t top = a[k] * (0x10000 - fx) + a[k + right] * fx;
    const uint64_t bottom = b[k] * (0x10000 - fx) + b[k + right] * fx;
    out[k] = static_cast<uint32_t>((top * (0x10000 - fy) + bottom * fy + 0x80000000u) >> 32);
  }
}

// A coverage-weighted alpha (16.16 coverage times alpha) at or above this
// counts as opaque and replaces the destination outright: 253 of 255, so that
// the colour the destination would have added stays below two levels.
constexpr uint64_t kOpaqueCoverage = 0xFD0001;

// True when both scales are at least 1.5: the smooth draws interpolate.
inline bool planMagnifies(const ScaledDrawPlan& p) {
  const Fixed26 ax = p.scaleX < 0 ? -p.scaleX : p.scaleX;
  const Fixed26 ay = p.scaleY < 0 ? -p.scaleY : p.scaleY;
  return ax >= 0x6000000 && ay >= 0x6000000;
}

// The area spans of a plan in one block (columns first), or null when it
// cannot be allocated. Free with memFree.
AreaSpan* makeAreaSpans(const ScaledDrawPlan& plan, int32_t sourceWidth, int32_t sourceHeight);

// Destination pixel of column entry j and row entry k of a plan.
inline uint8_t* planPixel(const Raster* dest, const ScaledDrawPlan& p, int32_t k, int32_t j) {
  return dest->rowAt(p.firstRow() + k) + static_cast<int64_t>(p.firstColumn() + j) * (dest->bitsPerPixel / 8);
}

// True for a destination the scaled draws can write: pixels, positive sizes
// and the given depth.
inline bool scaledDestUsable(const Raster* dest, int32_t bitsPerPixel) {
  return dest && dest->bitsPerPixel == bitsPerPixel && dest->width > 0 && dest->height > 0 && dest->pixels;
}

// A point-sampled scaled draw: pixel(destPixel, sourcePixel, cov) for every
// destination pixel the plan covers, with the source pixel under the centre of
// its spans and its coverage in 16.16. Returns 0 when the plan's tables cannot
// be allocated, else 1. Backwards visits the destination rows from the last.
template <class Src, class Pixel>
int32_t runPointSampled(const Src& src, const FixedRect& rect, Raster* dest, Pixel pixel, bool backwards = false) {
  ScaledDrawPlan p;
  if (!src.pixels || !planScaledDraw(p, rect, src.width, src.height, *dest)) return src.pixels ? 0 : 1;
  const int32_t sb = src.bitsPerPixel / 8, db = dest->bitsPerPixel / 8;
  for (int32_t i = 0; i < p.rowCount; ++i) {
    const int32_t k = backwards ? p.rowCount - 1 - i : i;
    const SampleSpan& r = p.rows[k];
    const uint32_t covY = spanCoverage(p.stepY16, r);
    const uint8_t* row = src.rowAt(spanCentre(r, src.height));
    uint8_t* out = planPixel(dest, p, k, 0);
    for (int32_t j = 0; j < p.columnCount; ++j, out += db) {
      const SampleSpan& c = p.columns[j];
      const uint32_t cov = static_cast<uint32_t>((static_cast<uint64_t>(spanCoverage(p.stepX16, c)) * covY) >> 16);
      pixel(out, row + static_cast<int64_t>(spanCentre(c, src.width)) * sb, cov);
    }
  }
  releaseScaledPlan(p);
  return 1;
}

// A filtered scaled draw: when both scales are at least 1.5,
// bilinear(destPixel, columnPos, rowPos) for every destination pixel;
// otherwise area(destPixel, columnSpan, rowSpan) for every destination pixel
// whose spans both cover source pixels. Returns 0 when the tables cannot be
// allocated, else 1. Backwards visits the destination rows from the last.
template <class Src, class Bilinear, class Area>
int32_t runFiltered(const Src& src, const FixedRect& rect, Raster* dest, Bilinear bilinear, Area area,
                    bool backwards = false) {
  ScaledDrawPlan p;
  if (!src.pixels) return 1;
  if (!planScaledDraw(p, rect, src.width, src.height, *dest)) return 0;
  if (p.empty()) return 1;
  const int32_t db = dest->bitsPerPixel / 8;
  if (planMagnifies(p)) {
    for (int32_t i = 0; i < p.rowCount; ++i) {
      const int32_t k = backwards ? p.rowCount - 1 - i : i;
      const BilinearPos py = bilinearPos(p.rows[k], src.height);
      uint8_t* out = planPixel(dest, p, k, 0);
      for (int32_t j = 0; j < p.columnCount; ++j, out += db) bilinear(out, bilinearPos(p.columns[j], src.width), py);
    }
    releaseScaledPlan(p);
    return 1;
  }
  AreaSpan* spans = makeAreaSpans(p, src.width, src.height);
  if (!spans) {
    releaseScaledPlan(p);
    return 0;
  }
  const AreaSpan* cols = spans;
  const AreaSpan* rows = spans + p.columnCount;
  for (int32_t i = 0; i < p.rowCount; ++i) {
    const int32_t k = backwards ? p.rowCount - 1 - i : i;
    if (!rows[k].valid) continue;
    uint8_t* out = planPixel(dest, p, k, 0);
    for (int32_t j = 0; j < p.columnCount; ++j, out += db)
      if (cols[j].valid) area(out, cols[j], rows[k]);
  }
  memFree(spans);
  releaseScaledPlan(p);
  return 1;
}

// v limited to 255.
inline uint8_t limitByte(uint64_t v) { return static_cast<uint8_t>(v > 255 ? 255 : v); }

}  // namespace vex
