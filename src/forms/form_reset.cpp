// Form reset (every selected field back to its DV, with its appearances)
// and the widget's reset and submit operations: whether it resets, the
// reset itself, the submission target and the submission body.
#include <cstring>
#include <memory>
#include <new>

#include "base/mem.h"
#include "base/mem_block.h"
#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/navigation/action.h"
#include "forms/acro_form.h"
#include "forms/annot_widget.h"
#include "forms/form_field.h"

namespace vex {

namespace {

bool isName(const PdfObject& v, const char* text) {
  return v.kind == KIND_NAME && v.name != nullptr && std::strcmp(v.name, text) == 0;
}

// Whether the field's own dictionary is a widget's too.
bool fieldIsWidget(const FormField* f) {
  if (f->document == nullptr) return false;
  PdfValue dict;
  f->document->getIndirectObject(dict.get(), f->reference.objNum, f->reference.gen);
  return dict->kind == KIND_DICT && dictFind(dict->dict, "Subtype") != nullptr;
}

// Runs fn on every widget of the field: the loaded one it is bound to, and a
// temporary widget for each widget object that no loaded widget shows (a
// page never opened), so that its appearance follows too. The field's link
// to its loaded widget is kept.
template <typename Fn>
void forEachWidget(FormField* f, AcroForm* form, Fn fn) {
  AnnotWidget* loaded = f->widget;
  if (loaded != nullptr) fn(loaded);
  GrowArray<FieldRef> refs;
  if (fieldIsWidget(f)) (void)refs.append(f->reference);
  for (const FieldRef& r : f->widgetRefs) {
    if (r.objNum != f->reference.objNum) (void)refs.append(r);
  }
  for (const FieldRef& r : refs) {
    if (loaded != nullptr && loaded->refNum == r.objNum) continue;
    PdfValue dict;
    f->document->getIndirectObject(dict.get(), r.objNum, r.gen);
    if (dict->kind != KIND_DICT) continue;
    std::unique_ptr<AnnotWidget> temp(new (std::nothrow) AnnotWidget());
    if (temp == nullptr) return;
    temp->refNum = r.objNum;
    temp->refGen = r.gen;
    temp->load(f->document, form, dict->dict);
    if (temp->field == f) fn(temp.get());
    temp.reset();
    f->widget = loaded;
  }
}

// V := a copy of DV in memory and in the field's dictionary (a null DV
// removes V); recorded when the dictionary changed.
void writeValueFromDefault(FormField* f) {
  clearValue(&f->value);
  (void)copyValue(&f->value, &f->defaultValue);
  if (f->document == nullptr) return;
  PdfValue dict;
  f->document->getIndirectObject(dict.get(), f->reference.objNum, f->reference.gen);
  if (dict->kind != KIND_DICT) return;
  if (f->defaultValue.kind == KIND_NULL) {
    if (dictFind(dict->dict, "V") == nullptr) return;
    dictRemove(dict->dict, "V");
  } else if (!dictSet(dict->dict, "V", &f->defaultValue)) {
    return;
  }
  (void)storeFieldDict(f->document, f->reference.objNum, f->reference.gen, dict->dict);
}

// The index of the option whose export value, else whose text, equals the
// string byte for byte; -1 when none does.
int32_t optionMatching(const FormField* f, const PdfObject& dv) {
  const int32_t n = f->getOptionCount();
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < n; ++i) {
      const ByteString* t = pass == 0 ? f->getOptionValue(i) : f->getOptionText(i);
      if (t != nullptr && t->length == dv.length && (dv.length == 0 || std::memcmp(t->bytes, dv.bytes, dv.length) == 0))
        return i;
    }
  }
  return -1;
}

}  // namespace

void FormField::reset(AcroForm* form, const FieldSelection* selection) {
  if (selection != nullptr && selection->isExcluded(this)) return;
  if (kind == FIELD_KIND_TEXT) {
    OwnedBytes dv;
    if (defaultValue.kind == KIND_STRING) {
      (void)setByteString(&dv, defaultValue.bytes, defaultValue.length);
    } else {
      (void)setByteString(&dv, "\xFE\xFF", 2);
    }
    forEachWidget(this, form, [&](AnnotWidget* w) { (void)w->setEditText(&dv, nullptr, 1); });
    // V follows DV even where no appearance could be written.
    setValue(&dv);
  } else if (isCheckBox() && checkValueHolder() == this) {
    // The unnamed kids of a check-box group are its widgets: the group's
    // field resets them, each on where DV names its on state.
    const bool on = defaultValue.kind == KIND_NAME && !isName(defaultValue, "Off");
    forEachWidget(this, form, [&](AnnotWidget* w) { w->setCheckValue(on); });
    const char* state = on && defaultValue.name != nullptr ? defaultValue.name : "Off";
    for (auto& kid : kids) {
      if (kid->isCheckBox() && kid->checkValueHolder() == this)
        forEachWidget(kid.get(), form, [&](AnnotWidget* w) { w->setAppearanceState(state); });
    }
    setCheckState(state);
  } else if (isRadio()) {
    const char* state = defaultValue.kind == KIND_NAME && defaultValue.name != nullptr ? defaultValue.name : "Off";
    for (auto& kid : kids) {
      forEachWidget(kid.get(), form, [&](AnnotWidget* w) { w->setAppearanceState(state); });
    }
    // Widgets listed directly under the group (without a Parent of their own).
    for (const FieldRef& r : widgetRefs) {
      if (r.objNum == reference.objNum) continue;
      PdfValue dict;
      document->getIndirectObject(dict.get(), r.objNum, r.gen);
      if (dict->kind != KIND_DICT) continue;
      std::unique_ptr<AnnotWidget> temp(new (std::nothrow) AnnotWidget());
      if (temp == nullptr) break;
      AnnotWidget* loaded = widget;
      temp->refNum = r.objNum;
      temp->refGen = r.gen;
      temp->load(document, form, dict->dict);
      temp->setAppearanceState(state);
      temp.reset();
      widget = loaded;
    }
    writeValueFromDefault(this);
  } else if (isCombo() && defaultValue.kind == KIND_STRING) {
    const int32_t index = optionMatching(this, defaultValue);
    if (index >= 0) {
      bool shown = false;
      forEachWidget(this, form, [&](AnnotWidget* w) { shown = w->setComboItem(index) || shown; });
      if (!shown) (void)setComboSelection(index);
    }
  }
  for (auto& kid : kids) kid->reset(form, selection);
}

