// Mask operations of 8-bit rasters: constant alpha, mask products and
// minimums, and the limit to a clip rectangle.
#include <algorithm>

#include "raster/raster8.h"
#include "raster/raster_rows.h"
#include "raster/rect_coverage.h"

namespace vex {

int32_t Raster8::multiplyAlpha(uint8_t alpha) {
  if (alpha > 252 || !pixels) return 1;
  if (alpha < 3) {
    clearRaster(*this);
    return 1;
  }
  // Every sample of every row, whatever the stride.
  const uint32_t a = alpha;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = rowAt(y);
    for (int32_t x = 0; x < width; ++x) p[x] = static_cast<uint8_t>(p[x] * a / 255);
  }
  return 1;
}

namespace {

// Clears everything outside the overlap and combines each overlapping sample
// with its mask sample.
template <class Combine>
void combineWithMask(Raster8& r, const Raster& mask, int32_t x, int32_t y, const MaskOverlap& o,
                     Combine combine) {
  clearRasterRows(r, 0, o.cy);
  for (int32_t j = o.cy; j < o.cy + o.ch; ++j) {
    clearRasterRun(r, j, 0, o.cx);
    uint8_t* p = r.rowAt(j) + o.cx;
    const uint8_t* m = mask.rowAt(j - y) + (o.cx - x);
    for (int32_t i = 0; i < o.cw; ++i) p[i] = combine(p[i], m[i]);
    clearRasterRun(r, j, o.cx + o.cw, r.width);
  }
  clearRasterRows(r, o.cy + o.ch, r.height);
}

}  // namespace

int32_t Raster8::applyMask(const Raster* mask, int32_t x, int32_t y) {
  if (!usableMask(mask)) return 0;
  if (!hasPixels()) return 0;
  const MaskOverlap o = maskOverlap(width, height, mask->width, mask->height, x, y);
  if (o.empty()) {
    clearRaster(*this);
    return 0;
  }
  combineWithMask(*this, *mask, x, y, o, [](uint8_t v, uint8_t m) {
    return static_cast<uint8_t>((v * (m + 1u)) >> 8);
  });
  return 1;
}

int32_t Raster8::intersectMask(const Raster* mask, int32_t x, int32_t y) {
  if (!usableMask(mask)) return 0;
  if (!hasPixels()) return 0;
  const MaskOverlap o = maskOverlap(width, height, mask->width, mask->height, x, y);
  if (o.empty()) return 0;
  combineWithMask(*this, *mask, x, y, o, [](uint8_t v, uint8_t m) { return std::min(v, m); });
  return 1;
}

namespace {

// round(f * 255) for a Fixed26 fraction f.
inline int64_t round255(int64_t f) { return (f * 255 + 0x2000000) >> 26; }

// Limit of an edge pixel of one axis: the start pixel keeps 255 minus the
// part before the edge, the end pixel the part before the edge, a pixel
// holding both edges the part between them.
int64_t edgeLimit(const AxisCoverage& a, int32_t i) {
  if (a.first == a.last) return round255(a.covFirst);
  if (i == a.first) return 255 - round255(a.fracStart);
  return a.fracEnd >= (int64_t(1) << 26) ? 255 : round255(a.fracEnd);
}

}  // namespace

int32_t Raster8::intersectRect(const FixedRect& rect, const int32_t origin[2]) {
  if (!hasPixels()) return 1;
  if (axisCoversAll(rect.x0, rect.x1, origin[0], width) &&
      axisCoversAll(rect.y0, rect.y1, origin[1], height))
    return 1;
  const AxisCoverage ax = axisCoverage(rect.x0, rect.x1, origin[0], width);
  const AxisCoverage ay = axisCoverage(rect.y0, rect.y1, origin[1], height);
  if (ax.empty || ay.empty) {
    clearRaster(*this);
    return 1;
  }
  clearRasterRows(*this, 0, ay.first);
  clearRasterRows(*this, ay.last + 1, height);
  const uint8_t limFirstX = static_cast<uint8_t>(edgeLimit(ax, ax.first));
  const uint8_t limLastX = static_cast<uint8_t>(edgeLimit(ax, ax.last));
  for (int32_t j = ay.first; j <= ay.last; ++j) {
    clearRasterRun(*this, j, 0, ax.first);
    clearRasterRun(*this, j, ax.last + 1, width);
    uint8_t* p = rowAt(j);
    const bool edgeRow = j == ay.first || j == ay.last;
    if (!edgeRow) {
      p[ax.first] = std::min(p[ax.first], limFirstX);
      p[ax.last] = std::min(p[ax.last], limLastX);
      continue;
    }
    // Corners take the exact area of the rectangle within them.
    const int64_t wy = axisPixelCoverage(ay, j);
    const uint8_t rowLimit = static_cast<uint8_t>(edgeLimit(ay, j));
    for (int32_t i = ax.first; i <= ax.last; ++i) {
      uint8_t limit = rowLimit;
      if (i == ax.first || i == ax.last) {
        const int64_t wx = axisPixelCoverage(ax, i);
        limit = static_cast<uint8_t>((wx * wy * 255 + (int64_t(1) << 51)) >> 52);
      }
      p[i] = std::min(p[i], limit);
    }
  }
  return 1;
}

}  // namespace vex
