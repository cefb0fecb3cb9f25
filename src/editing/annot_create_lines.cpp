#include "editing/annot_create_lines.h"

#include "annots/annot_geometry.h"
#include "annots/appearance_content.h"
#include "annots/line_endings.h"
#include "base/pdf_value.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_create_shapes.h"
#include "editing/annot_form.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

// Curves become 2^kFlattenDepth lines, as the PolyLine and Polygon classes
// flatten their vertices.
constexpr int32_t kFlattenDepth = 1;
constexpr uint32_t kAlphaEntry = 251;

uint32_t alphaOf(uint32_t color) { return color >> 24; }

// C, IC and CA, shared by the three.
bool setColors(PdfDict* d, uint32_t stroke, uint32_t fill) {
  bool ok = dictSetRgb(d, "C", stroke);
  if (ok && alphaOf(fill) != 0) ok = dictSetRgb(d, "IC", fill);
  if (ok && alphaOf(stroke) <= kAlphaEntry) ok = dictSetReal(d, "CA", colorByteReal(alphaOf(stroke)));
  return ok;
}

bool setEndings(PdfDict* d, int32_t startStyle, int32_t endStyle) {
  PdfArray le;
  return arrayAppendName(&le, lineEndingName(startStyle)) && arrayAppendName(&le, lineEndingName(endStyle)) &&
         dictSetArray(d, "LE", &le);
}

// The points of a flattened path: every move and line node's point, and
// for a close node the start of its subpath again.
bool verticesOf(const PathData& flat, PdfArray* out) {
  FixedPoint start = {0, 0};
  for (int32_t i = 0; i < flat.count; ++i) {
    const PathNode& n = flat.nodes[i];
    FixedPoint p = {n.x, n.y};
    if (n.type == PATH_MOVE) start = p;
    if (n.type == PATH_CLOSE) p = start;
    if (!arrayAppendReal(out, p.x) || !arrayAppendReal(out, p.y)) return false;
  }
  return true;
}

bool addPoly(PdfPage* page, const PathData& path, const char* subtype, const int32_t* endings, uint32_t stroke,
             uint32_t fill, Fixed26 width) {
  if (path.count < 0 || polyVertexBound(path.count) < 0) return false;
  if (!readyForAnnot(page)) return false;
  const Matrix toUser = pageToUserMatrix(page);
  OwnedPath mapped, flat;
  FixedRect box = {0, 0, 0, 0};  // an empty path: a point at the page's origin
  if (path.count > 0) {
    if (path.nodes == nullptr) return false;
    int32_t kept = path.count;  // copyPath drops trailing moves
    while (kept > 0 && path.nodes[kept - 1].type == PATH_MOVE) --kept;
    copyPath(path, mapped.p);
    if (mapped.p.count != kept) return false;  // no memory
    transformPath(mapped.p, toUser);
    flattenPathCopy(mapped.p, flat.p, kFlattenDepth);
    if (kept > 0 && flat.p.count == 0) return false;
    // The given path's box grown by half the width.
    const Fixed26 h = fixedShiftRight(width, 1);
    box = {fixedWrapSub(path.bbox.x0, h), fixedWrapSub(path.bbox.y0, h), fixedWrapAdd(path.bbox.x1, h),
           fixedWrapAdd(path.bbox.y1, h)};
  }
  PdfArray vertices;
  if (!verticesOf(flat.p, &vertices)) return false;
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  PdfDict border;
  bool ok = d != nullptr && initAnnotDict(page, d, subtype, pageRectToUser(page, box), {0, 0}, ANNOT_F_PRINT) &&
            setColors(d, stroke, fill) && dictSetArray(d, "Vertices", &vertices) &&
            dictSetName(&border, "Type", "Border") && dictSetReal(&border, "W", width) &&
            dictSetName(&border, "S", "S") && dictSetDict(d, "BS", &border);
  if (ok && endings != nullptr) ok = setEndings(d, endings[0], endings[1]);
  return ok && addAnnotToPage(page, d).objNum != 0;
}

}  // namespace

int64_t polyVertexBound(int64_t count) {
  if (count < 0) return -1;
  const int64_t vertices = count << kFlattenDepth;  // count < 2^31: no overflow
  // Two reals a vertex in one array, whose count is 32-bit.
  return vertices <= INT32_MAX / 2 ? vertices : -1;
}

bool addAnnotLine(PdfPage* page, const FixedPoint& p1, const FixedPoint& p2, int32_t startStyle, int32_t endStyle,
                  Fixed26 width, uint32_t strokeColor, uint32_t fillColor) {
  if (!readyForAnnot(page)) return false;
  const Matrix toUser = pageToUserMatrix(page);
  FixedPoint q1 = p1, q2 = p2;
  mapPoint(toUser, q1);
  mapPoint(toUser, q2);
  // The endings move the ends they draw at; L keeps the points given.
  FixedPoint e1 = q1, e2 = q2;
  OwnedPath stroke, fill;
  if (!isOk(buildLineEnding(stroke.p, fill.p, e1, q2, startStyle, width)) ||
      !isOk(buildLineEnding(stroke.p, fill.p, e2, q1, endStyle, width)))
    return false;
  pathMoveTo(stroke.p, e1.x, e1.y);
  pathLineTo(stroke.p, e2.x, e2.y);
  if (stroke.p.count <= 0) return false;
  ContentText text;
  MemBlock<char> line = buildStrokeContent(stroke.p, &width, &strokeColor, "gs1", 0, 0);
  if (!line) return false;
  text.append(line.get());
  if (alphaOf(fillColor) > 3 && fill.p.count > 1) {
    MemBlock<char> inside = buildFillContent(fill.p, true, &fillColor, "gs1");
    if (!inside) return false;
    text.append(inside.get());
  }
  if (!text.ok()) return false;
  // The box: the stroke path's box grown by the whole width.
  const FixedRect& s = stroke.p.bbox;
  const FixedRect box = {fixedWrapSub(s.x0, width), fixedWrapSub(s.y0, width), fixedWrapAdd(s.x1, width),
                         fixedWrapAdd(s.y1, width)};
  // The form first (its compression can fail), then the "gs1" resources.
  const ObjectRef form = makeShapeAppearance(page, box, text.text(), text.length(), "gs1",
                                             static_cast<int32_t>(alphaOf(strokeColor)));
  if (form.objNum == 0) return false;
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  PdfArray l;
  PdfDict border;
  const bool ok = d != nullptr && initAnnotDict(page, d, "Line", box, form, ANNOT_F_PRINT) &&
                  arrayAppendReal(&l, q1.x) && arrayAppendReal(&l, q1.y) && arrayAppendReal(&l, q2.x) &&
                  arrayAppendReal(&l, q2.y) && dictSetArray(d, "L", &l) && dictSetReal(&border, "W", width) &&
                  dictSetDict(d, "BS", &border) && setColors(d, strokeColor, fillColor) &&
                  setEndings(d, startStyle, endStyle);
  return ok && addAnnotToPage(page, d).objNum != 0;
}

bool addAnnotPolyline(PdfPage* page, const PathData& path, int32_t startStyle, int32_t endStyle,
                      uint32_t strokeColor, uint32_t fillColor, Fixed26 width) {
  const int32_t endings[2] = {startStyle, endStyle};
  return addPoly(page, path, "PolyLine", endings, strokeColor, fillColor, width);
}

bool addAnnotPolygon(PdfPage* page, const PathData& path, uint32_t strokeColor, uint32_t fillColor, Fixed26 width) {
  return addPoly(page, path, "Polygon", nullptr, strokeColor, fillColor, width);
}

}  // namespace vex
