/*
 * Reads a line annotation from its dictionary, builds the content that draws it and writes edits
 * back. Loading fills the fields; generate turns them into paths, adds the caption, moves the Rect
 * when the drawing leaves it and stores the content last. Setters check that a change is allowed,
 * then update the fields and redraw from them. Points, width and Rect depend on one another, so a
 * resize plans its new values before touching any of them.
 */
#include "annots/annot_line.h"

#include <cstring>

#include "annots/annot_edit.h"
#include "annots/annot_geometry.h"
#include "annots/annot_values.h"
#include "annots/appearance_content.h"
#include "base/mem_block.h"
#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "document/services/resource_registry.h"
#include "fonts/layout/page_content.h"
#include "fonts/layout/text_measure.h"
#include "fonts/pdf_font.h"

namespace vex {

namespace {

constexpr const char* kCaptionFont = "VXF001";
constexpr int32_t kCaptionFontStyle = 8;

// A value that does not read as a number counts as 0, so one bad coordinate in L becomes 0 while
// the other three are kept.
Fixed26 numberOr0(PdfDocument* doc, const PdfObject* v) {
  Fixed26 out = 0;
  return readNumberValue(doc, v, &out) ? out : 0;
}

// An LE element: a name by its text, a string by its bytes.
LineEndingStyle styleOf(PdfDocument* doc, const PdfObject* item) {
  PdfValue v;
  resolveInto(doc, v.get(), item);
  if (v->kind == KIND_NAME) return lineEndingFromName(v->name);
  if (v->kind == KIND_STRING && v->bytes != nullptr) return lineEndingFromName(reinterpret_cast<const char*>(v->bytes));
  return LINE_END_NONE;
}

FixedRect unionBox(const FixedRect& a, const FixedRect& b) {
  return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1};
}

}  // namespace

// The destructor calls this as well, so it resets the fields of this class and leaves those of the
// base to PdfAnnot::clear.
void AnnotLine::clearOwn() {
  (void)border.setDefaults();
  fillColor = 0;
  leaderLength = leaderExtension = leaderOffset = 0;
  captionMode = LINE_CAPTION_NONE;
  start = end = {0, 0};
  startStyle = endStyle = LINE_END_NONE;
}

void AnnotLine::clear() {
  clearOwn();
  PdfAnnot::clear();
}

// The base loads first because doc and colorWord are used below. L, LE and Cap change their fields
// just when they are valid, so an object that is loaded again must be cleared before, or old
// points and styles stay; the leader lengths fall back to 0.
void AnnotLine::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  fillColor = readInteriorColor(doc, dictFind(dict, "IC"), colorWord, fillColor);
  const PdfObject* l = dictFind(dict, "L");
  const bool hasPoints = l != nullptr && l->kind == KIND_ARRAY && l->array->count == 4;
  if (hasPoints) {
    start = {numberOr0(doc, &l->array->items[0]), numberOr0(doc, &l->array->items[1])};
    end = {numberOr0(doc, &l->array->items[2]), numberOr0(doc, &l->array->items[3])};
  }
  const PdfObject* le = dictFind(dict, "LE");
  if (le != nullptr && le->kind == KIND_ARRAY && le->array->count == 2) {
    startStyle = styleOf(doc, &le->array->items[0]);
    endStyle = styleOf(doc, &le->array->items[1]);
  }
  leaderLength = numberOr0(doc, dictFind(dict, "LL"));
  leaderOffset = numberOr0(doc, dictFind(dict, "LLO"));
  leaderExtension = numberOr0(doc, dictFind(dict, "LLE"));
  readDrawnBorder(doc, dict, &border);
  PdfValue cap;
  resolveInto(doc, cap.get(), dictFind(dict, "Cap"));
  if (cap->kind == KIND_BOOL && cap->boolValue != 0) {
    PdfValue cp;
    resolveInto(doc, cp.get(), dictFind(dict, "CP"));
    // Any CP other than the name Top, a missing one included, gives an inline caption.
    captionMode = cp->kind == KIND_NAME && std::strcmp(cp->name, "Top") == 0 ? LINE_CAPTION_TOP : LINE_CAPTION_INLINE;
  }
  // A line without its four numbers has nothing to draw: an appearance made
  // from the points' default (0, 0) would move its Rect to the page corner.
  if (hasPoints && appearance == nullptr && createEmptyAppearance()) asFirstDrawing([this] { regenerate(); });
}

// The box is placed by the width of drawn as it stands before the caption is merged in. On an
// early return both out and drawn are left as they were.
void AnnotLine::appendCaption(const PathData& outline, FixedRect* drawn, ContentText* out) {
  if (captionMode == LINE_CAPTION_NONE || contents.length <= 0 || doc == nullptr) return;
  // A font of the file under the name sets no new text: the caption is set
  // in the annotation font then (the file's own font when an earlier
  // session embedded it for this face).
  ResourceEntry* entry = textFontEntry(kCaptionFont, kCaptionFontStyle);
  if (entry == nullptr) return;

  MemBlock<uint16_t> text;
  // The extra unit is for the terminating zero: measureText and drawText are given no length. The
  // sum is made in 64 bits so that it cannot overflow.
  const int64_t units = static_cast<int64_t>(contents.length) + 1;
  if (!text.allocate(static_cast<size_t>(units))) return;
  (void)pdfTextToUtf16(&contents, text.get(), static_cast<int32_t>(units));
  // The size 8 used here must agree with setFont, the TL operator and the 8 in captionBaseline;
  // changing one alone would make the box and the text drift apart.
  const TextBoxSize size = measureText(entry, text.get(), 8.0f, 8.0f, 0.0f, 0.0f);
  const FixedRect box = captionBox(lineMidpoint(outline), size.width, size.height, *drawn, captionMode);
  OwnedPath boxPath;
  appendRectToPath(boxPath.p, box);
  MemBlock<char> boxOps(pathToOperators(boxPath.p));
  if (boxOps.get() == nullptr) return;
  const Fixed26 ascent = static_cast<const PdfFont*>(entry->font)->descriptor.ascent;

  PageContent caption;
  // The box is filled white, then the colour is set to black before BT, since the text would
  // otherwise be painted in the white of the box.
  caption.appendText("1.000000 1.000000 1.000000 rg\r\n");
  caption.appendText(boxOps.get());
  caption.appendText("f\r\n0.000000 0.000000 0.000000 rg\r\nBT\r\n");
  caption.setFont(entry, 8.0f);
  caption.appendText("8.000000 TL\r\n");
  caption.appendFormat("%f %f Td\r\n", fixedToFloat(box.x0), fixedToFloat(captionBaseline(box, ascent)));
  caption.drawText(text.get());
  if (!caption.appendText("ET\r\n")) return;
  out->append(caption.data(), caption.length);
  *drawn = unionBox(*drawn, box);
}

