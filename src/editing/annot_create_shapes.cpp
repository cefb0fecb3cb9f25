#include "editing/annot_create_shapes.h"

#include <cstring>

#include "annots/annot_geometry.h"
#include "annots/appearance_content.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/pdf_page.h"
#include "editing/annot_form.h"
#include "editing/annot_geometry_edit_space.h"
#include "editing/page_annots.h"

namespace vex {

namespace {

// Stroke alphas below this draw through the "gs0" alpha state; those up to
// 251 write CA.
constexpr uint32_t kAlphaState = 250;
constexpr uint32_t kAlphaEntry = 251;

uint32_t alphaOf(uint32_t color) { return color >> 24; }

// Caller coordinates may be saturated: their sums wrap, as Fixed26 does.
Fixed26 add(Fixed26 a, Fixed26 b) { return fixedWrapAdd(a, b); }
Fixed26 sub(Fixed26 a, Fixed26 b) { return fixedWrapSub(a, b); }
Fixed26 half(Fixed26 a) { return fixedShiftRight(a, 1); }

FixedRect normalized(const FixedRect& r) {
  return {r.x0 < r.x1 ? r.x0 : r.x1, r.y0 < r.y1 ? r.y0 : r.y1, r.x0 < r.x1 ? r.x1 : r.x0,
          r.y0 < r.y1 ? r.y1 : r.y0};
}

// Appends a block of content text; false (the text failed) for a null one.
void appendBlock(ContentText* text, const MemBlock<char>& block) {
  if (!block) {
    text->fail();
    return;
  }
  text->append(block.get());
}

// The unit circle: centre (1, 1), radius 1, from (0, 1) counter-clockwise
// in four cubic quarter arcs, closed.
void unitCircle(PathData& path) {
  const Fixed26 one = FIXED26_ONE, two = 2 * FIXED26_ONE, k = CIRCLE_ARC_K;  // all small
  pathMoveTo(path, 0, one);
  pathCurveTo(path, 0, one - k, one - k, 0, one, 0);
  pathCurveTo(path, one + k, 0, two, one - k, two, one);
  pathCurveTo(path, two, one + k, one + k, two, one, two);
  pathCurveTo(path, one - k, two, 0, one + k, 0, one);
  pathClose(path);
}

// The unit circle scaled into the box (x0, y0) + 2 x (hx, hy).
void ellipsePath(PathData& path, Fixed26 x0, Fixed26 y0, Fixed26 hx, Fixed26 hy) {
  unitCircle(path);
  transformPath(path, Matrix{hx, 0, 0, hy, x0, y0});
}

// The creators' common tail: the appearance over box, then the dictionary
// (Subtype, C, IC, CA, BS as the flags say) through the creation frame.
struct ShapeEntries {
  const char* subtype;
  uint32_t stroke;
  const uint32_t* interior;  // IC, or null
  const Fixed26* width;      // BS W, or null
};

bool finishShape(PdfPage* page, const FixedRect& box, const ContentText& text, const ShapeEntries& e) {
  if (!text.ok() || text.length() <= 0) return false;
  const bool state = alphaOf(e.stroke) < kAlphaState;
  const ObjectRef form = makeShapeAppearance(page, box, text.text(), text.length(), state ? "gs0" : nullptr,
                                             static_cast<int32_t>(alphaOf(e.stroke)));
  if (form.objNum == 0) return false;
  PdfValue value;
  PdfDict* d = setDictValue(value.get());
  bool ok = d != nullptr && initAnnotDict(page, d, e.subtype, box, form, ANNOT_F_PRINT) &&
            dictSetRgb(d, "C", e.stroke);
  if (ok && e.interior != nullptr) ok = dictSetRgb(d, "IC", *e.interior);
  if (ok && alphaOf(e.stroke) <= kAlphaEntry) ok = dictSetReal(d, "CA", colorByteReal(alphaOf(e.stroke)));
  if (ok && e.width != nullptr) {
    PdfDict border;
    ok = dictSetReal(&border, "W", *e.width) && dictSetDict(d, "BS", &border);
  }
  return ok && addAnnotToPage(page, d).objNum != 0;
}

}  // namespace


bool dictSetRgb(PdfDict* dict, const char* key, uint32_t color) {
  PdfArray rgb;
  return arrayAppendReal(&rgb, colorByteReal(color >> 16)) && arrayAppendReal(&rgb, colorByteReal(color >> 8)) &&
         arrayAppendReal(&rgb, colorByteReal(color)) && dictSetArray(dict, key, &rgb);
}

bool readyForAnnot(PdfPage* page) {
  return page != nullptr && page->doc != nullptr && pageIsOpen(page) && page->annots.reserveMore(1);
}

bool pathTextFits(int64_t count) {
  // pathToOperators allots 100 bytes a node; the whole content, with the
  // lines around the path, must stay within a 32-bit length.
  return count >= 0 && count <= (INT32_MAX - 4096) / 100;
}

ObjectRef makeShapeAppearance(PdfPage* page, const FixedRect& box, const char* text, int64_t length,
                              const char* gsName, int32_t alpha) {
  if (page == nullptr || page->doc == nullptr || text == nullptr || length <= 0) return {0, 0};
  const ObjectRef form =
      createAppearanceForm(page, box, reinterpret_cast<const uint8_t*>(text), length, ObjectRef{0, 0});
  if (form.objNum == 0 || gsName == nullptr) return form;
  const ObjectRef resources = createGStateResources(page, gsName, alpha);
  if (resources.objNum == 0) return {0, 0};
  PdfValue stored;
  page->doc->getIndirectObject(stored.get(), form.objNum, form.gen);
  if (stored->kind != KIND_STREAM ||
      !dictSetRef(&stored->stream->dict, "Resources", resources.objNum, resources.gen) ||
      !storeObjectCopy(page->doc, form.objNum, form.gen, stored.get()))
    return {0, 0};
  return form;
}

bool addAnnotRect(PdfPage* page, const FixedRect& rect, Fixed26 width, uint32_t strokeColor, uint32_t fillColor) {
  if (!readyForAnnot(page)) return false;
  const FixedRect r = normalized(rect);
  const Fixed26 w = width;
  const Matrix toUser = pageToUserMatrix(page);
  // The outer rectangle, then the inset one the other way round: filled
  // with the non-zero rule they paint a frame of width w inside r.
  OwnedPath frame, inner;
  pathMoveTo(frame.p, r.x0, r.y0);
  pathLineTo(frame.p, r.x1, r.y0);
  pathLineTo(frame.p, r.x1, r.y1);
  pathLineTo(frame.p, r.x0, r.y1);
  pathClose(frame.p);
  pathMoveTo(frame.p, add(r.x0, w), add(r.y0, w));
  pathLineTo(frame.p, add(r.x0, w), sub(r.y1, w));
  pathLineTo(frame.p, sub(r.x1, w), sub(r.y1, w));
  pathLineTo(frame.p, sub(r.x1, w), add(r.y0, w));
  pathClose(frame.p);
  const bool filled = alphaOf(fillColor) != 0;
  if (filled) {
    pathMoveTo(inner.p, add(r.x0, w), add(r.y0, w));
    pathLineTo(inner.p, sub(r.x1, w), add(r.y0, w));
    pathLineTo(inner.p, sub(r.x1, w), sub(r.y1, w));
    pathLineTo(inner.p, add(r.x0, w), sub(r.y1, w));
    pathClose(inner.p);
    transformPath(inner.p, toUser);
  }
  transformPath(frame.p, toUser);
  const char* gs = alphaOf(strokeColor) < kAlphaState ? "gs0" : nullptr;
  ContentText text;
  appendBlock(&text, buildFillContent(frame.p, true, &strokeColor, gs));
  if (filled) appendBlock(&text, buildFillContent(inner.p, true, &fillColor, gs));
  return finishShape(page, pageRectToUser(page, r), text,
                     ShapeEntries{"Square", strokeColor, filled ? &fillColor : nullptr, &w});
}

bool addAnnotEllipse(PdfPage* page, const FixedRect& rect, Fixed26 width, uint32_t strokeColor,
                     uint32_t fillColor) {
  if (!readyForAnnot(page)) return false;
  const FixedRect r = normalized(rect);
  const Fixed26 w = width;
  const Fixed26 halfW = half(w);
  OwnedPath stroke, fill;
  ellipsePath(stroke.p, r.x0, r.y0, half(sub(r.x1, r.x0)), half(sub(r.y1, r.y0)));
  // The box: the stroke path's (conservative) box grown by half the width.
  FixedRect box = stroke.p.bbox;
  box = {sub(box.x0, halfW), sub(box.y0, halfW), add(box.x1, halfW), add(box.y1, halfW)};
  const bool filled = alphaOf(fillColor) != 0;
  if (filled)
    ellipsePath(fill.p, add(r.x0, halfW), add(r.y0, halfW), half(sub(sub(r.x1, r.x0), w)),
                half(sub(sub(r.y1, r.y0), w)));
  const Matrix toUser = pageToUserMatrix(page);
  transformPath(stroke.p, toUser);
  if (filled) transformPath(fill.p, toUser);
  const char* gs = alphaOf(strokeColor) < kAlphaState ? "gs0" : nullptr;
  ContentText text;
  appendBlock(&text, buildStrokeContent(stroke.p, &w, &strokeColor, gs, 1, 1));
  if (filled) appendBlock(&text, buildFillContent(fill.p, true, &fillColor, gs));
  return finishShape(page, pageRectToUser(page, box), text,
                     ShapeEntries{"Circle", strokeColor, filled ? &fillColor : nullptr, &w});
}

bool addAnnotGlyph(PdfPage* page, const PathData& path, uint32_t color, bool nonZero) {
  if (path.count <= 0 || path.nodes == nullptr || !pathTextFits(path.count)) return false;
  if (!readyForAnnot(page)) return false;
  OwnedPath mapped;
  copyPath(path, mapped.p);
  if (mapped.p.count <= 0) return false;  // no block, or nothing but moves
  transformPath(mapped.p, pageToUserMatrix(page));
  ContentText text;
  appendBlock(&text, buildFillContent(mapped.p, nonZero, &color, alphaOf(color) < kAlphaState ? "gs0" : nullptr));
  return finishShape(page, pageRectToUser(page, path.bbox), text, ShapeEntries{"Square", color, nullptr, nullptr});
}

}  // namespace vex
