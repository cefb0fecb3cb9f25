/*
 * Loads polygon and polyline annotations, redraws them and writes their changes back to the
 * dictionary. The setters change a field and have the drawing made again, which leads to
 * generate(); it builds the paths, registers the graphics state, enlarges the Rect if needed and
 * stores the content. The polyline differs only in its endings and in what is filled, which
 * isPolyLine() decides.
 */
#include "annots/annot_poly.h"

#include "annots/annot_edit.h"
#include "annots/annot_geometry.h"
#include "annots/annot_poly_geometry.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/pages/form_xobject.h"

namespace vex {

namespace {

LineEndingStyle styleOf(PdfDocument* doc, const PdfObject* item) {
  PdfValue v;
  resolveInto(doc, v.get(), item);
  return v->kind == KIND_NAME ? lineEndingFromName(v->name) : LINE_END_NONE;
}

}  // namespace

void AnnotPolygon::clearOwn() {
  (void)border.setDefaults();
  fillColor = 0;
  startStyle_ = endStyle_ = LINE_END_NONE;
  pathReset(vertices);
}

void AnnotPolygon::clear() {
  clearOwn();
  PdfAnnot::clear();
}

void AnnotPolygon::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  // colorWord is passed in, so the base class must have loaded first.
  fillColor = readInteriorColor(doc, dictFind(dict, "IC"), colorWord, fillColor);
  const PdfObject* le = dictFind(dict, "LE");
  if (isPolyLine() && le != nullptr && le->kind == KIND_ARRAY && le->array->count == 2) {
    startStyle_ = styleOf(doc, &le->array->items[0]);
    endStyle_ = styleOf(doc, &le->array->items[1]);
  }
  readDrawnBorder(doc, dict, &border);
  pathReset(vertices);
  (void)readPolyVertices(doc, dict, !isPolyLine(), vertices);  // a failure leaves no vertices
  if (appearance == nullptr && createEmptyAppearance()) asFirstDrawing([this] { regenerate(); });
}

void AnnotPolygon::generate(uint32_t color) {
  if (vertices.count <= 0) return;
  OwnedPath stroke, fill;
  // A polygon strokes and fills the same vertices. A polyline strokes the path with its endings,
  // and fills only what the builder put into the second path.
  const PathData* drawn = &vertices;
  const PathData* filled = &vertices;
  if (isPolyLine()) {
    if (buildPolyLinePaths(vertices, startStyle_, endStyle_, border.width, stroke.p, fill.p) != Status::ok) return;
    drawn = &stroke.p;
    filled = &fill.p;
  }
  char gs[8];
  if (!makeDrawnState(color >> 24, border, gs)) return;
  const FixedRect box = widenBox(drawn->bbox, border.width);
  // The Rect has to be settled before the content is stored, because the content is stored against
  // it.
  if (boxLeavesRect(box, rect)) (void)setRectOfDrawing(box);
  (void)storeDrawnContent(rect, *drawn, border, color, gs, 0, filled, fillColor, 2);
}

void AnnotPolygon::setColor(const uint32_t* color) {
  if (color == nullptr || appearance == nullptr) return;
  generate(*color);
  PdfAnnot::setColor(color);
}

bool AnnotPolygon::setRect(const FixedRect& r) {
  // Everything is computed before anything changes: a refusal changes nothing.
  RectChange change;
  Fixed26 width = 0;
  if (!planRectChange(r, border, &change, &width)) return false;
  OwnedPath mapped;
  copyPath(vertices, mapped.p);
  // The mapping works on a copy, so vertices still holds the old points until setVertices takes
  // the new ones.
  transformPath(mapped.p, change.map);
  (void)PdfAnnot::setRect(r);
  // Rect and width are set before setVertices, which redraws with both.
  border.width = width;
  if (!writeBorder(border)) return false;
  setVertices(mapped.p);
  return true;
}

void AnnotPolygon::setVertices(const PathData& path) {
  // The flattened copy is written into vertices, so the source must be a different path.
  if (&path == &vertices) return;
  flattenPathCopy(path, vertices, 1);
  regenerate();
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return;
  PdfArray list;
  // The list goes into the dictionary only if it was built completely.
  edit.check(verticesArray(vertices, &list) && dictSetArray(edit.dict(), "Vertices", &list));
  (void)edit.commit();
}

void AnnotPolygon::setFillColor(uint32_t fill) { changeFillColor(&fillColor, fill); }

// The vertices stay: only the Rect follows the width.
void AnnotPolygon::setStrokeWidth(Fixed26 width) { changeStrokeWidth(&border, width); }

void AnnotPolygon::setStrokeDash(const float* values, int32_t count) { changeStrokeDash(&border, values, count); }

void AnnotPolygon::setStyle(LineEndingStyle* which, LineEndingStyle style) {
  // The unsigned cast lets one comparison refuse both ends: -1 becomes 4294967295, far above the
  // last style.
  if (static_cast<uint32_t>(style) > LINE_END_SLASH || appearance == nullptr || style == *which) return;
  *which = style;
  regenerate();
  // LE holds both endings as a pair, so both are written even though one changed.
  writeLineEndings(startStyle_, endStyle_);
}

}  // namespace vex
