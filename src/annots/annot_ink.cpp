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
  // Without a Rect, or one the strokes leave, the strokes give one: the
  // appearance made for them covers what it draws. Without strokes the
  // Rect stays.
  const FixedRect drawn = widenBox(strokes.bbox, fixedShiftRight(border.width, 1));
  if (appearance != nullptr || hasNormalAppearanceEntry(dict)) {
    // The file's appearance stays; a Rect the file lacks (the empty box) is
    // known in memory from the strokes.
    if (rect.x0 == RECT_EMPTY_MIN && rect.x1 == RECT_EMPTY_MAX && strokes.count > 0) rect = drawn;
    return;
  }
  asFirstDrawing([&] {
    if (strokes.count > 0 && (rect.x0 >= rect.x1 || rect.y0 >= rect.y1 || boxLeavesRect(drawn, rect)))
      (void)setRectOfDrawing(drawn);
    if (createEmptyAppearance()) regenerate();
  });
}

void AnnotInk::setColor(const uint32_t* color) {
  if (color == nullptr || appearance == nullptr) return;
  char gs[8];
  if (strokes.count > 0 && makeDrawnState(*color >> 24, border, gs))
    (void)storeDrawnContent(rect, strokes, border, *color, gs, 1, nullptr, 0, 0);
  PdfAnnot::setColor(color);
}

bool AnnotInk::setRect(const FixedRect& r) {
  // Everything is computed before anything changes: a refusal changes nothing.
  RectChange change;
  Fixed26 width = 0;
  if (!planRectChange(r, border, &change, &width)) return false;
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
  regenerate();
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

// Widths of 0 are refused too; the strokes stay, the Rect follows the width.
void AnnotInk::setStrokeWidth(Fixed26 width) {
  if (width != 0) changeStrokeWidth(&border, width);
}

void AnnotInk::setStrokeDash(const float* values, int32_t count) { changeStrokeDash(&border, values, count); }

}  // namespace vex
