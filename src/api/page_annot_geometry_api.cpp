/*
 * Reads and replaces the geometry of existing annotations, together with the ending styles of
 * lines and polylines. The path calls share getPath and setPath, which compare the annotation's
 * type with the expected one and then run the function passed in. The setters hold the document
 * mutex, but the getters take none, so a caller reading while another thread may edit has to
 * arrange the locking.
 */
#include "api/page_annot_geometry_api.h"

#include <new>

#include "annots/annot_line.h"
#include "annots/annot_poly.h"
#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "document/file/mutex_hold.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_geometry_edit.h"

namespace vex {

namespace {

using PathGetter = bool (*)(const PdfPage*, const PdfAnnot*, PathData*);
using PathSetter = bool (*)(const PdfPage*, PdfAnnot*, const PathData&);

PathData* getPath(PdfPage* page, PdfAnnot* annot, int32_t type, PathGetter get) {
  if (page == nullptr || annot == nullptr || annot->type != type) return nullptr;
  // The caller owns the returned path and has to reset and delete it, as the failure branch below
  // does. Running out of memory gives null, not an exception.
  PathData* out = new (std::nothrow) PathData;
  if (out == nullptr) return nullptr;
  pathInit(*out);
  if (!get(page, annot, out)) {
    // The getter may have added nodes before it failed, so the path is reset before the object is
    // deleted.
    pathReset(*out);
    delete out;
    return nullptr;
  }
  return out;
}

int32_t setPath(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const PathData* path, int32_t type,
                PathSetter set) {
  if (doc == nullptr || page == nullptr || annot == nullptr || path == nullptr || annot->type != type) return 0;
  MutexHold hold(&doc->mutex);
  return set(page, annot, *path) ? 1 : 0;
}

// The range test relies on the style constants being consecutive from LINE_END_NONE to
// LINE_END_SLASH.
bool isStyle(int32_t v) { return v >= LINE_END_NONE && v <= LINE_END_SLASH; }

}  // namespace

PathData* apiGetAnnotInkPath(DocHandle*, PdfPage* page, PdfAnnot* annot) {
  return getPath(page, annot, ANNOT_INK, getInkPath);
}
PathData* apiGetAnnotPolygonPath(DocHandle*, PdfPage* page, PdfAnnot* annot) {
  return getPath(page, annot, ANNOT_POLYGON, getPolygonPath);
}
PathData* apiGetAnnotPolylinePath(DocHandle*, PdfPage* page, PdfAnnot* annot) {
  return getPath(page, annot, ANNOT_POLYLINE, getPolylinePath);
}

int32_t apiSetAnnotInkPath(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const PathData* path) {
  return setPath(doc, page, annot, path, ANNOT_INK, setInkPath);
}
int32_t apiSetAnnotPolygonPath(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const PathData* path) {
  return setPath(doc, page, annot, path, ANNOT_POLYGON, setPolygonPath);
}
int32_t apiSetAnnotPolylinePath(DocHandle* doc, PdfPage* page, PdfAnnot* annot, const PathData* path) {
  return setPath(doc, page, annot, path, ANNOT_POLYLINE, setPolylinePath);
}

int32_t apiGetAnnotLinePoint(DocHandle*, PdfPage* page, PdfAnnot* annot, int32_t idx, FixedPoint* out) {
  if (page == nullptr || annot == nullptr || out == nullptr || annot->type != ANNOT_LINE) return 0;
  // Index 0 asks for the first point; any other number, negative ones included, asks for the
  // second.
  return getLinePoint(page, annot, idx == 0 ? 0 : 1, out) ? 1 : 0;
}

int32_t annotLineStyle(const PdfAnnot* annot) {
  if (annot == nullptr) return 0;
  if (annot->type == ANNOT_LINE) {
    const auto* line = static_cast<const AnnotLine*>(annot);
    // The end style fills the upper 16 bits and the start style the lower: start 1 and end 4 give
    // 0x00040001. The mask keeps a start value wider than 16 bits from spilling into the end half.
    return static_cast<int32_t>((static_cast<uint32_t>(line->endStyle) << 16) |
                                (static_cast<uint32_t>(line->startStyle) & 0xFFFF));
  }
  if (annot->type == ANNOT_POLYLINE) {
    const auto* poly = static_cast<const AnnotPolyLine*>(annot);
    return static_cast<int32_t>((static_cast<uint32_t>(poly->endStyle()) << 16) |
                                (static_cast<uint32_t>(poly->startStyle()) & 0xFFFF));
  }
  return 0;
}

bool apiSetAnnotLineStyle(DocHandle* doc, PdfAnnot* annot, int32_t style) {
  if (doc == nullptr || annot == nullptr || (annot->type != ANNOT_LINE && annot->type != ANNOT_POLYLINE))
    return false;
  // The halves as unsigned 16-bit numbers: a word with bit 31 set gives a
  // large end number, which is no style, never a negative table index.
  const auto word = static_cast<uint32_t>(style);
  const auto start = static_cast<int32_t>(word & 0xFFFF);
  const auto end = static_cast<int32_t>(word >> 16);
  MutexHold hold(&doc->mutex);
  if (annot->type == ANNOT_LINE) {
    auto* line = static_cast<AnnotLine*>(annot);
    // The halves are judged separately, so an end half of 0xFFFF is skipped while a valid start
    // half is still stored.
    if (isStyle(start)) line->setStartStyle(start);
    if (isStyle(end)) line->setEndStyle(end);
  } else {
    auto* poly = static_cast<AnnotPolyLine*>(annot);
    if (isStyle(start)) poly->setStartStyle(start);
    if (isStyle(end)) poly->setEndStyle(end);
  }
  // True says that the annotation was of a fitting kind, not that a style changed: it is returned
  // even when neither half was a style.
  return true;
}

int32_t apiGetAnnotMarkupRectCount(DocHandle*, PdfPage*, PdfAnnot* annot) {
  return annot != nullptr ? getMarkupRectCount(annot) : 0;
}

int32_t apiGetAnnotMarkupRects(DocHandle*, PdfPage* page, PdfAnnot* annot, FixedRect* rects, int32_t max) {
  if (page == nullptr || annot == nullptr || rects == nullptr) return 0;
  // The caller provides room for max rectangles, and apiGetAnnotMarkupRectCount can tell
  // beforehand how many there are.
  return getMarkupRects(page, annot, rects, max);
}

}  // namespace vex