// The colour is a parameter because setColor draws before the base takes the new one over. When
// the paths cannot be built, the method returns before the Rect or the stored content is touched.
void AnnotLine::generate(uint32_t color) {
  LineShape shape;
  shape.start = start;
  shape.end = end;
  shape.startStyle = startStyle;
  shape.endStyle = endStyle;
  shape.width = border.width;
  shape.leaderLength = leaderLength;
  shape.leaderExtension = leaderExtension;
  shape.leaderOffset = leaderOffset;
  OwnedPath outline, interior;
  if (buildLinePaths(shape, outline.p, interior.p) != Status::ok) return;

  FixedRect drawn = widenBox(outline.p.bbox, border.width);
  if (boxLeavesRect(drawn, rect)) (void)setRectOfDrawing(drawn);
  ContentText caption;
  appendCaption(outline.p, &drawn, &caption);
  // The Rect is checked a second time because the caption can reach beyond the line and its
  // endings, for example when a short line carries a long text.
  if (caption.length() > 0 && boxLeavesRect(drawn, rect)) (void)setRectOfDrawing(drawn);
  if (!caption.ok()) return;

  char gs[8];
  // The top byte of the colour is the alpha: 0x80FF0000 gives 0x80, or 128. It goes into the
  // graphics state named by gs, apart from the colour itself.
  if (!makeDrawnState(color >> 24, border, gs)) return;
  (void)storeDrawnContent(drawn, outline.p, border, color, gs, 0, &interior.p, fillColor, 2, caption.text(),
                          caption.length());
}

void AnnotLine::setColor(const uint32_t* color) {
  if (color == nullptr || appearance == nullptr || (*color >> 24) < 3) return;
  generate(*color);
  PdfAnnot::setColor(color);
}

bool AnnotLine::setRect(const FixedRect& r) {
  // Everything is computed before anything changes: a refusal changes nothing.
  RectChange change;
  Fixed26 width = 0;
  if (!planRectChange(r, border, &change, &width)) return false;
  mapPoint(change.map, start);
  mapPoint(change.map, end);
  border.width = width;
  (void)PdfAnnot::setRect(r);
  // From here on, false means that L and BS were not written; the points, the width and the
  // drawing have changed all the same.
  bool written = false;
  {
    AnnotDictEdit edit(doc, refNum, refGen);
    if (edit) {
      const PdfObject* l = dictFind(edit.dict(), "L");
      // L is replaced just where the dictionary already holds an array of at least four elements,
      // so a line without usable points does not gain one from its default (0, 0).
      if (l != nullptr && l->kind == KIND_ARRAY && l->array->count > 3) {
        PdfArray points;
        edit.check(arrayAppendReal(&points, start.x) && arrayAppendReal(&points, start.y) &&
                   arrayAppendReal(&points, end.x) && arrayAppendReal(&points, end.y) &&
                   dictSetArray(edit.dict(), "L", &points));
      }
      PdfValue bs;
      PdfDict* d = setDictValue(bs.get());
      edit.check(d != nullptr && writeBorderStyle(border, d) && dictSet(edit.dict(), "BS", bs.get()));
      written = edit.commit();
    }
  }
  // Drawing comes after the edit's scope has closed and uses the mapped points and the scaled
  // width. It may move the Rect again if the result leaves r.
  regenerate();
  return written;
}

void AnnotLine::setFillColor(uint32_t fill) {
  if (appearance != nullptr) changeFillColor(&fillColor, fill);
}

void AnnotLine::setStyle(LineEndingStyle* which, LineEndingStyle style) {
  // The unsigned cast turns a negative code into a large number, so one comparison refuses both
  // ends of the range. Setting the current style again does nothing.
  if (static_cast<uint32_t>(style) > LINE_END_SLASH || appearance == nullptr || style == *which) return;
  *which = style;
  regenerate();
  // LE holds both endings as a pair, so the unchanged one is written along with the new one.
  writeLineEndings(startStyle, endStyle);
}

void AnnotLine::setStartStyle(LineEndingStyle style) { setStyle(&startStyle, style); }
void AnnotLine::setEndStyle(LineEndingStyle style) { setStyle(&endStyle, style); }

// The points stay: only the Rect follows the width.
void AnnotLine::setStrokeWidth(Fixed26 width) { changeStrokeWidth(&border, width); }

void AnnotLine::setStrokeDash(const float* values, int32_t count) { changeStrokeDash(&border, values, count); }

}  // namespace vex
