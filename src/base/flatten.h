// Curve flatteners: append a quadratic or cubic Bezier curve to a path as a
// chain of line nodes, by recursive midpoint subdivision with arithmetic
// shifts. The start point is not appended (it is already the path's last
// point). Each point is included in the path's box before its line node is
// appended; nodes are appended with the path growth rule, a failed growth
// dropping that node (and emptying the path) while flattening goes on.
#pragma once

#include <cstdint>

#include "base/path.h"

namespace vex {

// Appends 2^depth line nodes along the quadratic p0, control p1, end p2 (one line
// to p2 when depth <= 0); the last one lies exactly on p2.
void flattenQuad(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2, PathData& result, int32_t depth);

// The same for the cubic p0, controls p1 and p2, end p3.
void flattenCubic(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2, const FixedPoint& p3,
                  PathData& result, int32_t depth);

}  // namespace vex
