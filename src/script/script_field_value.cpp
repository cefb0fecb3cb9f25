// The value of a Field ("value", "valueAsString", "defaultValue") and the
// options of choice fields (getItemAt, insertItemAt, deleteItemAt). Texts
// go to the engine sized from the text itself; numbers that are NaN or
// outside 32 bits leave the field as it is.
#include <cstring>

#include "api/doc_handle.h"
#include "api/page_field_choices_api.h"
#include "api/page_fields_api.h"
#include "base/byte_string.h"
#include "base/number_text.h"
#include "base/pdf_object.h"
#include "forms/annot_widget.h"
#include "script/script_binding.h"
#include "script/script_doc_ref.h"
#include "script/script_field_parts.h"

namespace vex {

namespace {

bool isCombo(const FieldTarget& f) { return f.kind == kKindChoice && (f.flags & kFieldCombo) != 0; }

// The argument at idx as an int: false for a missing argument, NaN, and
// numbers outside 32 bits (after the engine's coercion).
bool intArgument(duk_context* ctx, duk_idx_t idx, int32_t* out) {
  if (idx >= duk_get_top(ctx)) return false;
  const double v = duk_to_number(ctx, idx);
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// Leading decimal digits after an optional sign, as an option index; false
// when they do not fit 32 bits (no digits count 0).
bool optionIndexOf(const char* text, int32_t* out) {
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') p++;
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    if (v > INT32_MAX) return false;
  }
  *out = static_cast<int32_t>(negative ? -v : v);
  return true;
}

// The string the value members give, as the field keeps it: null when
// there is none of its kind (push buttons, list boxes, signatures), else
// the bytes (possibly absent: "").
struct ValueText {
  bool none = true;
  const char* literal = nullptr;  // "On" or "Off"
  ByteString bytes;               // borrowed from the loaded field
};

ValueText valueOf(const FieldTarget& f) {
  ValueText v;
  if (f.kind == kKindButton || f.parentRadio) {
    const ButtonClass c = buttonClassOf(f);
    if (c == ButtonClass::check || c == ButtonClass::radio) {
      v.none = false;
      v.literal = apiGetAnnotCheckStatus(f.doc, f.annot).on ? "On" : "Off";
    }
  } else if (f.kind == kKindText) {
    v.none = false;
    if (const PdfObject* s = f.widget->getEditText()) {
      v.bytes.length = s->length;
      v.bytes.bytes = s->bytes;
    }
  } else if (isCombo(f)) {
    v.none = false;
    const int32_t sel = apiGetAnnotComboItemSel(f.doc, f.annot);
    const ByteString* text = sel >= 0 && sel < f.widget->getItemCount() ? f.widget->getItemText(sel) : nullptr;
    if (text != nullptr) v.bytes = *text;
  }
  return v;
}

// The PDF text string decoded for the engine (the default value too: a
// value a script set is kept as UTF-16, whose bytes are no text).
duk_ret_t pushValue(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  const ValueText v = valueOf(f);
  if (v.none) duk_push_null(ctx);
  else if (v.literal != nullptr) duk_push_string(ctx, v.literal);
  else if (v.bytes.bytes == nullptr || v.bytes.length <= 0) duk_push_string(ctx, "");
  else pushPdfText(ctx, &v.bytes);
  return 1;
}

int32_t optionCount(const FieldTarget& f) {
  if (f.kind != kKindChoice) return 0;
  return isCombo(f) ? apiGetAnnotComboItemCount(f.doc, f.annot) : apiGetAnnotListItemCount(f.doc, f.annot);
}

}  // namespace

duk_ret_t fieldGetValue(duk_context* ctx) { return pushValue(ctx); }


duk_ret_t fieldSetValue(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  duk_set_top(ctx, 1);
  if (!duk_is_string(ctx, 0)) {
    // Numbers are written in decimal; other values count 0.
    int32_t n = 0;
    if (duk_is_number(ctx, 0)) {
      const double v = duk_get_number(ctx, 0);
      if (!(v >= -2147483648.0 && v <= 2147483647.0)) return 0;  // the value stays
      n = static_cast<int32_t>(v);
    }
    char digits[16];
    digits[intToDecimal(digits, n)] = 0;
    duk_push_string(ctx, digits);
    duk_replace(ctx, 0);
  }
  duk_size_t bytes = 0;
  const char* text = duk_get_lstring(ctx, 0, &bytes);
  const bool on = bytes == 2 && memcmp(text, "On", 2) == 0;
  if (f.kind == kKindChoice) {
    int32_t index = 0;
    if (optionIndexOf(text, &index)) apiSetAnnotComboItem(f.doc, f.annot, index);  // combo boxes only
    return 0;
  }
  if (f.kind == kKindText) {
    auto* units = const_cast<uint16_t*>(pushUtf16Of(ctx, 0));
    int64_t length = 0;
    while (units[length] != 0) length++;
    if (length > INT32_MAX) return 0;
    const int32_t keep = maxLenCut(units, static_cast<int32_t>(length), apiGetAnnotEditMaxlen(f.doc, f.annot));
    units[keep] = 0;
    // With no face to set the text in a new value cannot be stored: the
    // script is told, as the application's own call answers false.
    if (apiSetAnnotEditTextFor(f.doc, f.annot, units, nullptr) == EditTextSet::noFace) {
      raiseScriptError(ctx, kInvalidSetError);
    }
    return 0;
  }
  switch (buttonClassOf(f)) {
    case ButtonClass::check:
      apiSetAnnotCheckValue(f.doc, f.annot, on);
      break;
    case ButtonClass::radio:
      // Only "On" changes a group: this button on, its siblings off.
      if (on && !apiGetAnnotCheckStatus(f.doc, f.annot).on) apiSetAnnotRadio(f.doc, f.annot);
      break;
    case ButtonClass::push:
    case ButtonClass::none:
      break;
  }
  return 0;
}

duk_ret_t fieldGetItemAt(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  int32_t index = -1;
  const bool exportValue = duk_get_top(ctx) >= 2 && duk_to_boolean(ctx, 1);
  const ByteString* text = nullptr;
  if (intArgument(ctx, 0, &index) && f.kind == kKindChoice && index >= 0 && index < f.widget->getItemCount()) {
    text = exportValue ? f.widget->getItemValue(index) : f.widget->getItemText(index);
  }
  // Decoded: options a script inserted are kept as UTF-16.
  pushPdfText(ctx, text);
  return 1;
}

duk_ret_t fieldInsertItemAt(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  const duk_idx_t arguments = duk_get_top(ctx);
  if (arguments < 1 || f.kind != kKindChoice) return pushNoOwnResult(ctx);
  int32_t index = 0;
  if (arguments >= 3 && !intArgument(ctx, 2, &index)) index = 0;  // NaN and the like: the front
  const int32_t count = optionCount(f);
  if (index < 0 || index > count) index = count;
  const uint16_t* value = pushUtf16Of(ctx, 0);
  const uint16_t* text = pushUtf16Of(ctx, arguments >= 2 ? 1 : 0);
  if (isCombo(f)) apiInsertAnnotComboItem(f.doc, f.annot, index, value, text);
  else apiInsertAnnotListItem(f.doc, f.annot, index, value, text);
  duk_set_top(ctx, arguments);
  return pushNoOwnResult(ctx);
}

duk_ret_t fieldDeleteItemAt(duk_context* ctx) {
  const FieldTarget f = thisField(ctx);
  const duk_idx_t arguments = duk_get_top(ctx);
  int32_t index = 0;
  if (f.kind == kKindChoice && intArgument(ctx, 0, &index)) {
    if (isCombo(f)) apiRemoveAnnotComboItem(f.doc, f.annot, index);
    else apiRemoveAnnotListItem(f.doc, f.annot, index);
  }
  duk_set_top(ctx, arguments);
  return pushNoOwnResult(ctx);
}

}  // namespace vex
