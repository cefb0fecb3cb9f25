/*
 * Translates annotation geometry between user space, where annotations store it, and page
 * coordinates: reading goes through page->pageMatrix, writing through pageToUserMatrix. Rectangles
 * share mapAnnotRect, path getters copyMapped and vertex setters setVerticesFrom, and an
 * annotation's type is tested before it is cast to its class. The path setters map a copy, so the
 * caller's path stays as it was. The page pointer is used unchecked and must be valid.
 */
#include "editing/annot_geometry_edit.h"

#include "annots/annot_freetext.h"
#include "annots/annot_ink.h"
#include "annots/annot_line.h"
#include "annots/annot_markup.h"
#include "annots/annot_poly.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit_space.h"

namespace vex {

namespace {

// The range test needs the markup type constants to stay consecutive, and a match is what permits
// the cast to AnnotTextMarkup.
bool isMarkup(const PdfAnnot* a) { return a->type >= ANNOT_HIGHLIGHT && a->type <= ANNOT_STRIKEOUT; }

// A rectangle of the annotation from user space to page coordinates, or
// back with toUser.
FixedRect mapAnnotRect(const PdfPage* page, const PdfAnnot* annot, const FixedRect& r, bool toUser) {
  // Mapping both corners would swap width and height on a page turned by 90 degrees, so a NoRotate
  // annotation takes the upright mapping in both directions.
  if ((annot->flags & ANNOT_FLAG_NO_ROTATE) != 0)
    return mapUpright(toUser ? pageToUserMatrix(page) : page->pageMatrix, r);
  return toUser ? pageRectToUser(page, r) : userRectToPage(page, r);
}

bool copyMapped(const PathData& from, const Matrix& m, PathData* out) {
  PathData copy;
  pathInit(copy);
  copyPath(from, copy);
  transformPath(copy, m);
  // out must hold an initialised path, because its old nodes are released here. copy is not reset
  // afterwards, since out then owns its block.
  pathReset(*out);
  *out = copy;  // the node block passes to out
  return true;
}

// A Locked annotation keeps its points as it keeps its Rect; a direct one
// has no dictionary to write them to.
bool setVerticesFrom(const PdfPage* page, PdfAnnot* annot, int32_t type, const PathData& path) {
  if (annot == nullptr || annot->type != type || !annot->rectChangeAllowed()) return false;
  PathData user;
  pathInit(user);
  copyPath(path, user);
  transformPath(user, pageToUserMatrix(page));
  static_cast<AnnotPolygon*>(annot)->setVertices(user);
  // The mapped nodes are released right after the call, so setVertices has to take what it needs
  // from them before it returns.
  pathReset(user);
  return true;
}

}  // namespace

void getAnnotRect(const PdfPage* page, const PdfAnnot* annot, FixedRect* out) {
  // Through the class, as setAnnotRect sets it: a Square or Circle reads
  // back the shape box it was given, not its Rect grown by the margins.
  FixedRect r;
  // annot must not be null here or in getEditTextRect; setAnnotRect does test for it.
  annot->getRect(&r);
  *out = mapAnnotRect(page, annot, r, false);
}

void getEditTextRect(const PdfPage* page, const PdfAnnot* annot, FixedRect* out) {
  FixedRect r = annot->rect;
  if (annot->type == ANNOT_FREE_TEXT) {
    // The box the text is set in: Rect less the RD margins.
    FixedRect inner;
    static_cast<const AnnotFreeText*>(annot)->getTextRect(&inner);
    // Margins that cross would give an inverted box, say x0 60 and x1 40, and then the whole Rect
    // is used. A box of zero width or height is still accepted.
    if (inner.x0 <= inner.x1 && inner.y0 <= inner.y1) r = inner;
  }
  *out = mapAnnotRect(page, annot, r, false);
}

bool setAnnotRect(const PdfPage* page, PdfAnnot* annot, const FixedRect& rect) {
  if (annot == nullptr) return false;
  return annot->setRect(mapAnnotRect(page, annot, rect, true));
}

int32_t getMarkupRectCount(const PdfAnnot* annot) {
  if (annot == nullptr || !isMarkup(annot)) return 0;
  return static_cast<const AnnotTextMarkup*>(annot)->quadCount();
}

int32_t getMarkupRects(const PdfPage* page, const PdfAnnot* annot, FixedRect* rects, int32_t max) {
  // A null annotation or another type counts as 0 here, so both are turned away before the cast
  // below.
  const int32_t count = getMarkupRectCount(annot);
  if (max < 1 || rects == nullptr || count == 0) return 0;
  const int32_t n = count < max ? count : max;
  const auto* markup = static_cast<const AnnotTextMarkup*>(annot);
  for (int32_t q = 0; q < n; ++q) {
    FixedRect box;
    rectSetEmpty(box);
    // Each corner is mapped on its own and the box grown around all four, so a slanted
    // quadrilateral yields its upright bounding box: corners at x 10, 12, 40 and 42 give 10 to 42.
    for (int32_t k = 0; k < 4; ++k) {
      FixedPoint p = markup->quadPoint(q, k);
      mapPoint(page->pageMatrix, p);
      rectInclude(box, p.x, p.y);
    }
    rects[q] = box;
  }
  return n;
}

bool getPolygonPath(const PdfPage* page, const PdfAnnot* annot, PathData* out) {
  if (annot == nullptr || annot->type != ANNOT_POLYGON) return false;
  return copyMapped(static_cast<const AnnotPolygon*>(annot)->vertices, page->pageMatrix, out);
}

bool getPolylinePath(const PdfPage* page, const PdfAnnot* annot, PathData* out) {
  if (annot == nullptr || annot->type != ANNOT_POLYLINE) return false;
  // PolyLine uses the AnnotPolygon class too, so this differs from getPolygonPath only in the type
  // it accepts.
  return copyMapped(static_cast<const AnnotPolygon*>(annot)->vertices, page->pageMatrix, out);
}

bool getInkPath(const PdfPage* page, const PdfAnnot* annot, PathData* out) {
  if (annot == nullptr || annot->type != ANNOT_INK) return false;
  return copyMapped(static_cast<const AnnotInk*>(annot)->points, page->pageMatrix, out);
}

bool setPolygonPath(const PdfPage* page, PdfAnnot* annot, const PathData& path) {
  return setVerticesFrom(page, annot, ANNOT_POLYGON, path);
}

bool setPolylinePath(const PdfPage* page, PdfAnnot* annot, const PathData& path) {
  return setVerticesFrom(page, annot, ANNOT_POLYLINE, path);
}

bool setInkPath(const PdfPage* page, PdfAnnot* annot, const PathData& path) {
  // The lock has to be tested up front because the result of setRect is discarded below; otherwise
  // a locked annotation could still receive new strokes.
  if (annot == nullptr || annot->type != ANNOT_INK || !annot->rectChangeAllowed()) return false;
  auto* ink = static_cast<AnnotInk*>(annot);
  PathData user;
  pathInit(user);
  copyPath(path, user);
  transformPath(user, pageToUserMatrix(page));
  // A stroke reaches half the border width beyond its points: with width 2, points from x 10 to 50
  // give a Rect from 9 to 51.
  const Fixed26 half = ink->border.width / 2;
  const FixedRect box = {fixedWrapSub(user.bbox.x0, half), fixedWrapSub(user.bbox.y0, half),
                         fixedWrapAdd(user.bbox.x1, half), fixedWrapAdd(user.bbox.y1, half)};
  // Only Rect: the class's own setRect would rescale the old strokes.
  (void)ink->PdfAnnot::setRect(box);
  ink->setInkPath(user);
  pathReset(user);
  return true;
}

bool getLinePoint(const PdfPage* page, const PdfAnnot* annot, int32_t which, FixedPoint* out) {
  if (annot == nullptr || annot->type != ANNOT_LINE) return false;
  const auto* line = static_cast<const AnnotLine*>(annot);
  // Any value other than 0 selects the end point.
  FixedPoint p = which == 0 ? line->start : line->end;
  mapPoint(page->pageMatrix, p);
  *out = p;
  return true;
}

}  // namespace vex
