// Doc.addAnnot: reads the script's object whole, then changes the document
// with no engine call in between (page reference, content load, creation,
// the shared properties), then pushes the Annot object, which takes the
// page reference and the content load over.
#include "script/script_annot_create.h"

#include <cstring>

#include "annots/annot_stamp.h"
#include "annots/annot_text.h"
#include "annots/line_endings.h"
#include "api/doc_handle.h"
#include "api/page_handle.h"
#include "base/grow_array.h"
#include "base/number_text.h"
#include "script/script_annot.h"
#include "script/script_annot_create_parts.h"
#include "script/script_annot_props.h"
#include "script/script_doc_ref.h"

namespace vex {

namespace {

struct TypeName {
  const char* name;
  CreateKind kind;
  int32_t markupType;
};

// In the order they are tried.
constexpr TypeName kTypes[] = {
    {"FreeText", CreateKind::freeText, 0}, {"Line", CreateKind::line, 0},
    {"Square", CreateKind::square, 0},     {"Circle", CreateKind::circle, 0},
    {"Polygon", CreateKind::polygon, 0},   {"PolyLine", CreateKind::polyLine, 0},
    {"Highlight", CreateKind::markup, 0},  {"Underline", CreateKind::markup, 1},
    {"Squiggly", CreateKind::markup, 4},   {"StrikeOut", CreateKind::markup, 2},
    {"Stamp", CreateKind::stamp, 0},       {"Ink", CreateKind::ink, 0},
    {"Text", CreateKind::text, 0},
};

// The creator of the object's "type" (a note when absent); false for a
// kind no creator makes (Caret, Popup, FileAttachment, a misspelling): a
// note made in its place would answer for an annotation that was not.
bool readType(const PropReader& r, CreateRequest* q) {
  duk_context* ctx = r.ctx;
  q->kind = CreateKind::text;
  duk_get_prop_string(ctx, r.obj, "type");
  bool known = duk_is_undefined(ctx, -1);
  if (!known) {
    duk_size_t length = 0;
    const char* type = duk_to_lstring(ctx, -1, &length);
    // A name with a NUL inside matches nothing.
    for (const TypeName& t : kTypes) {
      if (std::strlen(type) != length || compareNoCase(type, t.name) != 0) continue;
      q->kind = t.kind;
      q->markupType = t.markupType;
      known = true;
      break;
    }
  }
  duk_pop(ctx);
  return known;
}

// A width or text size: fallback when absent, NaN, negative or too large
// for a Fixed26.
Fixed26 sizeProp(const PropReader& r, const char* key, Fixed26 fallback) {
  const double v = readNumberProp(r, key);
  return v >= 0 ? fixedOrDefault(v, fallback) : fallback;
}

// "opacity" is an alpha byte here (0 to 255, truncated, clamped), 255 when
// absent or NaN; it replaces the stroke colour's alpha.
uint32_t withOpacity(const PropReader& r, uint32_t color) {
  double v = readNumberProp(r, "opacity");
  if (v != v) v = 255;
  if (v < 0) v = 0;
  if (v > 255) v = 255;
  return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(v) << 24);
}

// A name read as text and looked up; fallback when absent.
int32_t nameProp(const PropReader& r, const char* key, int32_t (*lookup)(const char*), int32_t fallback) {
  duk_get_prop_string(r.ctx, r.obj, key);
  const int32_t v = duk_is_undefined(r.ctx, -1) ? fallback : lookup(duk_to_string(r.ctx, -1));
  duk_pop(r.ctx);
  return v;
}

// A text as UTF-16 units in a block left on the value stack; null when absent.
const uint16_t* textProp(const PropReader& r, const char* key) {
  duk_get_prop_string(r.ctx, r.obj, key);
  if (duk_is_undefined(r.ctx, -1)) {
    duk_pop(r.ctx);
    return nullptr;
  }
  const uint16_t* units = pushTextUnitsOf(r.ctx, -1);
  duk_remove(r.ctx, -2);
  return units;
}

bool flagProp(const PropReader& r, const char* key) {
  duk_get_prop_string(r.ctx, r.obj, key);
  const bool on = duk_to_boolean(r.ctx, -1) != 0;
  duk_pop(r.ctx);
  return on;
}

FixedRect fixedRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {fixedFromInt(x0), fixedFromInt(y0), fixedFromInt(x1), fixedFromInt(y1)};
}

void readColors(const PropReader& r, CreateRequest* q, bool fill) {
  q->strokeColor = withOpacity(r, readColorProp(r, "strokeColor", q->strokeColor));
  if (fill) q->fillColor = readColorProp(r, "fillColor", q->fillColor);
}

