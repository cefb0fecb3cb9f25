/*
 * Splits a curve at t = 1/2 and recurses into the left half before the right, so line nodes reach
 * the shared path in order along the curve. Both halves share the same middle point, which keeps
 * the chain unbroken.
 */
#include "base/flatten.h"

namespace vex {

// (a + b) >> 1: 64-bit wrapping sum, halved toward minus infinity.
static Fixed26 halfSum(Fixed26 a, Fixed26 b) { return fixedShiftRight(fixedWrapAdd(a, b), 1); }

static FixedPoint midpoint(const FixedPoint& a, const FixedPoint& b) {
  return {halfSum(a.x, b.x), halfSum(a.y, b.y)};
}

static void lineTo(PathData& result, const FixedPoint& p) {
  rectInclude(result.bbox, p.x, p.y);
  pathAppendNode(result, PATH_LINE, p.x, p.y);
}

void flattenQuad(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2, PathData& result, int32_t depth) {
  if (depth <= 0) {
    lineTo(result, p2);
    return;
  }
  // The curve point at t = 1/2.
  const FixedPoint m = midpoint(midpoint(p0, p2), p1);
  // Ends one level early with the same two nodes, since the last split needs no control points for
  // its halves.
  if (depth == 1) {
    lineTo(result, m);
    lineTo(result, p2);
    return;
  }
  flattenQuad(p0, midpoint(p0, p1), m, result, depth - 1);
  flattenQuad(m, midpoint(p1, p2), p2, result, depth - 1);
}

// ((c1 + c2) >> 2) + ((p0 + c1 + c2 + p3) >> 3) on one coordinate.
static Fixed26 cubicMiddle(Fixed26 p0, Fixed26 c1, Fixed26 c2, Fixed26 p3) {
  // Equals (p0 + 3*c1 + 3*c2 + p3) / 8 up to rounding: 0, 8, 8, 0 gives (16 >> 2) + (16 >> 3) = 6.
  const Fixed26 inner = fixedWrapAdd(c1, c2);
  const Fixed26 all = fixedWrapAdd(fixedWrapAdd(p0, inner), p3);
  return fixedWrapAdd(fixedShiftRight(inner, 2), fixedShiftRight(all, 3));
}

void flattenCubic(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2, const FixedPoint& p3,
                  PathData& result, int32_t depth) {
  if (depth <= 0) {
    lineTo(result, p3);
    return;
  }
  const FixedPoint m = {cubicMiddle(p0.x, p1.x, p2.x, p3.x), cubicMiddle(p0.y, p1.y, p2.y, p3.y)};
  if (depth == 1) {
    lineTo(result, m);
    lineTo(result, p3);
    return;
  }
  const FixedPoint l1 = midpoint(p0, p1);
  // The left half's second control, (p0 + 2*p1 + p2) / 4 up to rounding; r1 mirrors it from p3.
  const FixedPoint l2 = midpoint(midpoint(p0, p2), p1);
  const FixedPoint r1 = midpoint(midpoint(p1, p3), p2);
  const FixedPoint r2 = midpoint(p2, p3);
  flattenCubic(p0, l1, l2, m, result, depth - 1);
  flattenCubic(m, r1, r2, p3, result, depth - 1);
}

}  // namespace vex
