/*
 * Turns the geometry, border and colours of a drawn annotation into stored appearance content, and
 * carries changes of them into its dictionary. The state name makeDrawnState gives is what
 * storeDrawnContent takes as gsName for its operators. The change functions update the value in
 * memory and call regenerate, which redraws through setColor. Entries are written through an
 * AnnotDictEdit, which reads the dictionary when it is made and stores it whole at commit. One
 * edit must therefore be finished before the next is made, or the later commit would put back old
 * entries.
 */
#include "annots/annot_drawn.h"

#include "annots/annot_edit.h"
#include "annots/line_endings.h"
#include "annots/appearance_content.h"
#include "annots/annot_values.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/pages/form_xobject.h"

namespace vex {

// An empty name with a true result means that the defaults are enough and no gs operator is
// needed. A dashed border needs a state even at full alpha, because the dash travels in it.
bool AnnotDrawn::makeDrawnState(uint32_t alpha, const BorderStyle& border, char name[8]) {
  name[0] = '\0';
  const bool dashed = border.style == BORDER_DASHED;
  if (alpha >= ANNOT_OPAQUE_ALPHA && !dashed) return true;
  PdfDict extra;
  if (dashed) {
    PdfArray dash, lengths;
    bool ok = true;
    for (int32_t i = 0; ok && i < border.dash.size(); ++i) ok = arrayAppendReal(&lengths, border.dash.data()[i]);
    // D nests the lengths in an outer array followed by the phase: lengths 3 and 2 give [[3 2] 0].
    ok = ok && arrayAppendArray(&dash, &lengths) && arrayAppendInt(&dash, 0) && dictSetArray(&extra, "D", &dash) &&
         dictSetInt(&extra, "LC", 0) && dictSetInt(&extra, "LJ", 0);
    if (!ok) return false;
  }
  return addAppearanceGState(alpha, dashed ? &extra : nullptr, name, true);
}

bool AnnotDrawn::storeDrawnContent(const FixedRect& box, const PathData& path, const BorderStyle& border,
                                   uint32_t color, const char* gsName, int32_t capJoin, const PathData* fillPath,
                                   uint32_t fill, int32_t minFillNodes, const char* extra, int32_t extraLength) {
  // An empty path counts as success and leaves the content stored before in place.
  if (path.count <= 0) return true;
  const char* gs = gsName != nullptr && gsName[0] != '\0' ? gsName : nullptr;
  MemBlock<char> stroke = buildStrokeContent(path, &border.width, &color, gs, capJoin, capJoin);
  if (stroke.get() == nullptr) return false;
  ContentText content;
  content.append(stroke.get());
  // The fill operators follow the stroke's and use the same state. A path with fewer than
  // minFillNodes nodes gets the stroke alone, which is no failure.
  if (fillPath != nullptr && (fill >> 24) != 0 && fillPath->count >= minFillNodes) {
    MemBlock<char> filled = buildFillContent(*fillPath, true, &fill, gs);
    if (filled.get() == nullptr) return false;
    content.append(filled.get());
  }
  if (extra != nullptr && extraLength > 0) content.append(extra, extraLength);
  if (!content.ok()) return false;
  return setAppearanceContent(orderedBox(box), content.text(), content.length());
}

// BS is built anew and replaces the whole entry, so keys that writeBorderStyle does not write are
// lost. A failure at any step fails the edit, and the stored dictionary stays as it was.
bool AnnotDrawn::writeBorder(const BorderStyle& border) {
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return false;
  PdfValue bs;
  PdfDict* d = setDictValue(bs.get());
  edit.check(d != nullptr && writeBorderStyle(border, d) && dictSet(edit.dict(), "BS", bs.get()));
  return edit.commit();
}

bool AnnotDrawn::setDashFromFloats(BorderStyle* border, const float* values, int32_t count) {
  border->dash.clear();
  border->dashCount = 0;
  border->hasDash = true;
  if (values == nullptr || count <= 0) {
    border->style = BORDER_SOLID;
    return true;
  }
  // The room for all values is made here, which is why the results of the appends below are
  // dropped.
  if (!border->dash.reserve(count)) {
    border->hasDash = false;
    border->style = BORDER_SOLID;
    return false;
  }
  for (int32_t i = 0; i < count; ++i) (void)border->dash.append(fixedFromFloat(values[i]));
  border->dashCount = count;
  border->style = BORDER_DASHED;
  return true;
}

// Fields the file does not give keep the caller's values, so border must hold its defaults
// beforehand. Border [0 0 2 [3 1]] gives width 2 and a dash of two lengths. A missing, unreadable
// or negative width ends the reading before the dash.
void readDrawnBorder(PdfDocument* doc, const PdfDict* dict, BorderStyle* border) {
  PdfValue bs;
  resolveInto(doc, bs.get(), dictFind(dict, "BS"));
  if (bs->kind == KIND_DICT) {
    readBorderStyle(border, doc, bs->dict);
    return;
  }
  PdfValue old;
  resolveInto(doc, old.get(), dictFind(dict, "Border"));
  if (old->kind != KIND_ARRAY || old->array->count < 3) return;
  Fixed26 width = 0;
  if (!readNumberValue(doc, &old->array->items[2], &width) || width < 0) return;
  border->width = width;
  if (old->array->count < 4) return;
  PdfValue dash;
  resolveInto(doc, dash.get(), &old->array->items[3]);
  if (dash->kind != KIND_ARRAY || dash->array->count == 0) return;
  border->dash.clear();
  border->dashCount = 0;
  border->hasDash = true;
  if (!border->dash.reserve(dash->array->count)) {
    border->hasDash = false;
    return;
  }
  // An item that is no number still takes its place, so dashCount matches the array's count.
  for (int32_t i = 0; i < dash->array->count; ++i) {
    Fixed26 v = 0;
    (void)readNumberValue(doc, &dash->array->items[i], &v);
    (void)border->dash.append(v);
  }
  border->dashCount = dash->array->count;
  border->style = BORDER_DASHED;
}

// The word kept in memory differs from the one written: with an annotation alpha of 0x80, a fill
// of 0xFFFF0000 is kept as 0x80FF0000, while writeInteriorColor gets 0xFFFF0000.
void AnnotDrawn::changeFillColor(uint32_t* fillColor, uint32_t fill) {
  if (fill == *fillColor) return;
  *fillColor = (fill >> 24) != 0 ? (fill & 0x00FFFFFFu) | (colorWord & 0xFF000000u) : fill;
  regenerate();
  // Made only after regenerate, so that it starts from a dictionary holding whatever the redrawing
  // stored.
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return;
  edit.check(writeInteriorColor(edit.dict(), fill));
  (void)edit.commit();
}

void AnnotDrawn::changeStrokeWidth(BorderStyle* border, Fixed26 width) {
  if (width < 0 || width == border->width) return;
  // Needs the old width, so it comes before border->width is set. Narrowing moves the edges
  // inward; if they would meet or cross, the Rect is left alone.
  const FixedRect grown = rectForWidthChange(rect, border->width, width);
  // The Rect changes only with its entry, so that memory and file agree.
  if (grown.x0 < grown.x1 && grown.y0 < grown.y1) (void)setRectOfDrawing(grown);
  border->width = width;
  (void)writeBorder(*border);
  regenerate();
}

void AnnotDrawn::changeStrokeDash(BorderStyle* border, const float* values, int32_t count) {
  (void)setDashFromFloats(border, values, count);
  (void)writeBorder(*border);
  regenerate();
}

// Changes only the dictionary; redrawing with the new endings is left to the caller.
void AnnotDrawn::writeLineEndings(int32_t startStyle, int32_t endStyle) {
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return;
  PdfArray names;
  edit.check(arrayAppendName(&names, lineEndingName(startStyle)) && arrayAppendName(&names, lineEndingName(endStyle)) &&
             dictSetArray(edit.dict(), "LE", &names));
  (void)edit.commit();
}

// Both outputs count only when the result is true, since a refusal can come after they were set.
bool AnnotDrawn::planRectChange(const FixedRect& r, const BorderStyle& border, RectChange* change, Fixed26* width) {
  // A Locked or direct annotation refuses before its points move.
  if (appearance == nullptr || !rectChangeAllowed()) return false;
  appearance->load();
  if (!rectChangeFor(rect, r, {appearance->bbox.x0, appearance->bbox.y0}, change)) return false;
  *width = scaledWidth(border.width, *change);
  // A border of width 0 stays 0; a width that scales to nothing refuses.
  return *width > 0 || border.width == 0;
}

FixedRect orderedBox(const FixedRect& b) {
  return {b.x0 < b.x1 ? b.x0 : b.x1, b.y0 < b.y1 ? b.y0 : b.y1, b.x0 < b.x1 ? b.x1 : b.x0, b.y0 < b.y1 ? b.y1 : b.y0};
}

// Going from width 2 to 6 gives a half of 2, so edges at 10 and 50 move to 8 and 52. A narrower
// width gives a negative half and shrinks the box.
FixedRect rectForWidthChange(const FixedRect& rect, Fixed26 oldWidth, Fixed26 newWidth) {
  const Fixed26 half = fixedShiftRight(fixedWrapSub(newWidth, oldWidth), 1);
  return {fixedWrapSub(rect.x0, half), fixedWrapSub(rect.y0, half), fixedWrapAdd(rect.x1, half),
          fixedWrapAdd(rect.y1, half)};
}

}  // namespace vex
