/*
 * Carries rectangles through the page matrix or its inverse, which is computed anew at each call,
 * so a changed page matrix takes effect at once.
 */
#include "editing/annot_geometry_edit_space.h"

#include "document/pages/pdf_page.h"

namespace vex {

Matrix pageToUserMatrix(const PdfPage* page) {
  Matrix m = page->pageMatrix;
  invertMatrix(m);
  return m;
}

FixedRect pageRectToUser(const PdfPage* page, const FixedRect& rect) {
  FixedRect r = rect;
  transformRect(pageToUserMatrix(page), r);
  return r;
}

FixedRect userRectToPage(const PdfPage* page, const FixedRect& rect) {
  FixedRect r = rect;
  transformRect(page->pageMatrix, r);
  return r;
}

FixedRect mapUpright(const Matrix& m, const FixedRect& rect) {
  const Fixed26 w = fixedWrapSub(rect.x1, rect.x0);
  const Fixed26 h = fixedWrapSub(rect.y1, rect.y0);
  Fixed26 x = rect.x0, y = rect.y1;
  transformPoint(m, x, y);
  // If m takes the upper-left corner of a 20 by 10 rectangle to (100, 200), the result is (100,
  // 190, 120, 200).
  return {x, fixedWrapSub(y, h), fixedWrapAdd(x, w), y};
}

FixedRect uprightRectToUser(const PdfPage* page, const FixedRect& rect) {
  if (page->rotate % 360 == 0) return pageRectToUser(page, rect);
  return mapUpright(pageToUserMatrix(page), rect);
}

}  // namespace vex
