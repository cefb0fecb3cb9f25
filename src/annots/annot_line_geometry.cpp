/*
 * Works out the shapes of a line annotation and the place of its caption. The line goes into the
 * outline first, followed by its endings and leader lines, and then everything shifts together.
 * The caption functions rely on that order, as they find the line in the first two nodes.
 */
#include "annots/annot_line_geometry.h"

#include <initializer_list>

#include "annots/annot_geometry.h"

namespace vex {

Status buildLinePaths(const LineShape& shape, PathData& outline, PathData& interior) {
  pathMoveTo(outline, shape.start.x, shape.start.y);
  pathLineTo(outline, shape.end.x, shape.end.y);
  // The outline must come in empty: any other count means that a node was not added, and
  // lineMidpoint reads nodes 0 and 1 as the line.
  if (outline.count != 2) return Status::noMemory;
  FixedPoint s = shape.start, t = shape.end;
  VEX_TRY(buildLineEnding(outline, interior, s, t, shape.startStyle, shape.width));
  VEX_TRY(buildLineEnding(outline, interior, t, s, shape.endStyle, shape.width));

  const Fixed26 ll = shape.leaderLength, lle = shape.leaderExtension, llo = shape.leaderOffset;
  if (ll == 0 && llo <= 0 && lle <= 0) return Status::ok;
  // Leader lines stand across the line at the (moved) end points: from |LL|
  // beyond the line to LLE on the other side of it.
  const float across = directionAngle(s, t) + LINE_ANGLE_HALF_PI;
  const float back = across + LINE_ANGLE_PI;
  const int32_t before = outline.count;
  // The sign follows LL, so both ends of a leader line swap sides together: LLE 3 stays 3 for LL
  // 10 and becomes -3 for LL -10.
  const Fixed26 extension = ll > 0 ? lle : fixedWrapNeg(lle);
  for (const FixedPoint& p : {s, t}) {
    const FixedPoint a = pointAtAngle(p, ll, across);
    const FixedPoint b = pointAtAngle(p, extension, back);
    pathMoveTo(outline, a.x, a.y);
    pathLineTo(outline, b.x, b.y);
  }
  if (outline.count != before + 4) return Status::noMemory;
  // LLO adds to the distance in the direction of LL: 10 and 2 give 12, -10 and 2 give -12.
  const Fixed26 shift = ll > 0 ? fixedWrapAdd(ll, llo) : fixedWrapSub(ll, llo);
  const Fixed26 dx = fixedMul(shift, cosFixed(across)), dy = fixedMul(shift, sinFixed(across));
  if (dx != 0 || dy != 0) {
    shiftPath(outline, dx, dy);
    shiftPath(interior, dx, dy);
  }
  return Status::ok;
}

FixedPoint lineMidpoint(const PathData& outline) {
  if (outline.count < 2 || outline.nodes == nullptr) return {0, 0};
  const PathNode& a = outline.nodes[0];
  const PathNode& b = outline.nodes[1];
  return {fixedWrapAdd(a.x, b.x) / 2, fixedWrapAdd(a.y, b.y) / 2};
}

// Inline needs the text to fit three quarters of the drawn width, 75 of 100. A negative textHeight
// puts y1 above y0: -10 at mid.y 100 gives 95 and 105 inline, otherwise 100 and 110.
FixedRect captionBox(const FixedPoint& mid, Fixed26 textWidth, Fixed26 textHeight, const FixedRect& drawn,
                     int32_t mode) {
  FixedRect box;
  box.x0 = fixedWrapSub(mid.x, textWidth / 2);
  box.x1 = fixedWrapAdd(box.x0, textWidth);
  const Fixed26 room = fixedWrapMulRaw(fixedWrapSub(drawn.x1, drawn.x0), 3) / 4;
  if (mode == LINE_CAPTION_INLINE && room >= textWidth) {
    box.y0 = fixedWrapAdd(mid.y, textHeight / 2);
    box.y1 = fixedWrapSub(box.y0, textHeight);
  } else {
    box.y0 = mid.y;
    box.y1 = fixedWrapSub(mid.y, textHeight);
  }
  return box;
}

// The ascent is in thousandths of the font size: 750 at size 8 puts the baseline 6 below y1.
Fixed26 captionBaseline(const FixedRect& box, Fixed26 ascent) {
  return fixedWrapAdd(box.y1, fixedMul(ascent, 8 * FIXED26_ONE) / -1000);
}

}  // namespace vex
