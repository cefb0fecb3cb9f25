// Path flattening for stroking: every quadratic and cubic curve of a path is
// replaced by a chain of lines, subdivided 2^k times with k chosen from the
// curve's size on the device (control polygon width plus height times a scale).
#pragma once

#include <cstdint>

#include "base/path.h"

namespace vex {

// Depth k (0 to 7) for a curve whose control polygon, start point included,
// spans width plus height v user units; scale converts user units to device
// pixels. The curve is cut into 2^k lines.
int32_t quadSubdivisionDepth(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2, Fixed26 scale);
int32_t cubicSubdivisionDepth(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2, const FixedPoint& p3,
                              Fixed26 scale);

// result becomes source with its curves flattened (only move, line and close
// nodes). result's block is reused and reserved once for the whole path; its box
// holds every point written, never a control point. A close is kept only when
// the result already holds at least three nodes and does not end with a close.
// A curve before any move starts at (0, 0).
void flattenPath(const PathData& source, PathData& result, const Fixed26* scale);

}  // namespace vex
