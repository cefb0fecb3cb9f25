// The Field object: how it is made (getField's search, the snapshot of the
// field's facts as plain properties, the accessors and the method table),
// how a member finds its live widget, and the finalizer that gives the page
// back.
#include "script/script_field.h"

#include <cstring>

#include "api/api_text.h"
#include "api/doc_handle.h"
#include "api/page_annots_api.h"
#include "api/page_fields_api.h"
#include "api/page_handle.h"
#include "document/pages/pdf_page.h"
#include "forms/annot_widget.h"
#include "forms/form_field.h"
#include "script/script_binding.h"
#include "script/script_doc_ref.h"
#include "script/script_field_parts.h"
#include "script/script_run_state.h"

namespace vex {

namespace {

// Hidden key of the widget's object number beside its slot: an address the
// page's list reuses for another annotation is not this widget.
constexpr const char* kAnnotObjKey = "\xFF\xFF" "annobj";

using NameGetter = int32_t (*)(DocHandle*, PdfAnnotBase*, Utf16Text*);

// The name's whole length in units; up to capacity of them copied to out.
// No engine call in here: the holder is gone before the caller pushes.
int64_t nameUnits(DocHandle* doc, PdfAnnotBase* annot, NameGetter get, uint16_t* out, int64_t capacity) {
  Utf16Text name;
  const int32_t n = get(doc, annot, &name);
  if (n <= 0 || name.get() == nullptr) return 0;
  if (out != nullptr && capacity > 0) memcpy(out, name.get(), static_cast<size_t>(n < capacity ? n : capacity) * 2);
  return n;
}

// Pushes the name as the engine's text, sized from the name itself.
void pushName(duk_context* ctx, DocHandle* doc, PdfAnnotBase* annot, NameGetter get) {
  const int64_t n = nameUnits(doc, annot, get, nullptr, 0);
  auto* units = static_cast<uint16_t*>(duk_push_fixed_buffer(ctx, (static_cast<size_t>(n) + 1) * sizeof(uint16_t)));
  nameUnits(doc, annot, get, units, n);  // the buffer came zeroed: terminated
  auto* text = static_cast<char*>(duk_push_fixed_buffer(ctx, static_cast<size_t>(n) * 3 + 1));
  const size_t bytes = unitsToEngineText(units, text, -1);
  duk_push_lstring(ctx, text, bytes);
  duk_remove(ctx, -2);
  duk_remove(ctx, -2);
}

bool sameName(DocHandle* doc, PdfAnnotBase* annot, const uint16_t* wanted, int64_t length) {
  Utf16Text name;
  const int32_t n = apiGetAnnotFieldFullName(doc, annot, &name);
  return n > 0 && n == length && name.get() != nullptr &&
         memcmp(name.get(), wanted, static_cast<size_t>(n) * sizeof(uint16_t)) == 0;
}

struct Match {
  PdfPage* page = nullptr;
  PdfAnnotBase* annot = nullptr;
};

// The first widget whose full name is wanted (whole, unit by unit), its page
// referenced and loaded for the caller. Pages without a match are given
// back at once. No engine call in here.
Match findWidget(DocHandle* doc, const uint16_t* wanted, int64_t length) {
  if (length <= 0) return {};
  const int32_t pages = doc->getPageCount();
  for (int32_t i = 0; i < pages; i++) {
    PdfPage* page = doc->getPage(i);
    if (page == nullptr) continue;
    if (loadPageContent(doc, page, nullptr) == 0) {
      doc->releasePage(page);
      continue;
    }
    const int32_t n = apiGetAnnotCount(doc, page);
    for (int32_t j = 0; j < n; j++) {
      PdfAnnotBase* a = apiGetAnnot(doc, page, j);
      if (a != nullptr && fieldWidgetOf(a) != nullptr && sameName(doc, a, wanted, length)) return {page, a};
    }
    releasePageContent(doc, page);
    doc->releasePage(page);
  }
  return {};
}

bool parentIsRadio(const AnnotWidget* w) {
  const FormField* parent = w->field != nullptr ? w->field->parent : nullptr;
  return parent != nullptr && parent->isRadio();
}

// Whether the widget is still one of its page's, and the page one of the
// document's (a removed page keeps no parent).
bool widgetStillThere(DocHandle* doc, PdfPage* page, PdfAnnotBase* annot, double objNum) {
  if (page == nullptr || annot == nullptr || page->parent == nullptr) return false;
  if (!apiAnnotInPage(doc, page, annot)) return false;
  return static_cast<double>(annot->annotObjNum()) == objNum && fieldWidgetOf(annot) != nullptr;
}

const char* typeName(int32_t kind, int32_t flags, bool parentRadio) {
  if (kind == 0) return "text";
  if (kind == kKindButton && (flags & (kFieldRadio | kFieldPushbutton)) == 0) return "checkbox";
  if (kind == kKindButton && (flags & kFieldRadio) != 0) return "radiobutton";
  if (parentRadio) return "radiobutton";
  if (kind == kKindButton && (flags & kFieldPushbutton) != 0) return "button";
  if (kind == kKindSignature) return "signature";
  if (kind == kKindChoice) return (flags & kFieldCombo) != 0 ? "combobox" : "listbox";
  return "text";
}

const char* styleName(int32_t kind, int32_t flags, bool parentRadio) {
  if (kind == kKindButton && (flags & (kFieldRadio | kFieldPushbutton)) == 0) return "check";
  if (kind == kKindButton && (flags & kFieldRadio) != 0) return "circle";
  if (parentRadio) return "circle";
  return "";
}

duk_ret_t fieldFinalize(duk_context* ctx) {
  if (!isObjectOfKind(ctx, 0, ScriptKind::field)) return 0;
  auto* doc = static_cast<DocHandle*>(objectSlot(ctx, 0, ScriptKind::field, 1));
  auto* page = static_cast<PdfPage*>(objectSlot(ctx, 0, ScriptKind::field, 2));
  // Only an entry still recorded is given back (the end of the run may have
  // given them all back already); a closed document goes with its last one.
  if (doc != nullptr && page != nullptr) runStateOf(ctx)->registry.releasePage(doc, page);
  clearObjectKind(ctx, 0);
  return 0;
}

#define VEX_FN(name, fn) {name, fn, DUK_VARARGS}

const duk_function_list_entry kMethods[] = {
    VEX_FN("deleteItemAt", fieldDeleteItemAt), VEX_FN("getItemAt", fieldGetItemAt),
    VEX_FN("insertItemAt", fieldInsertItemAt), VEX_FN("signatureValidate", fieldSignatureValidate),
    VEX_FN("buttonGetCaption", answerNull), VEX_FN("buttonGetIcon", answerNull), VEX_FN("getArray", answerNull),
    VEX_FN("getLock", answerNull), VEX_FN("signatureGetModifications", answerNull),
    VEX_FN("signatureGetSeedValue", answerNull), VEX_FN("signatureInfo", answerNull),
    VEX_FN("defaultIsChecked", answerFalse), VEX_FN("isBoxChecked", answerFalse),
    VEX_FN("isDefaultChecked", answerFalse), VEX_FN("signatureSign", answerFalse),
    VEX_FN("browseForFileToSubmit", answerNoOwnResult), VEX_FN("buttonSetCaption", answerNoOwnResult),
    VEX_FN("buttonSetIcon", answerNoOwnResult), VEX_FN("checkThisBox", answerNoOwnResult),
    VEX_FN("clearItems", answerNoOwnResult), VEX_FN("setAction", answerNoOwnResult),
    VEX_FN("setFocus", answerNoOwnResult), VEX_FN("setItems", answerNoOwnResult),
    VEX_FN("setLock", answerNoOwnResult), VEX_FN("signatureSetSeedValue", answerNoOwnResult),
    {nullptr, nullptr, 0}};

}  // namespace

FieldTarget thisField(duk_context* ctx) {
  duk_push_this(ctx);
  DocHandle* doc = liveDocument(ctx, -1, ScriptKind::field, 1);
  auto* page = static_cast<PdfPage*>(objectSlot(ctx, -1, ScriptKind::field, 2));
  auto* annot = static_cast<PdfAnnotBase*>(objectSlot(ctx, -1, ScriptKind::field, 3));
  duk_get_prop_string(ctx, -1, kAnnotObjKey);
  const double objNum = duk_get_number_default(ctx, -1, -1);
  duk_pop_2(ctx);
  if (!widgetStillThere(doc, page, annot, objNum)) raiseScriptError(ctx, kDeadObjectError);
  AnnotWidget* w = fieldWidgetOf(annot);
  return FieldTarget{doc, page, annot, w, apiGetAnnotFieldType(doc, annot), apiGetAnnotFieldFlag(doc, annot),
                  parentIsRadio(w)};
}

ButtonClass buttonClassOf(const FieldTarget& f) {
  if (f.kind == kKindButton && (f.flags & (kFieldRadio | kFieldPushbutton)) == 0) return ButtonClass::check;
  if ((f.kind == kKindButton && (f.flags & kFieldRadio) != 0) || f.parentRadio) return ButtonClass::radio;
  if (f.kind == kKindButton && (f.flags & kFieldPushbutton) != 0) return ButtonClass::push;
  return ButtonClass::none;
}

bool fixedOf(duk_context* ctx, duk_idx_t idx, double limit, Fixed26* out) {
  if (!duk_is_number(ctx, idx)) return false;
  const double v = duk_get_number(ctx, idx);
  if (!(v >= -limit && v <= limit)) return false;  // NaN and infinities too
  *out = fixedFromFloat(static_cast<float>(v));
  return true;
}

namespace {

duk_ret_t answerOne(duk_context* ctx) {
  duk_push_int(ctx, 1);
  return 1;
}

}  // namespace

void pushFieldObject(duk_context* ctx, DocHandle* doc, uint64_t serial, PdfPage* page, PdfAnnotBase* annot) {
  AnnotWidget* w = fieldWidgetOf(annot);
  if (w == nullptr || page == nullptr) {
    duk_push_null(ctx);
    return;
  }
  const int32_t kind = apiGetAnnotFieldType(doc, annot);
  const int32_t flags = apiGetAnnotFieldFlag(doc, annot);
  const bool parentRadio = parentIsRadio(w);
  const int32_t maxLen = kind == kKindText ? apiGetAnnotEditMaxlen(doc, annot) : 0;
  const int32_t items = kind == kKindChoice ? w->getItemCount() : 0;

  const duk_idx_t obj = duk_push_object(ctx);
  // Kind and slots first: from here the finalizer gives the page back,
  // whatever happens to the rest of the building.
  setObjectKind(ctx, obj, ScriptKind::field);
  putDocument(ctx, obj, 1, doc, serial);
  putSlot(ctx, obj, 2, page);
  putSlot(ctx, obj, 3, annot);
  duk_push_number(ctx, annot->annotObjNum());
  duk_put_prop_string(ctx, obj, kAnnotObjKey);
  duk_push_c_function(ctx, fieldFinalize, 1);
  duk_set_finalizer(ctx, obj);

  PropertyBuilder b(ctx, obj);
  b.functions(kMethods);
  duk_push_c_function(ctx, answerOne, DUK_VARARGS);  // buttonImportIcon answers 1
  duk_put_prop_string(ctx, obj, "buttonImportIcon");
  b.string("alignment", "left", false);
  b.string("borderStyle", "solid", false);
  b.integer("buttonAlignX", 50, false);
  b.integer("buttonAlignY", 50, false);
  b.boolean("buttonFitBounds", true, false);
  b.integer("buttonPosition", 0, false);
  b.integer("buttonScaleHow", 0, false);
  b.integer("buttonScaleWhen", 0, false);
  b.integer("calcOrderIndex", 0, false);
  b.integer("charLimit", maxLen, false);
  b.boolean("comb", false, false);
  b.boolean("commitOnSelChange", false, false);
  b.boolean("doNotScroll", false, false);
  b.boolean("doNotSpellCheck", false, false);
  b.boolean("delay", false, false);
  b.integer("display", 0, false);
  b.boolean("editable", false, false);
  b.boolean("fileSelect", false, false);
  b.accessor("fillColor", fieldGetFillColor, fieldSetFillColor);
  b.boolean("hidden", false, false);
  b.string("highlight", "none", false);
  b.accessor("lineWidth", fieldGetLineWidth, fieldSetLineWidth);
  b.boolean("multiline", kind == kKindText && (flags & kFieldMultiline) != 0, false);
  b.boolean("multipleSelection", kind == kKindChoice && (flags & kFieldMultiSelect) != 0, false);
  pushName(ctx, doc, annot, apiGetAnnotFieldFullName);
  duk_dup_top(ctx);
  duk_put_prop_string(ctx, obj, "name");
  duk_put_prop_string(ctx, obj, "submitName");
  b.integer("numItems", items, false);
  b.boolean("password", kind == kKindText && (flags & kFieldPassword) != 0, false);
  b.accessor("readonly", fieldGetReadOnly, fieldSetReadOnly);
  b.accessor("rect", fieldGetRect, fieldSetRect);
  b.boolean("required", false, false);
  b.boolean("richText", false, false);
  b.boolean("richValue", false, false);
  b.integer("rotation", 0, false);
  b.accessor("strokeColor", fieldGetStrokeColor, fieldSetStrokeColor);
  b.string("style", styleName(kind, flags, parentRadio), false);
  b.accessor("textColor", fieldGetTextColor, fieldSetTextColor);
  b.string("textFont", "unknown", false);
  b.accessor("textSize", fieldGetTextSize, fieldSetTextSize);
  b.string("type", typeName(kind, flags, parentRadio), true);
  duk_push_string(ctx, "userName");
  pushName(ctx, doc, annot, apiGetAnnotFieldName);
  duk_def_prop(ctx, obj, kReadOnlyValue);
  b.accessor("value", fieldGetValue, fieldSetValue);
  b.accessor("valueAsString", fieldGetValue, fieldSetValue);
  b.accessor("defaultValue", fieldGetValue, nullptr);  // the same text, read-only
}

duk_ret_t docGetField(duk_context* ctx) {
  DocHandle* doc = thisDocument(ctx);
  if (duk_get_top(ctx) < 1 || !duk_is_string(ctx, 0)) {
    duk_push_null(ctx);
    return 1;
  }
  duk_set_top(ctx, 1);
  const uint16_t* wanted = pushUtf16Of(ctx, 0);  // stays on the stack during the search
  int64_t length = 0;
  while (wanted[length] != 0) length++;
  const Match m = findWidget(doc, wanted, length);
  if (m.page == nullptr) {
    duk_push_null(ctx);
    return 1;
  }
  ScriptRunState* run = runStateOf(ctx);
  if (run->registry.holdPage(doc, m.page) != Status::ok) {
    releasePageContent(doc, m.page);
    doc->releasePage(m.page);
    raiseScriptError(ctx, kOutOfMemoryError);
  }
  // From here the registry holds the page: an engine error below leaves it
  // to the end of the run.
  pushFieldObject(ctx, doc, liveSerialOf(ctx, doc), m.page, m.annot);
  duk_push_this(ctx);
  if (duk_is_undefined(ctx, -1)) {
    duk_pop(ctx);
    duk_push_global_object(ctx);
  }
  duk_put_prop_string(ctx, -2, "doc");
  return 1;
}

}  // namespace vex
