// Mask operations on the alpha byte of 16-bit (value, alpha) and 32-bit
// (three colours, alpha) rasters: the alpha is the last byte of a pixel.
// Everything outside a mask or rectangle is cleared as whole pixels.
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster/raster_base.h"
#include "raster/raster_rows.h"
#include "raster/rect_coverage.h"

namespace vex {

// applyMask (clearWhenApart) and intersectMask of the 16 and 32-bit rasters:
// each overlapping pixel's alpha becomes min(alpha, mask). With no overlap
// applyMask clears the raster, intersectMask changes nothing; both return 0.
template <int BPP>
int32_t alphaMaskMinimum(Raster& r, const Raster* mask, int32_t x, int32_t y, bool clearWhenApart) {
  if (!usableMask(mask) || !r.hasPixels()) return 0;
  const MaskOverlap o = maskOverlap(r.width, r.height, mask->width, mask->height, x, y);
  if (o.empty()) {
    if (clearWhenApart) clearRaster(r);
    return 0;
  }
  clearRasterRows(r, 0, o.cy);
  for (int32_t j = o.cy; j < o.cy + o.ch; ++j) {
    clearRasterRun(r, j, 0, o.cx);
    uint8_t* p = r.rowAt(j) + static_cast<int64_t>(o.cx) * BPP + (BPP - 1);
    const uint8_t* m = mask->rowAt(j - y) + (o.cx - x);
    for (int32_t i = 0; i < o.cw; ++i, p += BPP) *p = std::min(*p, m[i]);
    clearRasterRun(r, j, o.cx + o.cw, r.width);
  }
  clearRasterRows(r, o.cy + o.ch, r.height);
  return 1;
}

// intersectRect of the 16 and 32-bit rasters: pixels outside the rectangle
// become 0, the alpha of pixels cut by its edges is scaled by the exact area
// of the rectangle within them (truncated, so it never exceeds the exact
// coverage by a level). Colour bytes of edge pixels are kept.
template <int BPP>
int32_t alphaIntersectRect(Raster& r, const FixedRect& rect, const int32_t origin[2]) {
  if (!r.hasPixels()) return 1;
  if (axisCoversAll(rect.x0, rect.x1, origin[0], r.width) &&
      axisCoversAll(rect.y0, rect.y1, origin[1], r.height))
    return 1;
  const AxisCoverage ax = axisCoverage(rect.x0, rect.x1, origin[0], r.width);
  const AxisCoverage ay = axisCoverage(rect.y0, rect.y1, origin[1], r.height);
  if (ax.empty || ay.empty) {
    clearRaster(r);
    return 1;
  }
  clearRasterRows(r, 0, ay.first);
  clearRasterRows(r, ay.last + 1, r.height);
  constexpr int64_t ONE = int64_t(1) << 26;
  for (int32_t j = ay.first; j <= ay.last; ++j) {
    clearRasterRun(r, j, 0, ax.first);
    clearRasterRun(r, j, ax.last + 1, r.width);
    uint8_t* row = r.rowAt(j) + (BPP - 1);
    const int64_t wy = axisPixelCoverage(ay, j);
    // alpha * wx * wy, truncated once.
    auto scale = [&](int32_t i, int64_t wx) {
      uint8_t* a = row + static_cast<int64_t>(i) * BPP;
      *a = static_cast<uint8_t>((static_cast<uint64_t>(*a) * static_cast<uint64_t>(wx) * static_cast<uint64_t>(wy)) >> 52);
    };
    if (wy < ONE) {
      for (int32_t i = ax.first; i <= ax.last; ++i) scale(i, axisPixelCoverage(ax, i));
      continue;
    }
    if (ax.covFirst < ONE) scale(ax.first, ax.covFirst);
    if (ax.last != ax.first && ax.covLast < ONE) scale(ax.last, ax.covLast);
  }
  return 1;
}

}  // namespace vex
