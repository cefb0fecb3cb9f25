/*
 * Turns a destination rectangle and a source size into the per-pixel tables that the scaled draws
 * walk. Both axes take the same path: a signed scale, a clip to the destination, then one 16.16
 * source span per destination column or row, listed from the lowest pixel up even when the axis is
 * mirrored. For area averaging, makeAreaSpans then turns the spans into weights on whole source
 * pixels. A false return from planScaledDraw means a failed allocation, while true with zero
 * counts means there is nothing to draw. A filled plan must be handed to releaseScaledPlan.
 */
#include "raster/scaled_plan.h"

#include "base/mem.h"
#include "raster/raster_base.h"
#include "raster/scaled_kernels.h"

namespace vex {

namespace {

// Destination coordinates beyond +-2^30 pixels are not drawn: every sum and
// difference below then stays far inside 64 bits.
constexpr int64_t kMaxCoord = int64_t(1) << 56;
// Span values are limited to +-2^48 (source sizes stay below 2^31 pixels).
constexpr int64_t kSpanLimit = int64_t(1) << 48;

// The shift rounds towards minus infinity, so -0.5 becomes -1, where a division would give 0.
int64_t floorPx(Fixed26 v) { return v >> 26; }
int64_t ceilPx(Fixed26 v) { return (v + 0x3FFFFFF) >> 26; }

int64_t limitSpan(int64_t v) {
  if (v > kSpanLimit) return kSpanLimit;
  if (v < -kSpanLimit) return -kSpanLimit;
  return v;
}

// fixedMul(a, r) >> 10: a Fixed26 distance times source pixels per destination
// pixel, as a 16.16 source position.
int64_t toSource16(Fixed26 a, Fixed26 r) { return limitSpan(fixedMul(a, r) >> 10); }

// from0 and from1 follow v0 and v1, not low and high: on a mirrored axis from0 is the exclusive
// upper bound and from1 the first pixel.
struct Axis {
  int64_t from0;  // colFromX0 / rowFromY0
  int64_t from1;  // colFromX1 / rowFromY1
  int64_t count;
  Fixed26 clip0;
  Fixed26 clip1;
};

// Step 3 of the plan for one axis: destination pixel bounds, clip, count.
Axis planAxis(Fixed26 v0, Fixed26 v1, Fixed26 scale, int32_t destSize) {
  Axis a;
  a.clip0 = v0;
  a.clip1 = v1;
  const Fixed26 limit = static_cast<Fixed26>(destSize) << 26;
  if (scale > 0) {
    // Partly covered edge pixels are included: 1.5 to 4.25 gives from0 = 1, from1 = 5 and count =
    // 4.
    a.from0 = v0 < 0 ? 0 : floorPx(v0);
    a.from1 = ceilPx(v1);
    if (a.from1 > destSize) a.from1 = destSize;
    if (v0 < 0) a.clip0 = 0;
    if (v1 > limit) a.clip1 = limit;
    // An interval wholly outside the destination gives a count of zero or less, which
    // planScaledDraw takes as nothing to draw.
    a.count = a.from1 - a.from0;
  } else {
    a.from0 = ceilPx(v0);
    if (a.from0 > destSize) a.from0 = destSize;
    a.from1 = v1 < 0 ? 0 : floorPx(v1);
    if (v1 < 0) a.clip1 = 0;
    if (v0 > limit) a.clip0 = limit;
    a.count = a.from0 - a.from1;
  }
  return a;
}

// Step 7 for one axis: fills n spans, returns the number kept (the last one is
// dropped when its length comes out as 0 or less).
int32_t fillSpans(SampleSpan* out, int32_t n, Fixed26 v0, Fixed26 clip0, Fixed26 clip1, Fixed26 scale,
                  int32_t sourceSize) {
  const int64_t q = static_cast<int64_t>(sourceSize) << 16;
  // Source pixels per destination pixel in Fixed26: scale 2.0 gives 0.5, and a step of 0x8000. The
  // scale must not be 0, which planScaledDraw makes sure of before calling.
  const Fixed26 r = static_cast<Fixed26>((int64_t(1) << 52) / scale);
  int64_t step = (r < 0 ? -r : r) >> 10;
  // Under extreme magnification the shift yields 0, which would leave every inner span empty.
  if (step < 1) step = 1;
  if (step > kSpanLimit) step = kSpanLimit;
  int32_t kept = n;
  if (scale > 0) {
    Fixed26 b = 0;
    for (int32_t k = 0; k < n; ++k) {
      SampleSpan& s = out[k];
      if (k == 0) {
        // clip0 - v0 is the part cut off before the destination: with v0 = -3 at scale 2, the
        // first span starts at source 1.5.
        s.start = toSource16(clip0 - v0, r);
        if (n == 1) {
          s.length = toSource16(clip1 - clip0, r);
        } else {
          // b is the next destination pixel edge. A 4-pixel source drawn from 0.5 to 8.5 gets 9
          // spans: 0 to 0.25, then steps of 0.5, and finally 3.75 to 4.
          b = (floorPx(clip0) + 1) << 26;
          s.length = toSource16(b - clip0, r);
        }
      } else if (k < n - 1) {
        s.start = toSource16(b - v0, r);
        s.length = step;
        b += Fixed26(1) << 26;
      } else {
        s.start = toSource16(b - v0, r);
        s.length = toSource16(clip1 - b, r);
        // Rounding in r can carry the last span past the source, so it is cut at q.
        if (s.start + s.length > q) {
          s.length = q - s.start;
        } else if (s.length <= 0) {
          kept = n - 1;
        }
      }
      if (s.length < 0) s.length = 0;
    }
  } else {
    Fixed26 b = 0;
    for (int32_t k = 0; k < n; ++k) {
      SampleSpan& s = out[k];
      int64_t u;
      if (k == 0) {
        // The lowest destination pixel lies at the v1 end and shows the end of the source, so u is
        // the upper end of each span and start is found by subtracting. A 4-pixel source from v0 =
        // 8 to v1 = 0 gives pixel 0 the span 3.5 to 4.
        u = toSource16(clip1 - v0, r);
        if (n == 1) {
          s.length = toSource16(clip1 - clip0, r);
        } else {
          b = (floorPx(clip1) + 1) << 26;
          s.length = toSource16(clip1 - b, r);
        }
        s.start = u - s.length;
        if (u > q) s.length = q - s.start;
      } else if (k < n - 1) {
        u = toSource16(b - v0, r);
        s.start = u - step;
        s.length = step;
        b += Fixed26(1) << 26;
      } else {
        u = toSource16(b - v0, r);
        s.length = toSource16(b - clip0, r);
        s.start = u - s.length;
        if (s.length <= 0) kept = n - 1;
      }
      if (s.length < 0) s.length = 0;
    }
  }
  return kept;
}

bool coordOk(Fixed26 v) { return v >= -kMaxCoord && v <= kMaxCoord; }

}  // namespace

bool planScaledDraw(ScaledDrawPlan& plan, const FixedRect& rect, const Raster& source,
                    const Raster& dest) {
  // A source without pixels is passed on as width 0 and so ends as an empty plan, not as a
  // failure.
  return planScaledDraw(plan, rect, source.pixels != nullptr ? source.width : 0, source.height, dest);
}

bool planScaledDraw(ScaledDrawPlan& plan, const FixedRect& rect, int32_t sourceWidth, int32_t sourceHeight,
                    const Raster& dest) {
  // Every field is set before the first early return, so the counts and pointers can be read
  // whichever way the function ends.
  plan.rect = rect;
  plan.clip = rect;
  plan.colFromX0 = plan.rowFromY0 = plan.colFromX1 = plan.rowFromY1 = 0;
  plan.scaleX = plan.scaleY = 0;
  plan.columns = plan.rows = nullptr;
  plan.columnCount = plan.rowCount = 0;
  plan.stepX16 = plan.stepY16 = 0;

  if (sourceWidth <= 0 || sourceHeight <= 0) return true;
  if (dest.width <= 0 || dest.height <= 0) return true;
  if (!coordOk(rect.x0) || !coordOk(rect.y0) || !coordOk(rect.x1) || !coordOk(rect.y1)) return true;

  // The sign of the scale carries the mirroring into planAxis and fillSpans.
  plan.scaleX = (rect.x1 - rect.x0) / sourceWidth;
  plan.scaleY = (rect.y1 - rect.y0) / sourceHeight;
  plan.stepX16 = (plan.scaleX < 0 ? -plan.scaleX : plan.scaleX) >> 10;
  plan.stepY16 = (plan.scaleY < 0 ? -plan.scaleY : plan.scaleY) >> 10;
  // A rectangle narrower than one unit per source pixel has no scale: there is
  // nothing to sample.
  if (plan.scaleX == 0 || plan.scaleY == 0) return true;

  const Axis ax = planAxis(rect.x0, rect.x1, plan.scaleX, dest.width);
  const Axis ay = planAxis(rect.y0, rect.y1, plan.scaleY, dest.height);
  plan.colFromX0 = static_cast<int32_t>(ax.from0);
  plan.colFromX1 = static_cast<int32_t>(ax.from1);
  plan.rowFromY0 = static_cast<int32_t>(ay.from0);
  plan.rowFromY1 = static_cast<int32_t>(ay.from1);
  plan.clip.x0 = ax.clip0;
  plan.clip.x1 = ax.clip1;
  plan.clip.y0 = ay.clip0;
  plan.clip.y1 = ay.clip1;
  if (ax.count < 1 || ay.count < 1) return true;

  const int64_t entries = ax.count + ay.count;  // each at most 2^31
  SampleSpan* block = static_cast<SampleSpan*>(memAlloc(static_cast<size_t>(entries) * sizeof(SampleSpan)));
  if (!block) return false;
  plan.columns = block;
  // rows starts after ax.count entries, although columnCount may come out one lower when fillSpans
  // drops the last span.
  plan.rows = block + ax.count;
  const int32_t nx = static_cast<int32_t>(ax.count);
  const int32_t ny = static_cast<int32_t>(ay.count);
  plan.columnCount = fillSpans(plan.columns, nx, rect.x0, ax.clip0, ax.clip1, plan.scaleX, sourceWidth);
  plan.rowCount = fillSpans(plan.rows, ny, rect.y0, ay.clip0, ay.clip1, plan.scaleY, sourceHeight);
  return true;
}

void releaseScaledPlan(ScaledDrawPlan& plan) {
  // rows points into the same block, so freeing columns releases both tables.
  memFree(plan.columns);
  plan.columns = plan.rows = nullptr;
  plan.columnCount = plan.rowCount = 0;
}

namespace {

// Weight of `overlap` 16.16 source pixels, in 2^-24 destination pixels:
// (stepFine * overlap) >> 16, limited to one destination pixel.
uint64_t fineWeight(uint64_t stepFine, uint64_t overlap) {
  constexpr uint64_t kWhole = uint64_t(1) << 24;
  // Tested by division because the product could overflow 64 bits when the scale is very large.
  if (overlap != 0 && stepFine > (kWhole << 16) / overlap) return kWhole;
  // At scale 0.5 stepFine is 2^23, so one whole source pixel (0x10000) weighs 2^23, half a
  // destination pixel.
  const uint64_t w = (stepFine * overlap) >> 16;
  return w > kWhole ? kWhole : w;
}

void areaSpan(const SampleSpan& s, uint64_t stepFine, int32_t size, AreaSpan& out) {
  out.valid = false;
  out.first = out.last = 0;
  out.wFirst = out.wInner = out.wLast = out.total = 0;
  int64_t start = s.start;
  int64_t length = s.length;
  if (start < 0) {  // rounding can put a mirrored span a unit before the source
    length += start;
    start = 0;
  }
  if (length <= 0) return;
  const int64_t q = static_cast<int64_t>(size) << 16;
  int64_t end = start + length;
  if (end > q) end = q;
  if (start >= q || end <= start) return;
  length = end - start;
  const int64_t first = start >> 16;
  // end is exclusive; without the -1, a span ending on a pixel edge would take in one more pixel
  // of weight 0, possibly beyond the source.
  const int64_t last = (end - 1) >> 16;
  out.first = static_cast<int32_t>(first);
  out.last = static_cast<int32_t>(last);
  out.valid = true;
  if (first == last) {
    // Both weights hold the same value, but areaSums leaves its last sample at 0 when first ==
    // last, so the pixel counts once.
    out.wFirst = out.wLast = out.total = fineWeight(stepFine, static_cast<uint64_t>(length));
    return;
  }
  // At scale 0.5 a span from 0.5 to 2.5 touches pixels 0 to 2 with weights 2^22, 2^23 and 2^22,
  // which add up to one destination pixel, 2^24.
  out.wFirst = fineWeight(stepFine, static_cast<uint64_t>(((first + 1) << 16) - start));
  out.wInner = fineWeight(stepFine, 0x10000);
  out.wLast = fineWeight(stepFine, static_cast<uint64_t>(end - (last << 16)));
  uint64_t total = out.wFirst + out.wLast + out.wInner * static_cast<uint64_t>(last - first - 1);
  if (total > (uint64_t(1) << 24)) total = uint64_t(1) << 24;
  out.total = total;
}

}  // namespace

void areaSpans(const ScaledDrawPlan& plan, int32_t sourceWidth, int32_t sourceHeight,
               AreaSpan* columns, AreaSpan* rows) {
  // Shifting by 2 turns Fixed26 into 2^-24 units. A column weight times a row weight is then in
  // 2^-48, which areaSums shifts by 32 to reach 16.16.
  const uint64_t fx = static_cast<uint64_t>(plan.scaleX < 0 ? -plan.scaleX : plan.scaleX) >> 2;
  const uint64_t fy = static_cast<uint64_t>(plan.scaleY < 0 ? -plan.scaleY : plan.scaleY) >> 2;
  for (int32_t k = 0; k < plan.columnCount; ++k) areaSpan(plan.columns[k], fx, sourceWidth, columns[k]);
  for (int32_t k = 0; k < plan.rowCount; ++k) areaSpan(plan.rows[k], fy, sourceHeight, rows[k]);
}

AreaSpan* makeAreaSpans(const ScaledDrawPlan& plan, int32_t sourceWidth, int32_t sourceHeight) {
  const int64_t n = static_cast<int64_t>(plan.columnCount) + plan.rowCount;
  AreaSpan* spans = static_cast<AreaSpan*>(memAlloc(static_cast<size_t>(n) * sizeof(AreaSpan)));
  if (!spans) return nullptr;
  // Here the rows follow columnCount entries, not the count before a dropped span as in the plan's
  // own block; runFiltered finds them by the same offset.
  areaSpans(plan, sourceWidth, sourceHeight, spans, spans + plan.columnCount);
  return spans;
}

}  // namespace vex