void AcroForm::resetForm(const PdfArray* list, int32_t flags) {
  FieldSelection selection;
  selectFields(this, list, flags, &selection);
  for (FormField* f : selection.fields) f->reset(this, &selection);
}

bool AnnotWidget::isResetButton() const {
  if (action != nullptr && action->kind == ACTION_RESET_FORM) return true;
  return field != nullptr && field->xfaAction == 2;
}

bool AnnotWidget::performReset() {
  if (form == nullptr) return false;
  if (action != nullptr && action->kind == ACTION_RESET_FORM) {
    const ActionResetForm* reset = static_cast<const ActionResetForm*>(action.get());
    form->resetForm(&reset->fields, reset->flags);
    return true;
  }
  if (field != nullptr && field->xfaAction == 2) {
    form->resetForm(nullptr, 0);
    return true;
  }
  return false;
}

namespace {

// The first name with bytes of the submit action's filespec (the file or URL it names).
const ByteString* submitFileName(const Action* action) {
  if (action == nullptr || action->kind != ACTION_SUBMIT_FORM) return nullptr;
  const FileSpec& f = static_cast<const ActionSubmitForm*>(action)->file;
  for (const ByteString* name : {&f.f, &f.dos, &f.mac, &f.unixName}) {
    if (name->length > 0) return name;
  }
  return nullptr;
}

bool xfaSubmit(const FormField* f) { return f != nullptr && f->xfaAction == 1 && f->xfaTarget != nullptr; }

// Units of a UTF-8 text, whole, with a terminating 0.
bool utf8ToUnits(const char* text, GrowArray<uint16_t>* out) {
  out->truncate(0);
  const int64_t n = static_cast<int64_t>(std::strlen(text));
  if (n + 1 > INT32_MAX || !out->reserve(n + 1)) return false;
  const int32_t got = utf8ToUtf16(text, out->data(), static_cast<int32_t>(n));
  for (int32_t i = 0; i < got; ++i) (void)out->append(out->data()[i]);
  return out->append(0);
}

}  // namespace

bool AnnotWidget::getSubmitTarget(MemBlock<char>* utf8) const {
  if (utf8 == nullptr) return false;
  if (const ByteString* name = submitFileName(action.get())) {
    const int64_t room = int64_t{name->length} * 3 + 8;
    if (room > INT32_MAX || !utf8->allocate(static_cast<size_t>(room) + 1)) return false;
    (void)pdfTextToUtf8(name, utf8->get(), static_cast<int32_t>(room));
    return true;
  }
  if (xfaSubmit(field)) {
    const size_t n = std::strlen(field->xfaTarget.get());
    if (!utf8->allocate(n + 1)) return false;
    std::memcpy(utf8->get(), field->xfaTarget.get(), n + 1);
    return true;
  }
  return false;
}

bool AnnotWidget::getSubmitParams(GrowArray<uint16_t>* out) const {
  if (out == nullptr) return false;
  MemBlock<char> target;
  if (!getSubmitTarget(&target)) return false;
  GrowArray<uint16_t> units;
  if (!utf8ToUnits(target.get(), &units)) return false;
  const bool mail = units.size() - 1 >= 8 && units[0] == 'm' && units[1] == 'a' && units[2] == 'i' &&
                    units[3] == 'l' && units[6] == ':';
  const PdfArray* list = nullptr;
  int32_t flags = 0;
  if (submitFileName(action.get()) != nullptr) {
    const ActionSubmitForm* submit = static_cast<const ActionSubmitForm*>(action.get());
    list = &submit->fields;
    flags = submit->flags;
  }
  char* body = nullptr;
  if (form != nullptr) body = mail ? form->exportFormXml(list, flags) : form->submitText(list, flags);
  const bool ok = utf8ToUnits(body != nullptr ? body : "", out);
  memFree(body);
  return ok;
}

}  // namespace vex
