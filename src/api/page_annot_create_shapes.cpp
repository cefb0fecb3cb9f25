/*
 * Puts edit boxes, shapes and lines on a page: each call refuses null handles and numbers past the
 * annotation limit, then takes the document mutex and returns the creator's answer.
 * polyPathAccepted and matrixWidthScale are lock-free helpers that the operations here do not
 * call, so a caller that needs a path checked or a width scaled does that first.
 */
#include "api/page_annot_create_shapes.h"

#include <cmath>

#include "api/annot_numbers.h"
#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "editing/annot_create_freetext.h"
#include "editing/annot_create_lines.h"
#include "editing/annot_create_shapes.h"

namespace vex {

bool apiAddAnnotEditbox(DocHandle* doc, PdfPage* page, const FixedRect& rect, uint32_t textColor, Fixed26 lineWidth,
                        uint32_t fillColor, Fixed26 textSize, uint32_t styleColor) {
  if (doc == nullptr || page == nullptr || !apiAnnotRectOk(rect) || !apiAnnotFixedOk(lineWidth) ||
      !apiAnnotFixedOk(textSize))
    return false;
  MutexHold hold(&doc->mutex);
  // The creator takes the style colour before the text size, the reverse of this function's order,
  // so the last two arguments change places.
  return addAnnotEditbox(page, rect, textColor, lineWidth, fillColor, styleColor, textSize);
}

bool apiAddAnnotEllipse(DocHandle* doc, PdfPage* page, const FixedRect& rect, Fixed26 width, uint32_t color,
                        uint32_t fillColor) {
  if (doc == nullptr || page == nullptr || !apiAnnotRectOk(rect) || !apiAnnotFixedOk(width)) return false;
  MutexHold hold(&doc->mutex);
  return addAnnotEllipse(page, rect, width, color, fillColor);
}

bool apiAddAnnotRect(DocHandle* doc, PdfPage* page, const FixedRect& rect, Fixed26 width, uint32_t color,
                     uint32_t fillColor) {
  if (doc == nullptr || page == nullptr || !apiAnnotRectOk(rect) || !apiAnnotFixedOk(width)) return false;
  MutexHold hold(&doc->mutex);
  return addAnnotRect(page, rect, width, color, fillColor);
}

bool apiAddAnnotGlyph(DocHandle* doc, PdfPage* page, const PathData& path, uint32_t color, bool winding) {
  if (doc == nullptr || page == nullptr || !apiAnnotPathOk(path)) return false;
  MutexHold hold(&doc->mutex);
  return addAnnotGlyph(page, path, color, winding);
}

bool apiAddAnnotLine(DocHandle* doc, PdfPage* page, const FixedPoint& pt1, const FixedPoint& pt2, int32_t style1,
                     int32_t style2, Fixed26 width, uint32_t color, uint32_t interiorColor) {
  if (doc == nullptr || page == nullptr || !apiAnnotPointOk(pt1) || !apiAnnotPointOk(pt2) || !apiAnnotFixedOk(width))
    return false;
  MutexHold hold(&doc->mutex);
  return addAnnotLine(page, pt1, pt2, style1, style2, width, color, interiorColor);
}

bool apiAddAnnotPolygon(DocHandle* doc, PdfPage* page, const PathData& path, uint32_t color, uint32_t fillColor,
                        Fixed26 width) {
  if (doc == nullptr || page == nullptr || !apiAnnotPathOk(path) || !apiAnnotFixedOk(width)) return false;
  MutexHold hold(&doc->mutex);
  return addAnnotPolygon(page, path, color, fillColor, width);
}

bool apiAddAnnotPolyline(DocHandle* doc, PdfPage* page, const PathData& path, int32_t style1, int32_t style2,
                         uint32_t color, uint32_t fillColor, Fixed26 width) {
  if (doc == nullptr || page == nullptr || !apiAnnotPathOk(path) || !apiAnnotFixedOk(width)) return false;
  MutexHold hold(&doc->mutex);
  return addAnnotPolyline(page, path, style1, style2, color, fillColor, width);
}

bool polyPathAccepted(const PathData& path, bool polygon) {
  if (path.nodes == nullptr || path.count < 2) return false;
  // For move, line, line, close, a polygon has nodes 1 and 2 tested and passes, while a polyline
  // has node 3 tested too and is refused for the close. Node 0 is never tested, and a polygon of
  // two nodes has none tested.
  const int32_t checked = polygon ? path.count - 1 : path.count;
  for (int32_t i = 1; i < checked; ++i) {
    const int32_t type = path.nodes[i].type;
    if (type != PATH_LINE && type != PATH_QUAD && type != PATH_CUBIC) return false;
  }
  return true;
}

Fixed26 matrixWidthScale(const Matrix& m) {
  // A matrix with a or b at zero takes the other value directly, which avoids rounding through
  // float; otherwise a = 3 and b = 4 give 5. Only a and b count, so a different scale along the
  // other axis has no effect on the result.
  if (m.a == 0) return m.b < 0 ? fixedWrapNeg(m.b) : m.b;
  if (m.b == 0) return m.a < 0 ? fixedWrapNeg(m.a) : m.a;
  return fixedFromFloat(std::hypot(fixedToFloat(m.a), fixedToFloat(m.b)));
}

}  // namespace vex
