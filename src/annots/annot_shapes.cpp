/*
 * Loads, edits and draws rectangle and ellipse annotations, which differ here only in the type
 * code. The margins tie two boxes together: the stored Rect, on which the appearance lies, and the
 * shape box that callers see. Loading fills the margins, fill colour and border before a missing
 * appearance is drawn from them.
 */
#include "annots/annot_shapes.h"

#include "annots/annot_edit.h"
#include "annots/annot_geometry.h"
#include "annots/annot_shape_geometry.h"
#include "annots/annot_values.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"

namespace vex {

namespace {

// RD: four numbers of an array (direct or through a reference) in array
// order; anything else, a short array included, gives no margins.
FixedRect readMargins(PdfDocument* doc, const PdfObject* rd) {
  PdfValue v;
  resolveInto(doc, v.get(), rd);
  FixedRect m = {0, 0, 0, 0};
  if (v->kind != KIND_ARRAY || v->array->count < 4) return m;
  Fixed26* out[4] = {&m.x0, &m.y0, &m.x1, &m.y1};
  for (int32_t i = 0; i < 4; ++i) {
    // A margin that is not a number becomes 0 by itself; the other three are kept.
    if (!readNumberValue(doc, &v->array->items[i], out[i])) *out[i] = 0;
  }
  return m;
}

}  // namespace

// Resets only the fields this class adds, so that the destructor can share it with clear.
void AnnotSquare::clearOwn() {
  margins = {0, 0, 0, 0};
  fillColor = 0;
  (void)border.setDefaults();
}

void AnnotSquare::clear() {
  clearOwn();
  PdfAnnot::clear();
}

void AnnotSquare::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  // The base load comes first because the steps below use its doc, colorWord and appearance.
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  // Taken as they are: negative margins widen the shape box beyond the Rect.
  if (dictFind(dict, "RD") != nullptr) margins = readMargins(doc, dictFind(dict, "RD"));
  fillColor = readInteriorColor(doc, dictFind(dict, "IC"), colorWord, fillColor);
  readDrawnBorder(doc, dict, &border);
  if (appearance == nullptr && createEmptyAppearance()) asFirstDrawing([this] { regenerate(); });
}

void AnnotSquare::getRect(FixedRect* out) const {
  *out = {fixedWrapAdd(rect.x0, margins.x0), fixedWrapAdd(rect.y0, margins.y0), fixedWrapSub(rect.x1, margins.x1),
          fixedWrapSub(rect.y1, margins.y1)};
}

// The inverse of getRect: with margins of 5, a box from 10 to 90 stores a Rect from 5 to 95.
bool AnnotSquare::setRect(const FixedRect& box) {
  const FixedRect grown = {fixedWrapSub(box.x0, margins.x0), fixedWrapSub(box.y0, margins.y0),
                           fixedWrapAdd(box.x1, margins.x1), fixedWrapAdd(box.y1, margins.y1)};
  // Negative margins can turn the box inside out: a box from 0 to 10 with margins of -6 would run
  // from 6 to 4.
  if (grown.x0 >= grown.x1 || grown.y0 >= grown.y1) return false;
  return PdfAnnot::setRect(grown);
}

void AnnotSquare::generate(uint32_t color) {
  FixedRect shape;
  getRect(&shape);
  const bool ellipse = type == ANNOT_CIRCLE;
  OwnedPath stroke, fill;
  // With an alpha of 0 in fillColor the fill path stays empty. A failure here or in the next step
  // returns before anything is stored, so the former content remains.
  if (buildShapePaths(ellipse, shape, border.width, (fillColor >> 24) != 0, stroke.p, fill.p) != Status::ok) return;
  char gs[8];
  if (!makeDrawnState(color >> 24, border, gs)) return;
  (void)storeDrawnContent(rect, stroke.p, border, color, gs, ellipse ? 1 : 0, &fill.p, fillColor, 1);
}

void AnnotSquare::setColor(const uint32_t* color) {
  if (color == nullptr || appearance == nullptr || (*color >> 24) < 3) return;
  // The new colour is passed along because colorWord still holds the old one until the base call
  // has committed.
  generate(*color);
  PdfAnnot::setColor(color);
}

void AnnotSquare::setFillColor(uint32_t fill) {
  // Without an appearance the call does nothing, and fillColor keeps its value too.
  if (appearance != nullptr) changeFillColor(&fillColor, fill);
}

void AnnotSquare::setStrokeWidth(Fixed26 width) { changeStrokeWidth(&border, width); }

void AnnotSquare::setStrokeDash(const float* values, int32_t count) { changeStrokeDash(&border, values, count); }

}  // namespace vex
