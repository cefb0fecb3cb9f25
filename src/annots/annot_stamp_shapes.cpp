// The outlines of the built-in stamps: a rounded frame, a tag pointed on the
// left, and a cross and a check drawn from design points and fitted into
// the lower-left of the stamp box.
#include "annots/annot_stamp.h"

namespace vex {

namespace {

// k = r x 0.448216: how far a rounded corner's control points lie from it.
constexpr Fixed26 kCornerFactor = 30079268;
// a = h x 0.866: the length of the tag's point.
constexpr Fixed26 kTagFactor = 58116276;

struct DesignPoint {
  double x;
  double y;
};

// Every design value is a whole number of 2^-26 units: the product is exact.
Fixed26 designValue(double v) { return static_cast<Fixed26>(v * static_cast<double>(FIXED26_ONE)); }

constexpr DesignPoint kRejectPoints[] = {
    {306.419921875, 424.8564453125}, {303.6083984375, 427.60791015625}, {298.0, 422.0},
    {292.4345703125, 427.56591796875}, {289.73828125, 424.86865234375}, {295.3037109375, 419.3037109375},
    {289.736328125, 413.736328125}, {292.5478515625, 410.9853515625}, {298.1162109375, 416.5517578125},
    {303.7177734375, 410.9501953125}, {306.4140625, 413.6455078125}, {300.8115234375, 419.2470703125},
};

constexpr DesignPoint kAcceptPoints[] = {
    {305.111328125, 428.0068359375}, {298.6943359375, 423.2451171875}, {295.056640625, 416.5146484375},
    {294.767578125, 416.1806640625}, {294.556640625, 416.7158203125}, {293.4765625, 419.744140625},
    {293.41015625, 420.83740234375}, {291.48828125, 419.8798828125}, {288.5234375, 419.6865234375},
    {288.5234375, 419.6865234375},   {291.798828125, 415.6064453125}, {294.6767578125, 410.5537109375},
    {294.8330078125, 410.5732421875}, {296.630859375, 417.8291015625}, {308.8125, 424.6142578125},
    {306.2412109375, 426.29638671875}, {305.060546875, 427.98193359375},
};

Fixed26 cornerRadius(Fixed26 w, Fixed26 h) { return (w < h ? w : h) / 6; }

void curveTo(PathData& path, Fixed26 x1, Fixed26 y1, Fixed26 x2, Fixed26 y2, Fixed26 x3, Fixed26 y3) {
  pathCurveTo(path, x1, y1, x2, y2, x3, y3);
}

void buildFrame(PathData& path, const FixedRect& b) {
  const Fixed26 r = cornerRadius(b.x1 - b.x0, b.y1 - b.y0), k = fixedMul(r, kCornerFactor);
  pathMoveTo(path, b.x0 + r, b.y0);
  pathLineTo(path, b.x1 - r, b.y0);
  curveTo(path, b.x1 - k, b.y0, b.x1, b.y0 + k, b.x1, b.y0 + r);
  pathLineTo(path, b.x1, b.y1 - r);
  curveTo(path, b.x1, b.y1 - k, b.x1 - k, b.y1, b.x1 - r, b.y1);
  pathLineTo(path, b.x0 + r, b.y1);
  curveTo(path, b.x0 + k, b.y1, b.x0, b.y1 - k, b.x0, b.y1 - r);
  pathLineTo(path, b.x0, b.y0 + r);
  curveTo(path, b.x0, b.y0 + k, b.x0 + k, b.y0, b.x0 + r, b.y0);
  pathClose(path);
}

void buildSignHere(PathData& path, const FixedRect& b) {
  const Fixed26 h = b.y1 - b.y0;
  const Fixed26 r = cornerRadius(b.x1 - b.x0, h), k = fixedMul(r, kCornerFactor), a = fixedMul(h, kTagFactor);
  pathMoveTo(path, b.x0 + a, b.y1);
  pathLineTo(path, b.x0, (b.y0 + b.y1) >> 1);
  pathLineTo(path, b.x0 + a, b.y0);
  pathLineTo(path, b.x1 - r, b.y0);
  curveTo(path, b.x1 - k, b.y0, b.x1, b.y0 + k, b.x1, b.y0 + r);
  pathLineTo(path, b.x1, b.y1 - r);
  curveTo(path, b.x1, b.y1 - k, b.x1 - k, b.y1, b.x1 - r, b.y1);
  pathClose(path);
}

void translate(PathData& path, Fixed26 dx, Fixed26 dy) {
  if (dx == 0 && dy == 0) return;
  transformPath(path, {FIXED26_ONE, 0, 0, FIXED26_ONE, dx, dy});
}

// The design drawing moved to (2, 2), scaled so that its width and a margin
// of 2 on each side fill the smaller side of the box, and moved onto the
// box's lower-left corner.
void fitIntoBox(PathData& path, const FixedRect& b) {
  translate(path, 2 * FIXED26_ONE - path.bbox.x0, 2 * FIXED26_ONE - path.bbox.y0);
  const Fixed26 w = b.x1 - b.x0, h = b.y1 - b.y0;
  const Fixed26 s = fixedDiv(w < h ? w : h, path.bbox.x1 - path.bbox.x0 + 4 * FIXED26_ONE);
  scalePath(path, s, s);
  translate(path, b.x0, b.y0);
}

void buildReject(PathData& path, const FixedRect& b) {
  const DesignPoint* p = kRejectPoints;
  pathMoveTo(path, designValue(p[0].x), designValue(p[0].y));
  for (int i = 1; i < 12; ++i) pathLineTo(path, designValue(p[i].x), designValue(p[i].y));
  pathLineTo(path, designValue(p[0].x), designValue(p[0].y));
  pathClose(path);
  fitIntoBox(path, b);
}

void curveThrough(PathData& path, const DesignPoint* p, int first, int second, int end) {
  curveTo(path, designValue(p[first].x), designValue(p[first].y), designValue(p[second].x), designValue(p[second].y),
          designValue(p[end].x), designValue(p[end].y));
}

void buildAccept(PathData& path, const FixedRect& b) {
  const DesignPoint* p = kAcceptPoints;
  pathMoveTo(path, designValue(p[0].x), designValue(p[0].y));
  curveThrough(path, p, 1, 2, 3);
  curveThrough(path, p, 4, 5, 6);
  curveThrough(path, p, 7, 8, 9);
  pathCurveToV(path, designValue(p[10].x), designValue(p[10].y), designValue(p[11].x), designValue(p[11].y));
  curveThrough(path, p, 12, 13, 14);
  curveThrough(path, p, 15, 16, 0);
  pathClose(path);
  fitIntoBox(path, b);
}

}  // namespace

void buildStampShape(PathData& path, int32_t shape, const FixedRect& box) {
  switch (shape) {
    case STAMP_SHAPE_SIGN_HERE: buildSignHere(path, box); break;
    case STAMP_SHAPE_REJECT: buildReject(path, box); break;
    case STAMP_SHAPE_ACCEPT: buildAccept(path, box); break;
    default: buildFrame(path, box); break;
  }
}

}  // namespace vex
