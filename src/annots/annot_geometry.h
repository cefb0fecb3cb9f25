// What the annotations with computed geometry (Line, Square, Circle, Polygon,
// PolyLine, Ink) share: the interior colour entry, the test that a drawing
// has left its Rect (and that there is no Rect at all), and the mapping that
// carries their points into a new Rect.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "base/path.h"

namespace vex {

class PdfDocument;
struct PdfDict;
struct PdfObject;

// The fill colour an IC entry gives (the entry as it stands: a reference is
// not followed). An array of 3 (RGB) or 1 (gray) components takes the
// annotation colour's alpha; 4 components are CMYK through the DeviceCMYK
// space in force, with alpha 255; any other count gives 0 (no fill). No
// array: current is kept.
uint32_t readInteriorColor(PdfDocument* doc, const PdfObject* ic, uint32_t annotColor, uint32_t current);

// IC = [r g b] (each byte x 2^26 / 255, truncated) for a colour with a
// non-zero alpha; no IC for alpha 0. False when the entry could not be
// stored.
bool writeInteriorColor(PdfDict* dict, uint32_t fill);

// True when the drawing's box (already widened by the stroke width) lies
// more than 1.0 outside the Rect on either axis; such a Rect is replaced by
// the box, a larger Rect is never shrunk.
bool boxLeavesRect(const FixedRect& box, const FixedRect& rect);

// Whether an axis of the Rect is still the empty box's (rectSetEmpty): an
// annotation loaded without a Rect, which has nowhere to draw and no
// rectangle to write.
inline bool rectIsEmptyBox(const FixedRect& r) {
  return (r.x0 == RECT_EMPTY_MIN && r.x1 == RECT_EMPTY_MAX) || (r.y0 == RECT_EMPTY_MIN && r.y1 == RECT_EMPTY_MAX);
}

// The box widened by d on every side.
FixedRect widenBox(const FixedRect& box, Fixed26 d);

// A Rect change as the shapes make it: the factors sx, sy between the new
// and the old Rect and the map of the points, which scales about the
// appearance box's lower-left corner `origin` and moves with the Rect's
// lower-left corner. False, with nothing set, when the old Rect has no
// positive width or height or a factor is not positive (a Rect of no
// height has no vertical factor to scale by).
struct RectChange {
  Fixed26 sx = FIXED26_ONE;
  Fixed26 sy = FIXED26_ONE;
  Matrix map = MATRIX_IDENTITY;
};
bool rectChangeFor(const FixedRect& oldRect, const FixedRect& newRect, const FixedPoint& origin, RectChange* out);

// The smaller factor times the width: the stroke width after a Rect change.
Fixed26 scaledWidth(Fixed26 width, const RectChange& change);

// A path that frees its block.
struct OwnedPath {
  PathData p;
  OwnedPath() { pathInit(p); }
  ~OwnedPath() { pathReset(p); }
  OwnedPath(const OwnedPath&) = delete;
  OwnedPath& operator=(const OwnedPath&) = delete;
};

// Adds (dx, dy) to every node but close nodes and to the box of a path
// that holds nodes.
void shiftPath(PathData& path, Fixed26 dx, Fixed26 dy);

// The point a node stands for: a close node the start of its subpath (the
// last move before it, (0, 0) without one), every other node its own point.
FixedPoint nodePoint(const PathData& path, int32_t index);

}  // namespace vex
