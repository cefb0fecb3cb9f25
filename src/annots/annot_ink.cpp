#include "annots/annot_ink.h"

#include "annots/annot_edit.h"
#include "annots/annot_geometry.h"
#include "annots/annot_ink_geometry.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/pages/form_xobject.h"

namespace vex {

void AnnotInk::clearOwn() {
  (void)border.setDefaults();
  pathReset(strokes);
  pathReset(points);
}

void AnnotInk::clear() {
  clearOwn();
  PdfAnnot::clear();
}

void AnnotInk::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  pathReset(points);
  pathReset(strokes);
  if (readInkPoints(doc, dictFind(dict, "InkList"), points) == Status::ok) (void)smoothInkPoints(points, strokes);
  readDrawnBorder(doc, dict, &border);
  if (appearance != nullptr) return;
  // Without a Rect the strokes give one; without strokes the Rect stays.
  if ((rect.x0 >= rect.x1 || rect.y0 >= rect.y1) && strokes.count > 0)
    (void)setRectOfDrawing(widenBox(strokes.bbox, fixedShiftRight(border.width, 1)));
  if (createEmptyAppearance()) {
    const uint32_t c = colorWord;
    setColor(&c);
  }
}

void AnnotInk::setColor(const uint32_t* color) {
  if (color == nullptr || appearance == nullptr) return;
  char gs[8];
  if (strokes.count > 0 && makeDrawnState(*color >> 24, border, gs))
    (void)storeDrawnContent(rect, strokes, border, *color, gs, 1, nullptr, 0, 0);
  PdfAnnot::setColor(color);
}

bool AnnotInk::setRect(const FixedRect& r) {
  if (appearance == nullptr) return false;
  appearance->load();
  RectChange change;
  if (!rectChangeFor(rect, r, {appearance->bbox.x0, appearance->bbox.y0}, &change)) return false;
  // Everything is computed before anything changes: a refusal changes nothing.
  const Fixed26 width = scaledWidth(border.width, change);
  if (width <= 0) return false;
  OwnedPath mapped;
  if (copyInkPoints(points, mapped.p) != Status::ok) return false;
  transformPath(mapped.p, change.map);
  (void)PdfAnnot::setRect(r);
  border.width = width;
  if (!writeBorder(border)) return false;
  setInkPoints(mapped.p);
  return true;
}

void AnnotInk::setInkPoints(const PathData& newPoints) {
  if (copyInkPoints(newPoints, points) != Status::ok || smoothInkPoints(points, strokes) != Status::ok) {
    pathReset(points);
    pathReset(strokes);
  }
  const uint32_t c = colorWord;
  setColor(&c);
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return;
  PdfArray list;
  edit.check(inkListArray(points, &list) && dictSetArray(edit.dict(), "InkList", &list));
  (void)edit.commit();
}

void AnnotInk::setInkPath(const PathData& path) {
  OwnedPath derived;
  if (inkPointsFromPath(path, derived.p) != Status::ok) return;
  setInkPoints(derived.p);
}

void AnnotInk::setStrokeWidth(Fixed26 width) {
  if (width <= 0 || width == border.width) return;
  // Every edge moves out by half the change; the strokes stay.
  const FixedRect grown = rectForWidthChange(rect, border.width, width);
  if (grown.x0 < grown.x1 && grown.y0 < grown.y1) (void)setRectOfDrawing(grown);
  border.width = width;
  if (!writeBorder(border)) return;
  const uint32_t c = colorWord;
  setColor(&c);
}

void AnnotInk::setStrokeDash(const float* values, int32_t count) {
  (void)setDashFromFloats(&border, values, count);
  if (!writeBorder(border)) return;
  const uint32_t c = colorWord;
  setColor(&c);
}

}  // namespace vex
