// The source geometry of every scaled draw: planScaledDraw clips the
// destination rectangle to the destination raster and turns it into two tables
// of source spans, one entry per destination column and one per destination
// row. The drawing operations then only look spans up and multiply integers.
//
// Spans are in source pixels as 16.16 fixed point. Entry k of `columns`
// belongs to destination column firstColumn() + k (rows alike); for a positive
// scale the starts ascend with k, for a negative (mirrored) scale they descend.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class Raster;

struct SampleSpan {
  int64_t start;   // lower end, 16.16 source pixels
  int64_t length;  // 16.16 source pixels, never negative
};

struct ScaledDrawPlan {
  FixedRect rect;  // the destination rectangle as given
  FixedRect clip;  // rect limited to the destination raster
  int32_t colFromX0;
  int32_t rowFromY0;
  int32_t colFromX1;
  int32_t rowFromY1;
  Fixed26 scaleX;  // destination pixels per source pixel, negative when mirrored
  Fixed26 scaleY;
  SampleSpan* columns;  // one block from memAlloc, columns first
  SampleSpan* rows;
  int32_t columnCount;
  int32_t rowCount;
  int64_t stepX16;  // |scaleX| >> 10: the scale in 16.16
  int64_t stepY16;

  int32_t firstColumn() const { return scaleX > 0 ? colFromX0 : colFromX1; }
  int32_t firstRow() const { return scaleY > 0 ? rowFromY0 : rowFromY1; }
  bool empty() const { return columnCount <= 0 || rowCount <= 0; }
};

// Fills the plan for drawing all of source onto rect of dest. The tables are
// allocated only when both counts are positive; an empty plan (rectangle
// outside the destination or thinner than a pixel on a pixel boundary, a
// source without pixels, a scale of 0, coordinates beyond +-2^30 pixels) has
// both null. Returns false only when the tables cannot be allocated (the plan
// is then empty). Release with releaseScaledPlan.
bool planScaledDraw(ScaledDrawPlan& plan, const FixedRect& rect, const Raster& source,
                    const Raster& dest);
// The same for a source known only by its size (a source without pixels
// plans nothing through the overload above).
bool planScaledDraw(ScaledDrawPlan& plan, const FixedRect& rect, int32_t sourceWidth, int32_t sourceHeight,
                    const Raster& dest);

void releaseScaledPlan(ScaledDrawPlan& plan);

// Source pixel under the centre of a span, limited to [0, limit - 1].
inline int32_t spanCentre(const SampleSpan& s, int32_t limit) {
  const int64_t c = (s.start + (s.length >> 1)) >> 16;
  if (c < 0) return 0;
  if (c >= limit) return limit - 1;
  return static_cast<int32_t>(c);
}

// The coverage factor of a span, 0x10000 meaning a whole destination pixel:
// (step16 * length) >> 16, limited to 0x10000.
inline uint32_t spanCoverage(int64_t step16, const SampleSpan& s) {
  const uint64_t len = static_cast<uint64_t>(s.length);
  const uint64_t step = static_cast<uint64_t>(step16);
  if (len != 0 && step > (uint64_t(0x10000) << 16) / len) return 0x10000;
  const uint64_t c = (step * len) >> 16;
  return c > 0x10000 ? 0x10000 : static_cast<uint32_t>(c);
}

// Area-average weights of one span: source pixels first..last, the first and
// last weighing wFirst and wLast, inner ones wInner, all in 2^-24 of a
// destination pixel; total is their sum. A span covering one source pixel has
// first == last and weight wFirst. valid is false when the span covers no
// source pixel.
struct AreaSpan {
  int32_t first;
  int32_t last;
  uint64_t wFirst;
  uint64_t wInner;
  uint64_t wLast;
  uint64_t total;
  bool valid;

  uint64_t weight(int32_t i) const {
    if (i == first) return wFirst;
    if (i == last) return wLast;
    return wInner;
  }
};

// The area weights of every column and row span of the plan (arrays of
// columnCount and rowCount entries).
void areaSpans(const ScaledDrawPlan& plan, int32_t sourceWidth, int32_t sourceHeight,
               AreaSpan* columns, AreaSpan* rows);

// Coverage of a destination pixel from its two area spans, 16.16 (0x10000 is
// the whole pixel).
inline uint32_t areaCoverage(const AreaSpan& c, const AreaSpan& r) {
  const uint64_t cov = (c.total * r.total) >> 32;
  return cov > 0x10000 ? 0x10000 : static_cast<uint32_t>(cov);
}

// Bilinear position of a span (its lower end): pixel and 16-bit fraction,
// limited to the source.
struct BilinearPos {
  int32_t i;
  uint32_t f;
};

inline BilinearPos bilinearPos(const SampleSpan& s, int32_t limit) {
  int64_t p = s.start;
  if (p < 0) p = 0;
  const int64_t maxPos = (static_cast<int64_t>(limit) << 16) - 1;
  if (p > maxPos) p = maxPos;
  return BilinearPos{static_cast<int32_t>(p >> 16), static_cast<uint32_t>(p & 0xFFFF)};
}

}  // namespace vex