// The kind's own properties but its point lists. False when the strokes
// cannot be held (refused: nothing is made).
bool readKindProps(const PropReader& r, CreateRequest* q) {
  switch (q->kind) {
    case CreateKind::square:
    case CreateKind::circle:
      q->rect = readRectProp(r, "rect", fixedRect(10, 10, 110, 110));
      q->width = sizeProp(r, "width", q->width);
      readColors(r, q, true);
      return true;
    case CreateKind::freeText:
      q->rect = readRectProp(r, "rect", q->rect);
      q->textSize = sizeProp(r, "textSize", q->textSize);
      q->width = sizeProp(r, "width", q->width);
      readColors(r, q, true);
      return true;
    case CreateKind::line:
      q->width = sizeProp(r, "width", q->width);
      readColors(r, q, true);
      q->startStyle = nameProp(r, "arrowBegin", lineEndingFromName, LINE_END_NONE);
      q->endStyle = nameProp(r, "arrowEnd", lineEndingFromName, LINE_END_NONE);
      return true;
    case CreateKind::polygon:
    case CreateKind::polyLine:
      q->width = sizeProp(r, "width", q->width);
      readColors(r, q, true);
      return isOk(readStrokesProp(r, "vertices", &q->strokes));
    case CreateKind::markup:
      readColors(r, q, true);
      // A Highlight is drawn in the fill colour: without one it takes the
      // stroke colour, and it is as opaque as "opacity" says (opaque when
      // absent), never the alpha 0 of "no fill".
      q->fillColor = hasProp(r, "fillColor") ? withOpacity(r, q->fillColor) : q->strokeColor;
      q->width = sizeProp(r, "width", q->width);
      return true;
    case CreateKind::stamp:
      q->rect = readRectProp(r, "rect", q->rect);
      q->icon = nameProp(r, "AP", stampIconFromName, 0);
      return true;
    case CreateKind::ink:
      q->width = sizeProp(r, "width", q->width);
      readColors(r, q, false);
      return isOk(readStrokesProp(r, "gestures", &q->strokes));
    case CreateKind::text:
      q->point = readPointProp(r, "point", q->point);
      q->icon = nameProp(r, "noteIcon", textIconFromName, 0);
      return true;
  }
  return true;
}

void readSharedProps(const PropReader& r, CreateRequest* q) {
  q->author = textProp(r, "author");
  q->contents = textProp(r, "contents");
  q->lock = flagProp(r, "lock");
  q->hidden = flagProp(r, "hidden");
  q->name = textProp(r, "name");
  q->readOnly = flagProp(r, "readonly");  // lower case, as scripts have written it
  q->subject = textProp(r, "subject");
}

enum class Outcome { made, tooFewPoints, refused };

// Reads the point list of a Line or a markup (the last engine call), then
// adds the annotation to its page. On made, *page holds one reference and
// one content load for the Annot object; on anything else nothing is held.
Outcome createAnnot(const PropReader& r, DocHandle* doc, const CreateRequest& q, PdfPage** page,
                    PdfAnnotBase** annot) {
  GrowArray<FixedPoint> points;
  if (q.kind == CreateKind::line || q.kind == CreateKind::markup) {
    const bool line = q.kind == CreateKind::line;
    if (!isOk(readPointListProp(r, line ? "points" : "quads", &points))) return Outcome::refused;
    // One quadrilateral is enough for a markup.
    if (points.size() < (line ? 2 : 4)) return Outcome::tooFewPoints;
  }
  // No engine call from here on.
  if (q.page < 0 || q.page >= doc->getPageCount()) return Outcome::refused;
  PdfPage* p = doc->getPage(q.page);
  if (p == nullptr) return Outcome::refused;
  if (loadPageContent(doc, p, nullptr) == 0) {
    doc->releasePage(p);
    return Outcome::refused;
  }
  PdfAnnotBase* a = addRequestedAnnot(doc, p, q, points.data(), points.size());
  if (a == nullptr) {
    releasePageContent(doc, p);
    doc->releasePage(p);
    return Outcome::refused;
  }
  applySharedProps(doc, a, q);
  *page = p;
  *annot = a;
  return Outcome::made;
}

}  // namespace

duk_ret_t docAddAnnot(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  if (duk_get_top(ctx) != 1 || !duk_is_object(ctx, 0)) {
    duk_push_null(ctx);
    return 1;
  }
  const PropReader r{ctx, 0};
  CreateRequest q;
  if (!readType(r, &q)) {
    duk_push_null(ctx);
    return 1;
  }
  q.page = intOrDefaultOf(readNumberProp(r, "page"), 0);
  const bool readable = readKindProps(r, &q);
  readSharedProps(r, &q);
  PdfPage* page = nullptr;
  PdfAnnotBase* annot = nullptr;
  const Outcome made = readable ? createAnnot(r, doc, q, &page, &annot) : Outcome::refused;
  if (made == Outcome::refused) {
    duk_push_null(ctx);
    return 1;
  }
  const duk_idx_t result = made == Outcome::made ? buildAnnotObject(ctx, doc, page, annot) : duk_push_object(ctx);
  if (!duk_is_object(ctx, result)) return 1;  // null: the object could not be made
  duk_push_this(ctx);
  if (duk_is_undefined(ctx, -1)) {
    duk_pop(ctx);
    duk_push_global_object(ctx);  // a bare call: the run's Doc object
  }
  duk_put_prop_string(ctx, result, "doc");
  duk_dup(ctx, result);
  return 1;
}

}  // namespace vex
