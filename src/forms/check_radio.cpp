// Check boxes and radio buttons: the on state of a widget, switching (AS on
// the widget, V on the field, the other members of a radio group off),
// the current state, the check mark drawn into an empty on appearance, and
// the repair of radio buttons whose On and Off appearances are the same.
#include "forms/check_radio.h"

#include <cstring>
#include <new>
#include <string>

#include "annots/annot_edit.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "base/number_text.h"
#include "base/path.h"
#include "document/file/object_store.h"
#include "document/file/object_walk.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "forms/annot_widget.h"
#include "forms/form_field.h"

namespace vex {

namespace {

constexpr const char* kOff = "Off";

// The widget's AP N dictionary as the document holds it now, or false.
bool loadNormalStates(AnnotWidget* w, PdfValue* n) {
  if (w->doc == nullptr || w->refNum == 0) return false;
  PdfValue dict, ap;
  w->doc->getIndirectObject(dict.get(), w->refNum, w->refGen);
  if (dict->kind != KIND_DICT) return false;
  resolveInto(w->doc, ap.get(), dictFind(dict->dict, "AP"));
  if (ap->kind != KIND_DICT) return false;
  resolveInto(w->doc, n->get(), dictFind(ap->dict, "N"));
  return (*n)->kind == KIND_DICT;
}

// The on state: the first key unless it is Off, then the second; null when
// the dictionary has no other key.
const char* onStateOf(const PdfDict* n) {
  if (n->count <= 0) return nullptr;
  const char* first = n->entries[0]->key();
  if (std::strcmp(first, kOff) != 0) return first;
  return n->count > 1 ? n->entries[1]->key() : nullptr;
}

// The widget shows the state's form of N (none when N lacks it).
void showState(AnnotWidget* w, const PdfDict* n, const char* name) {
  delete w->appearance;
  w->appearance = nullptr;
  const PdfObject* entry = name != nullptr ? dictFind(n, name) : nullptr;
  if (entry != nullptr) w->appearance = (new FormXObject())->bind(w->doc, entry);
}

// AS in memory and in the widget's dictionary.
void writeState(AnnotWidget* w, const char* name) {
  MemBlock<char> copy;
  const size_t len = std::strlen(name);
  if (copy.allocate(len + 1)) {
    std::memcpy(copy.get(), name, len + 1);
    w->state = std::move(copy);
  }
  AnnotDictEdit edit(w->doc, w->refNum, w->refGen);
  if (edit && dictSetName(edit.dict(), "AS", name)) (void)edit.commit();
}

// The check mark in an empty on appearance of a Rect of at least 9 x 9.
void writeCheckMark(AnnotWidget* w, FormXObject* form) {
  form->load();
  if (form->bbox.x1 != form->bbox.x0 && form->bbox.y1 != form->bbox.y0) return;
  auto ceilUnit = [](Fixed26 v) { return (v + FIXED26_ONE - 1) & ~(FIXED26_ONE - 1); };
  const Fixed26 wc = ceilUnit(fixedWrapSub(w->rect.x1, w->rect.x0));
  const Fixed26 hc = ceilUnit(fixedWrapSub(w->rect.y1, w->rect.y0));
  if (wc < 9 * FIXED26_ONE || hc < 9 * FIXED26_ONE) return;
  PathData path;
  pathInit(path);
  pathMoveTo(path, wc >> 3, hc >> 1);
  pathLineTo(path, wc / 3, hc >> 3);
  pathLineTo(path, wc - (wc >> 3), hc - (hc >> 3));
  char* ops = pathToOperators(path);
  pathReset(path);
  if (ops == nullptr) return;
  std::string text = "q\r\n2.000000 w\r\n";
  text += ops;
  text += "S\r\nQ\r\n";
  memFree(ops);
  const FixedRect box = {0, 0, wc, hc};
  (void)form->setContent(box, text.data(), static_cast<int32_t>(text.size()));
}

bool isName(const PdfObject& v, const char* text) {
  return v.kind == KIND_NAME && v.name != nullptr && std::strcmp(v.name, text) == 0;
}

}  // namespace

void AnnotWidget::setCheckValue(bool on) {
  if (field == nullptr || !field->isCheckBox()) return;
  PdfValue n;
  if (!loadNormalStates(this, &n)) return;
  const char* name = on ? onStateOf(n->dict) : kOff;
  if (name == nullptr) return;
  // The name is kept: writing AS may reload nothing, but N is ours.
  std::string chosen = name;
  writeState(this, chosen.c_str());
  field->setCheckState(chosen.c_str());
  showState(this, n->dict, chosen.c_str());
  if (on && appearance != nullptr) writeCheckMark(this, appearance);
}

int32_t AnnotWidget::getCheckStatus() const {
  if (field == nullptr || !field->isCheckBox()) return 0;
  const PdfObject& v = field->value;
  const char* text = v.kind == KIND_NAME ? v.name : v.kind == KIND_STRING ? reinterpret_cast<const char*>(v.bytes)
                                                                          : nullptr;
  if (text != nullptr && compareNoCase(text, "no") == 0) {
    PdfValue n;
    if (doc == nullptr) return 1;
    PdfValue dict, ap;
    doc->getIndirectObject(dict.get(), refNum, refGen);
    if (dict->kind != KIND_DICT) return 1;
    resolveInto(doc, ap.get(), dictFind(dict->dict, "AP"));
    if (ap->kind != KIND_DICT) return 1;
    resolveInto(doc, n.get(), dictFind(ap->dict, "N"));
    if (n->kind != KIND_DICT) return 1;
    if (n->dict->count == 0) return 0;
    return dictFind(n->dict, text) != nullptr ? 1 : 0;
  }
  return field->isCheckOn();
}

int32_t AnnotWidget::setRadio() {
  if (field == nullptr || field->parent == nullptr) return 0;
  field->parent->selectRadio(this);
  return 1;
}

void AnnotWidget::setRadioState(bool on) {
  if (field == nullptr) return;
  PdfValue n;
  if (!loadNormalStates(this, &n)) return;
  std::string name;
  if (on) {
    const char* onState = onStateOf(n->dict);
    if (onState == nullptr) return;
    name = onState;
  } else {
    name = kOff;
  }
  showState(this, n->dict, name.c_str());
  writeState(this, name.c_str());
}

void AnnotWidget::setAppearanceState(const char* name) {
  if (field == nullptr || name == nullptr) return;
  PdfValue n;
  if (!loadNormalStates(this, &n)) return;
  const std::string chosen = dictFind(n->dict, name) != nullptr ? name : kOff;
  showState(this, n->dict, dictFind(n->dict, name) != nullptr ? name : nullptr);
  writeState(this, chosen.c_str());
}

void FormField::setCheckState(const char* name) {
  if (!isCheckBox() || name == nullptr || isName(value, name) || document == nullptr) return;
  PdfValue dict;
  document->getIndirectObject(dict.get(), reference.objNum, reference.gen);
  if (dict->kind != KIND_DICT) return;
  PdfValue v;
  if (!setNameValue(v.get(), name)) return;
  if (!dictSetName(dict->dict, "V", name)) return;
  v.moveTo(&value);
  (void)storeFieldDict(document, reference.objNum, reference.gen, dict->dict);
  if (parent == nullptr || parent->options.size() <= 0) return;
  const bool on = std::strcmp(name, kOff) != 0;
  for (auto& kid : parent->kids) {
    if (kid.get() != this && kid->widget != nullptr) kid->widget->setCheckValue(on);
  }
  parent->setCheckState(on ? "Yes" : kOff);
}

int32_t FormField::isCheckOn() const {
  if (kind != FIELD_KIND_BUTTON || value.kind != KIND_NAME || value.name == nullptr || value.name[0] == 0) return 0;
  return std::strcmp(value.name, kOff) != 0 ? 1 : 0;
}

void FormField::selectRadio(AnnotWidget* chosen) {
  if (chosen == nullptr) return;
  for (auto& kid : kids) {
    if (kid->widget != nullptr) kid->widget->setRadioState(false);
  }
  chosen->setRadioState(true);
  const char* name = chosen->stateName();
  PdfValue v;
  if (!setNameValue(v.get(), name)) return;
  v.moveTo(&value);
  if (document == nullptr) return;
  PdfValue dict;
  document->getIndirectObject(dict.get(), reference.objNum, reference.gen);
  if (dict->kind != KIND_DICT || !dictSetName(dict->dict, "V", name)) return;
  (void)storeFieldDict(document, reference.objNum, reference.gen, dict->dict);
}

int32_t FormField::isRadioOn(const AnnotWidget* w) const {
  if (kind != FIELD_KIND_BUTTON || w == nullptr || w->state.get() == nullptr) return 0;
  return std::strcmp(w->state.get(), kOff);
}

namespace {

// The k of a quarter circle of radius rho: rho x 0.551784 (truncated).
Fixed26 kappaOf(Fixed26 rho) {
  return static_cast<Fixed26>((static_cast<__int128>(rho) * 37029596) / (int64_t{1} << 26));
}

void appendCircle(PathData& p, Fixed26 cx, Fixed26 cy, Fixed26 rho, bool counterclockwise) {
  const Fixed26 k = kappaOf(rho);
  pathMoveTo(p, cx - rho, cy);
  if (counterclockwise) {
    pathCurveTo(p, cx - rho, cy - k, cx - k, cy - rho, cx, cy - rho);
    pathCurveTo(p, cx + k, cy - rho, cx + rho, cy - k, cx + rho, cy);
    pathCurveTo(p, cx + rho, cy + k, cx + k, cy + rho, cx, cy + rho);
    pathCurveTo(p, cx - k, cy + rho, cx - rho, cy + k, cx - rho, cy);
  } else {
    pathCurveTo(p, cx - rho, cy + k, cx - k, cy + rho, cx, cy + rho);
    pathCurveTo(p, cx + k, cy + rho, cx + rho, cy + k, cx + rho, cy);
    pathCurveTo(p, cx + rho, cy - k, cx + k, cy - rho, cx, cy - rho);
    pathCurveTo(p, cx - k, cy - rho, cx - rho, cy - k, cx - rho, cy);
  }
  pathClose(p);
}

// "q", the circles, "f", "Q".
void appendRingBlock(std::string* out, const FixedRect& r, bool dot) {
  const Fixed26 w = r.x1 - r.x0, h = r.y1 - r.y0;
  const Fixed26 t = w > h ? w : h;
  const Fixed26 rad = t >> 1;
  const Fixed26 cx = r.x0 + rad, cy = r.y0 + rad;
  const Fixed26 rhoB = rad - (t >> 4);
  PathData p;
  pathInit(p);
  appendCircle(p, cx, cy, rad, true);
  appendCircle(p, cx, cy, rhoB, false);
  if (dot) appendCircle(p, cx, cy, rhoB - (rhoB >> 2), true);
  char* ops = pathToOperators(p);
  pathReset(p);
  *out += "q\r\n";
  if (ops != nullptr) *out += ops;
  memFree(ops);
  *out += "f\r\nQ\r\n";
}

// The stream's decoded bytes when its stored length is at most 255.
bool smallStreamData(PdfDocument* doc, const PdfObject* value, std::string* out) {
  if (value == nullptr || value->kind != KIND_STREAM) return false;
  PdfValue length;
  resolveInto(doc, length.get(), dictFind(&value->stream->dict, "Length"));
  if (length->kind != KIND_INT || length->intValue < 0 || length->intValue > 255) return false;
  int32_t n = 0;
  uint8_t* bytes = decodeStreamData(doc, value->stream, 1 << 16, &n);
  if (bytes == nullptr && n != 0) return false;
  out->assign(reinterpret_cast<const char*>(bytes != nullptr ? bytes : reinterpret_cast<const uint8_t*>("")),
              static_cast<size_t>(n));
  memFree(bytes);
  out->insert(0, std::to_string(length->intValue) + ":");
  return true;
}

}  // namespace

void repairRadioAppearances(AnnotWidget* w) {
  if (w->field == nullptr || !w->field->isRadio() || w->doc == nullptr) return;
  PdfValue n;
  if (!loadNormalStates(w, &n)) return;
  PdfValue on, off;
  resolveInto(w->doc, on.get(), dictFind(n->dict, "On"));
  resolveInto(w->doc, off.get(), dictFind(n->dict, "Off"));
  std::string onData, offData;
  if (!smallStreamData(w->doc, on.get(), &onData) || !smallStreamData(w->doc, off.get(), &offData) ||
      onData != offData)
    return;
  std::unique_ptr<FormXObject> onForm(w->addAppearanceState("On"));
  std::unique_ptr<FormXObject> offForm(w->addAppearanceState("Off"));
  if (onForm == nullptr || offForm == nullptr) return;
  onForm->load();
  offForm->load();
  std::string offText, onText;
  appendRingBlock(&offText, w->rect, false);
  onText = offText;
  appendRingBlock(&onText, w->rect, true);
  (void)offForm->setContent(w->rect, offText.data(), static_cast<int32_t>(offText.size()));
  (void)onForm->setContent(w->rect, onText.data(), static_cast<int32_t>(onText.size()));
  onForm.reset();
  offForm.reset();
  w->setRadioState(false);
}

}  // namespace vex
