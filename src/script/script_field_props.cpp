// The live accessors of the Field object (colours, border width, text size,
// read-only state, rectangle) and signatureValidate. Each checks its Field
// first, reads its argument, then calls the API-layer operation; numbers
// that are not finite or are far outside any page (and widths that are not
// positive) change nothing.
#include <mutex>

#include "annots/pdf_annot.h"
#include "api/doc_handle.h"
#include "api/page_annot_props_api.h"
#include "api/page_fields_api.h"
#include "base/fixed26.h"
#include "document/file/mutex_hold.h"
#include "forms/annot_widget.h"
#include "script/script_color.h"
#include "script/script_field_parts.h"

namespace vex {

namespace {

// The largest coordinate, width or size a script may set, in points.
constexpr double kMaxLength = 1048576;

PdfAnnot* annotOf(const FieldTarget& f) { return static_cast<PdfAnnot*>(f.annot); }

double toNumber(Fixed26 v) { return static_cast<double>(v) / 67108864.0; }

// ["RGB", r, g, b] for a colour word that shows (alpha not 0), else ["T"].
void pushColor(duk_context* ctx, uint32_t c) {
  duk_push_array(ctx);
  if ((c >> 24) == 0) {
    duk_push_string(ctx, "T");
    duk_put_prop_index(ctx, -2, 0);
    return;
  }
  duk_push_string(ctx, "RGB");
  duk_put_prop_index(ctx, -2, 0);
  for (duk_uarridx_t i = 0; i < 3; i++) {
    duk_push_number(ctx, static_cast<double>((c >> (16 - 8 * i)) & 0xFF) / 255.0);
    duk_put_prop_index(ctx, -2, i + 1);
  }
}

// The three colours: what each reads and writes.
using ColorGet = uint32_t (*)(const FieldTarget& f);
using ColorSet = void (*)(const FieldTarget& f, uint32_t color);

duk_ret_t getColor(duk_context* ctx, ColorGet get) {
  const FieldTarget f = thisField(ctx);
  pushColor(ctx, get(f));
  return 1;
}

// Any value: an unknown or missing colour array sets transparent.
duk_ret_t setColor(duk_context* ctx, ColorSet set) {
  const FieldTarget f = thisField(ctx);
  set(f, colorFromArray(ctx, 0));
  return 0;
}

uint32_t fillOf(const FieldTarget& f) { return apiGetAnnotFillColor(annotOf(f)); }
uint32_t strokeOf(const FieldTarget& f) { return apiGetAnnotStrokeColor(annotOf(f)); }
uint32_t textOf(const FieldTarget& f) { return apiGetAnnotEditTextColor(f.doc, f.annot); }
void setFill(const FieldTarget& f, uint32_t c) { apiSetAnnotFillColor(f.doc, annotOf(f), c); }
void setStroke(const FieldTarget& f, uint32_t c) { apiSetAnnotStrokeColor(f.doc, annotOf(f), c); }
void setText(const FieldTarget& f, uint32_t c) { apiSetAnnotEditTextColor(f.doc, f.annot, c); }

}  // namespace

duk_ret_t fieldGetFillColor(duk_context* ctx) { return getColor(ctx, fillOf); }
duk_ret_t fieldSetFillColor(duk_context* ctx) { return setColor(ctx, setFill); }
duk_ret_t fieldGetStrokeColor(duk_context* ctx) { return getColor(ctx, strokeOf); }
duk_ret_t fieldSetStrokeColor(duk_context* ctx) { return setColor(ctx, setStroke); }
duk_ret_t fieldGetTextColor(duk_context* ctx) { return getColor(ctx, textOf); }
duk_ret_t fieldSetTextColor(duk_context* ctx) { return setColor(ctx, setText); }

duk_ret_t fieldGetLineWidth(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  duk_push_number(ctx, toNumber(apiGetAnnotStrokeWidth(annotOf(f))));
  return 1;
}

duk_ret_t fieldSetLineWidth(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  Fixed26 width = 0;
  if (fixedOf(ctx, 0, kMaxLength, &width) && width > 0) apiSetAnnotStrokeWidth(f.doc, annotOf(f), width);
  return 0;
}

duk_ret_t fieldGetTextSize(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  duk_push_number(ctx, toNumber(apiGetAnnotEditTextSize(f.doc, f.annot)));
  return 1;
}

duk_ret_t fieldSetTextSize(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  Fixed26 size = 0;
  // 0 is the automatic size; every widget with text takes one (combo boxes
  // too), so the widget is called directly, under the document mutex.
  if (fixedOf(ctx, 0, kMaxLength, &size) && size >= 0) {
    MutexHold hold(&f.doc->mutex);
    f.widget->setTextSize(size);
  }
  return 0;
}

duk_ret_t fieldGetReadOnly(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  duk_push_boolean(ctx, apiIsAnnotReadOnly(annotOf(f)));
  return 1;
}

duk_ret_t fieldSetReadOnly(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  const bool on = duk_get_boolean(ctx, 0) != 0;
  apiSetAnnotReadOnly(f.doc, annotOf(f), on);
  return 0;
}

duk_ret_t fieldGetRect(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  FixedRect r;
  apiGetAnnotRect(f.doc, f.page, annotOf(f), &r);
  const Fixed26 v[4] = {r.x0, r.y0, r.x1, r.y1};
  duk_push_array(ctx);
  for (duk_uarridx_t i = 0; i < 4; i++) {
    duk_push_number(ctx, toNumber(v[i]));
    duk_put_prop_index(ctx, -2, i);
  }
  return 1;
}

duk_ret_t fieldSetRect(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  if (!duk_is_object(ctx, 0)) return 0;
  Fixed26 v[4] = {0, 0, 0, 0};
  for (duk_uarridx_t i = 0; i < 4; i++) {
    duk_get_prop_index(ctx, 0, i);
    // A missing element counts 0; any other value must be a usable number.
    const bool ok = duk_is_undefined(ctx, -1) || fixedOf(ctx, -1, kMaxLength, &v[i]);
    duk_pop(ctx);
    if (!ok) return 0;
  }
  FixedRect r;
  r.x0 = v[0];
  r.y0 = v[1];
  r.x1 = v[2];
  r.y1 = v[3];
  apiSetAnnotRect(f.doc, f.page, annotOf(f), r);
  return 0;
}

duk_ret_t fieldSignatureValidate(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  int32_t answer = -1;
  if (f.kind == kKindSignature) {
    SignatureRecord* record = apiGetAnnotSign(f.doc, f.annot);
    // The scripting codes: 0 unsigned, 2 invalid, 3 valid (verifySign 0).
    answer = record == nullptr ? 0 : f.doc->verifySign(record) == 0 ? 3 : 2;
  }
  duk_push_int(ctx, answer);
  return 1;
}

}  // namespace vex
