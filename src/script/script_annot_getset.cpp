// setProps: several properties of an annotation from one object, in a fixed
// order. The object's own getters (script code) run while it is read and
// may destroy or move the annotation: each step therefore reads its values
// first and takes the annotation afresh (thisAnnot) before it changes
// anything, so a step after such a getter raises DeadObjectError instead
// of reaching a freed annotation.
#include <cmath>

#include "annots/annot_stamp.h"
#include "annots/annot_text.h"
#include "annots/line_endings.h"
#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/page_annot_geometry_api.h"
#include "api/page_annot_props_api.h"
#include "api/page_fields_api.h"
#include "document/file/mutex_hold.h"
#include "script/script_annot_parts.h"
#include "script/script_annot_props.h"
#include "script/script_binding.h"

namespace vex {

namespace {

// The key's value converted to a string, left on the stack; null when the
// key is absent.
const char* stringProp(const PropReader& r, const char* key) {
  if (!hasProp(r, key)) return nullptr;
  duk_get_prop_string(r.ctx, r.obj, key);
  return duk_to_string(r.ctx, -1);
}

// The key's value as UTF-16 units in a block left on the stack; null when
// the key is absent.
const uint16_t* unitsProp(const PropReader& r, const char* key) {
  if (!hasProp(r, key)) return nullptr;
  duk_get_prop_string(r.ctx, r.obj, key);
  return pushTextUnitsOf(r.ctx, -1);
}

// duk_to_boolean of the key when present, else the fallback.
bool booleanProp(const PropReader& r, const char* key, bool fallback) {
  if (!hasProp(r, key)) return fallback;
  duk_get_prop_string(r.ctx, r.obj, key);
  const bool v = duk_to_boolean(r.ctx, -1) != 0;
  duk_pop(r.ctx);
  return v;
}

void setTextStep(duk_context* ctx, const PropReader& r, const char* key, AnnotTextKey which) {
  const duk_idx_t top = duk_get_top(ctx);
  const uint16_t* units = unitsProp(r, key);
  if (units != nullptr) {
    const AnnotTarget t = thisAnnot(ctx);
    (void)setAnnotText(t.doc, t.annot, which, units);
  }
  duk_set_top(ctx, top);
}

// A built-in icon from the key's name, when the key is present.
void iconStep(duk_context* ctx, const PropReader& r, const char* key, int32_t (*fromName)(const char*)) {
  const duk_idx_t top = duk_get_top(ctx);
  const char* name = stringProp(r, key);
  if (name != nullptr) {
    const AnnotTarget t = thisAnnot(ctx);
    (void)apiSetAnnotIcon(t.doc, t.annot, fromName(name));
  }
  duk_set_top(ctx, top);
}

}  // namespace

duk_ret_t annotSetProps(duk_context* ctx) {
  const duk_idx_t arguments = duk_get_top(ctx);
  AnnotTarget t = changingAnnot(ctx);
  if (arguments == 0) duk_push_undefined(ctx);  // the engine's lookup error follows, as for any non-object
  const PropReader r{ctx, 0};
  const duk_idx_t top = duk_get_top(ctx);
  const int32_t type = t.annot->annotType();

  // Kind steps.
  if (type == ANNOT_STAMP) iconStep(ctx, r, "AP", stampIconFromName);
  if (type == ANNOT_LINE) {
    const char* begin = stringProp(r, "arrowBegin");
    const char* end = stringProp(r, "arrowEnd");
    const int32_t start = static_cast<int32_t>(lineEndingFromName(begin));
    const int32_t finish = static_cast<int32_t>(lineEndingFromName(end));
    t = thisAnnot(ctx);
    (void)apiSetAnnotLineStyle(t.doc, t.annot, (finish << 16) | start);
    duk_set_top(ctx, top);
  }
  if (type == ANNOT_FILE_ATTACHMENT) iconStep(ctx, r, "attachIcon", attachIconFromName);
  if (type == ANNOT_FREE_TEXT) {
    GrowArray<FixedPoint> points;
    const Status s = readPointListProp(r, "callout", &points);
    // A refused list (too long, no memory) changes nothing; past this point
    // no engine call until the points are freed.
    const AnnotLife life = isOk(s) ? annotOfThis(ctx, &t) : AnnotLife::live;
    if (isOk(s) && life == AnnotLife::live) setFreeTextCallout(t.doc, t.annot, points.data(), points.size());
    points.clear();
    if (life != AnnotLife::live) raiseScriptError(ctx, kDeadObjectError);  // the getters destroyed it
  }
  if (type == ANNOT_TEXT) {
    iconStep(ctx, r, "noteIcon", textIconFromName);
    const FixedPoint p = readPointProp(r, "point", FixedPoint{fixedFromInt(-1), fixedFromInt(-1)});
    if (p.x >= 0 && p.y >= 0) movePointTo(thisAnnot(ctx), p);
  }
  if (type == ANNOT_WIDGET) {
    const double v = readNumberProp(r, "textSize");
    Fixed26 size = 0;
    if (fixedFromScriptNumber(v, &size) && size > 0) {
      t = thisAnnot(ctx);
      (void)apiSetAnnotEditTextSize(t.doc, t.annot, size);
    }
  }

  // Every kind.
  setTextStep(ctx, r, "author", AnnotTextKey::title);
  setTextStep(ctx, r, "contents", AnnotTextKey::contents);

  {
    t = thisAnnot(ctx);
    const uint32_t fill = readColorProp(r, "fillColor", apiGetAnnotFillColor(t.annot));
    t = thisAnnot(ctx);
    (void)apiSetAnnotFillColor(t.doc, t.annot, fill);
  }
  {
    t = thisAnnot(ctx);
    const bool hide = booleanProp(r, "hidden", apiIsAnnotHide(t.annot));
    t = thisAnnot(ctx);
    apiSetAnnotHide(t.doc, t.annot, hide);
  }
  {
    t = thisAnnot(ctx);
    const bool lock = booleanProp(r, "lock", apiIsAnnotLocked(t.annot));
    t = thisAnnot(ctx);
    apiSetAnnotLock(t.doc, t.annot, lock);
  }
  {
    const uint16_t* units = unitsProp(r, "name");
    if (units != nullptr) {
      t = thisAnnot(ctx);
      (void)apiSetAnnotName(t.doc, t.annot, units);
    }
    duk_set_top(ctx, top);
  }
  {
    const bool has = hasProp(r, "opacity");
    const double v = has ? readNumberProp(r, "opacity") : NAN;
    t = thisAnnot(ctx);
    uint32_t word = apiGetAnnotStrokeColor(t.annot);
    if (v >= 0) word = withOpacity(word, v);  // NaN and negatives keep the alpha
    (void)setAnnotStroke(t.doc, t.annot, word);
  }
  if (hasProp(r, "page")) {
    const int32_t n = intOrDefaultOf(readNumberProp(r, "page"), -1);
    if (n >= 0) {
      t = thisAnnot(ctx);
      duk_push_this(ctx);
      moveAnnotToPage(ctx, -1, t, n);
      duk_set_top(ctx, top);
    }
  }
  {
    t = thisAnnot(ctx);
    const bool readOnly = booleanProp(r, "readOnly", t.annot->isReadOnly() != 0);
    t = thisAnnot(ctx);
    MutexHold hold(&t.doc->mutex);
    (void)t.annot->setReadOnly(readOnly);
  }
  {
    t = thisAnnot(ctx);
    const uint32_t stroke = readColorProp(r, "strokeColor", apiGetAnnotStrokeColor(t.annot));
    t = thisAnnot(ctx);
    (void)setAnnotStroke(t.doc, t.annot, stroke);
  }
  setTextStep(ctx, r, "subject", AnnotTextKey::subject);
  if (hasProp(r, "width")) {
    const double v = readNumberProp(r, "width");
    Fixed26 width = 0;
    if (v >= 0 && fixedFromScriptNumber(v, &width)) {
      t = thisAnnot(ctx);
      (void)setAnnotWidth(t.doc, t.annot, width);
    }
  }
  duk_set_top(ctx, arguments);
  return pushNoOwnResult(ctx);
}

}  // namespace vex
