/*
 * Converts interior colours between array entries and packed words, and does the rectangle and
 * path arithmetic for moving or resizing a shape. On a resize, rectChangeFor gives the factors and
 * the point map, and scaledWidth takes its result to fit the stroke. The functions hold no state
 * and work only on what they are passed.
 */
#include "annots/annot_geometry.h"

#include "annots/annot_values.h"
#include "base/pdf_object.h"

namespace vex {

uint32_t readInteriorColor(PdfDocument* doc, const PdfObject* ic, uint32_t annotColor, uint32_t current) {
  if (ic == nullptr || ic->kind != KIND_ARRAY || ic->array == nullptr) return current;
  const int32_t n = ic->array->count;
  if (n != 1 && n != 3 && n != 4) return 0;
  // The component count decides the alpha: with annotColor 0x80000000, an RGB red gives
  // 0x80FF0000, while four components keep 255.
  uint32_t word = 0;
  readColorArray(doc, ic->array, &word);  // alpha 255
  if (n != 4) word = (word & 0x00FFFFFFu) | (annotColor & 0xFF000000u);
  return word;
}

bool writeInteriorColor(PdfDict* dict, uint32_t fill) {
  if ((fill >> 24) == 0) {
    dictRemove(dict, "IC");
    return true;
  }
  PdfArray rgb;
  for (int shift = 16; shift >= 0; shift -= 8) {
    // Byte 255 gives exactly 2^26, and 0x80 gives 33686018. A failed append returns before the
    // dictionary is changed.
    const Fixed26 v = (static_cast<Fixed26>((fill >> shift) & 0xFF) << 26) / 255;
    if (!arrayAppendReal(&rgb, v)) return false;
  }
  return dictSetArray(dict, "IC", &rgb);
}

bool boxLeavesRect(const FixedRect& box, const FixedRect& rect) {
  // The Rect is grown by 1.0 on each side and its limits count as inside: for x from 10 to 20, a
  // box edge at 9 passes and one at 8.9 does not.
  const Fixed26 x0 = fixedWrapSub(rect.x0, FIXED26_ONE), x1 = fixedWrapAdd(rect.x1, FIXED26_ONE);
  const Fixed26 y0 = fixedWrapSub(rect.y0, FIXED26_ONE), y1 = fixedWrapAdd(rect.y1, FIXED26_ONE);
  auto outside = [](Fixed26 v, Fixed26 lo, Fixed26 hi) { return v < lo || v > hi; };
  return outside(box.x0, x0, x1) || outside(box.x1, x0, x1) || outside(box.y0, y0, y1) || outside(box.y1, y0, y1);
}

FixedRect widenBox(const FixedRect& box, Fixed26 d) {
  return {fixedWrapSub(box.x0, d), fixedWrapSub(box.y0, d), fixedWrapAdd(box.x1, d), fixedWrapAdd(box.y1, d)};
}

bool rectChangeFor(const FixedRect& oldRect, const FixedRect& newRect, const FixedPoint& origin, RectChange* out) {
  const Fixed26 ow = fixedWrapSub(oldRect.x1, oldRect.x0), oh = fixedWrapSub(oldRect.y1, oldRect.y0);
  // This has to come before the divisions, which use both sizes as divisors.
  if (ow <= 0 || oh <= 0) return false;
  const Fixed26 sx = fixedDiv(fixedWrapSub(newRect.x1, newRect.x0), ow);
  const Fixed26 sy = fixedDiv(fixedWrapSub(newRect.y1, newRect.y0), oh);
  if (sx <= 0 || sy <= 0) return false;
  // The order matters: move origin to zero, scale, then move back with the shift of the Rect's
  // corner. With origin (2, 0), sx 2, sy 1 and a corner shift of (5, 0), point (3, 1) goes to (1,
  // 1), (2, 1) and then (9, 1).
  Matrix m = {FIXED26_ONE, 0, 0, FIXED26_ONE, fixedWrapNeg(origin.x), fixedWrapNeg(origin.y)};
  concatMatrix(m, {sx, 0, 0, sy, 0, 0});
  concatMatrix(m, {FIXED26_ONE, 0, 0, FIXED26_ONE, fixedWrapAdd(origin.x, fixedWrapSub(newRect.x0, oldRect.x0)),
                   fixedWrapAdd(origin.y, fixedWrapSub(newRect.y0, oldRect.y0))});
  out->sx = sx;
  out->sy = sy;
  out->map = m;
  return true;
}

Fixed26 scaledWidth(Fixed26 width, const RectChange& change) {
  // Factors 2 and 0.5 turn a width of 3 into 1.5.
  return fixedMul(width, change.sy < change.sx ? change.sy : change.sx);
}

void shiftPath(PathData& path, Fixed26 dx, Fixed26 dy) {
  if (path.count <= 0 || path.nodes == nullptr) return;
  for (int32_t i = 0; i < path.count; ++i) {
    PathNode& n = path.nodes[i];
    // A close node stands for the start of its subpath, which is moved with its own move node.
    if (n.type == PATH_CLOSE) continue;
    n.x = fixedWrapAdd(n.x, dx);
    n.y = fixedWrapAdd(n.y, dy);
  }
  path.bbox = {fixedWrapAdd(path.bbox.x0, dx), fixedWrapAdd(path.bbox.y0, dy), fixedWrapAdd(path.bbox.x1, dx),
               fixedWrapAdd(path.bbox.y1, dy)};
}

FixedPoint nodePoint(const PathData& path, int32_t index) {
  if (index < 0 || index >= path.count || path.nodes == nullptr) return {0, 0};
  if (path.nodes[index].type != PATH_CLOSE) return {path.nodes[index].x, path.nodes[index].y};
  // In move, line, line, close, index 3 walks back to node 0.
  for (int32_t i = index - 1; i >= 0; --i)
    if (path.nodes[i].type == PATH_MOVE) return {path.nodes[i].x, path.nodes[i].y};
  return {0, 0};
}

}  // namespace vex
