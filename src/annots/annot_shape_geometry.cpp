/*
 * Builds the outlines of a rectangle or an ellipse for stroke and fill. Both come from the same
 * unit shape, which is appended in a 2 by 2 square and then scaled and moved onto its box, so the
 * two outlines differ only in their inset.
 */
#include "annots/annot_shape_geometry.h"

namespace vex {

namespace {

// The circle's control distance per unit radius.
constexpr Fixed26 SHAPE_KAPPA = 37029596;

// The unit shape in the square (0, 0)-(2, 2), mapped by [a 0 0 d e f] so
// that its corners land on the box.
Status appendUnitShape(bool ellipse, Fixed26 a, Fixed26 d, Fixed26 e, Fixed26 f, PathData& path) {
  const int32_t before = path.count;
  const Fixed26 one = FIXED26_ONE, two = 2 * FIXED26_ONE;
  // One move, three lines and the close; the ellipse has one move, four cubics of three nodes and
  // the close, 14 in all.
  int32_t expected = 5;
  if (!ellipse) {
    pathMoveTo(path, 0, 0);
    pathLineTo(path, 0, two);
    pathLineTo(path, two, two);
    pathLineTo(path, two, 0);
  } else {
    // The control points lie about 0.552 either side of the centre, so lo is about 0.448 and hi
    // about 1.552.
    const Fixed26 lo = one - SHAPE_KAPPA, hi = one + SHAPE_KAPPA;
    pathMoveTo(path, 0, one);
    pathCurveTo(path, 0, lo, lo, 0, one, 0);
    pathCurveTo(path, hi, 0, two, lo, two, one);
    pathCurveTo(path, two, hi, hi, two, one, two);
    pathCurveTo(path, lo, two, 0, hi, 0, one);
    expected = 14;
  }
  pathClose(path);
  if (path.count != before + expected) return Status::noMemory;
  transformPath(path, {a, 0, 0, d, e, f});
  return Status::ok;
}

}  // namespace

Status buildShapePaths(bool ellipse, const FixedRect& shapeBox, Fixed26 width, bool fill, PathData& stroke,
                       PathData& fillPath) {
  const Fixed26 h = fixedShiftRight(width, 1);
  const FixedRect sb = {fixedWrapAdd(shapeBox.x0, h), fixedWrapAdd(shapeBox.y0, h), fixedWrapSub(shapeBox.x1, h),
                        fixedWrapSub(shapeBox.y1, h)};
  const Fixed26 sw = fixedWrapSub(sb.x1, sb.x0), sh = fixedWrapSub(sb.y1, sb.y0);
  // The unit shape is 2 wide, hence the halved scale. A box from 0 to 100 with width 4 gives a
  // stroke from 2 to 98 (scale 48) and a fill from 4 to 96 (scale 46).
  VEX_TRY(appendUnitShape(ellipse, fixedShiftRight(sw, 1), fixedShiftRight(sh, 1), sb.x0, sb.y0, stroke));
  if (!fill) return Status::ok;
  return appendUnitShape(ellipse, fixedShiftRight(fixedWrapSub(sw, width), 1),
                         fixedShiftRight(fixedWrapSub(sh, width), 1), fixedWrapAdd(sb.x0, h), fixedWrapAdd(sb.y0, h),
                         fillPath);
}

}  // namespace vex
