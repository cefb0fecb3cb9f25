// Coverage of a raster's pixels by a rectangle, one axis at a time, for the
// intersectRect operations of every depth. Coverages are exact Fixed26
// fractions of a pixel (0x4000000 is the whole pixel).
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

struct AxisCoverage {
  bool empty;         // the rectangle misses the raster on this axis
  int32_t first;      // first pixel touched
  int32_t last;       // last pixel touched (== first when one pixel)
  int64_t covFirst;   // coverage of pixel first
  int64_t covLast;    // coverage of pixel last
  Fixed26 fracStart;  // v0 - first (0 when the start was clamped)
  Fixed26 fracEnd;    // v1 - last (1.0 when the end was clamped or whole)
};

// The interval [v0, v1) of device coordinates over n pixels whose first
// stands at device pixel o.
AxisCoverage axisCoverage(Fixed26 v0, Fixed26 v1, int32_t o, int32_t n);

// True when [v0, v1) covers all n pixels standing at device pixel o.
bool axisCoversAll(Fixed26 v0, Fixed26 v1, int32_t o, int32_t n);

// The coverage of pixel i of an axis: whole for inner pixels.
inline int64_t axisPixelCoverage(const AxisCoverage& a, int32_t i) {
  if (i == a.first) return a.covFirst;
  if (i == a.last) return a.covLast;
  return int64_t(1) << 26;
}

}  // namespace vex
