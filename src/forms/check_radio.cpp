// Check boxes and radio buttons: the on state of a widget, switching (AS on
// the widget, V on the field, the other members of a radio group off),
// the current state, the check mark drawn into an empty on appearance, and
// the repair of radio buttons whose On and Off appearances are the same.
#include "forms/check_radio.h"

#include <algorithm>
#include <cstdio>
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

// A check mark's stroke over the box (from its origin): down from the left
// middle to a third of the width, up to the top right; false without memory.
bool appendCheckMark(std::string* text, Fixed26 x0, Fixed26 y0, Fixed26 w, Fixed26 h) {
  PathData path;
  pathInit(path);
  pathMoveTo(path, x0 + (w >> 3), y0 + (h >> 1));
  pathLineTo(path, x0 + w / 3, y0 + (h >> 3));
  pathLineTo(path, x0 + w - (w >> 3), y0 + h - (h >> 3));
  char* ops = pathToOperators(path);
  pathReset(path);
  if (ops == nullptr) return false;
  *text += ops;
  *text += "S\r\n";
  memFree(ops);
  return true;
}

// The check mark in an empty on appearance of a Rect of at least 9 x 9.
void writeCheckMark(AnnotWidget* w, FormXObject* form) {
  form->load();
  if (form->bbox.x1 != form->bbox.x0 && form->bbox.y1 != form->bbox.y0) return;
  auto ceilUnit = [](Fixed26 v) { return (v + FIXED26_ONE - 1) & ~(FIXED26_ONE - 1); };
  const Fixed26 wc = ceilUnit(fixedWrapSub(w->rect.x1, w->rect.x0));
  const Fixed26 hc = ceilUnit(fixedWrapSub(w->rect.y1, w->rect.y0));
  if (wc < 9 * FIXED26_ONE || hc < 9 * FIXED26_ONE) return;
  std::string text = "q\r\n2.000000 w\r\n";
  if (!appendCheckMark(&text, 0, 0, wc, hc)) return;
  text += "Q\r\n";
  const FixedRect box = {0, 0, wc, hc};
  (void)form->setContent(box, text.data(), static_cast<int32_t>(text.size()));
}

bool isName(const PdfObject& v, const char* text) {
  return v.kind == KIND_NAME && v.name != nullptr && std::strcmp(v.name, text) == 0;
}

// Every widget of the group below the field except one shows the state
// (Off where its N lacks it).
void showGroupState(FormField* f, const AnnotWidget* except, const char* name, int32_t depth) {
  if (depth > kMaxFieldDepth) return;
  for (auto& kid : f->kids) {
    if (kid->partialName.length > 0 || !kid->isCheckBox()) continue;
    if (kid->widget != nullptr && kid->widget != except) kid->widget->setAppearanceState(name);
    showGroupState(kid.get(), except, name, depth + 1);
  }
}

}  // namespace

FormField* FormField::checkValueHolder() {
  return const_cast<FormField*>(static_cast<const FormField*>(this)->checkValueHolder());
}

const FormField* FormField::checkValueHolder() const {
  const FormField* f = this;
  for (int32_t depth = 0; depth < kMaxFieldDepth && f->partialName.length <= 0 && f->parent != nullptr &&
                          f->parent->isCheckBox();
       ++depth)
    f = f->parent;
  return f;
}

void AnnotWidget::setCheckValue(bool on) {
  if (field == nullptr || !field->isCheckBox()) return;
  PdfValue n;
  if (!loadNormalStates(this, &n)) return;
  const char* name = on ? onStateOf(n->dict) : kOff;
  if (name == nullptr) return;
  // The name is kept: writing AS may reload nothing, but N is ours.
  std::string chosen = name;
  writeState(this, chosen.c_str());
  showState(this, n->dict, chosen.c_str());
  if (on && appearance != nullptr) writeCheckMark(this, appearance);
  // V goes on the field that holds it; the group's other widgets are on
  // where their on state is that value, and off elsewhere.
  FormField* holder = field->checkValueHolder();
  holder->setCheckState(chosen.c_str());
  if (holder != field) showGroupState(holder, this, chosen.c_str(), 0);
}

int32_t AnnotWidget::getCheckStatus() const {
  if (field == nullptr || !field->isCheckBox()) return 0;
  const FormField* holder = field->checkValueHolder();
  // A group's V, else (files that wrote it there) the widget's own.
  const PdfObject& v = holder != field && holder->value.kind == KIND_NULL ? field->value : holder->value;
  if (holder != field && v.kind == KIND_NAME && v.name != nullptr && std::strcmp(v.name, kOff) != 0) {
    // One widget of a group is on where V names its on state.
    PdfValue n;
    if (loadNormalStates(const_cast<AnnotWidget*>(this), &n)) {
      const char* onState = onStateOf(n->dict);
      if (onState != nullptr) return std::strcmp(onState, v.name) == 0 ? 1 : 0;
    }
  }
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
  return holder != field && holder->value.kind != KIND_NULL ? holder->isCheckOn() : field->isCheckOn();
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

// "q", the circles, "f", "Q": the ring of width t/16 and the dot inside it
// (either may be left out).
void appendRingBlock(std::string* out, const FixedRect& r, bool dot, bool ring = true) {
  const Fixed26 w = r.x1 - r.x0, h = r.y1 - r.y0;
  const Fixed26 t = w > h ? w : h;
  const Fixed26 rad = t >> 1;
  const Fixed26 cx = r.x0 + rad, cy = r.y0 + rad;
  const Fixed26 rhoB = rad - (t >> 4);
  PathData p;
  pathInit(p);
  if (ring) {
    appendCircle(p, cx, cy, rad, true);
    appendCircle(p, cx, cy, rhoB, false);
  }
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


namespace {

std::string colorOperator(uint32_t color, const char* op) {
  char text[64];
  std::snprintf(text, sizeof text, "%f %f %f %s\r\n", static_cast<double>(((color >> 16) & 0xFF) / 255.0f),
                static_cast<double>(((color >> 8) & 0xFF) / 255.0f), static_cast<double>((color & 0xFF) / 255.0f), op);
  for (char* p = text; *p != 0; ++p) {
    if (*p == ',') *p = '.';
  }
  return text;
}

std::string fixedText(Fixed26 v) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(fixedToFloat(v)));
  for (char* p = text; *p != 0; ++p) {
    if (*p == ',') *p = '.';
  }
  return text;
}

// What both states show: the background and the border (a ring for a
// radio button), in the Rect's coordinates.
std::string buttonFrame(const AnnotWidget* w, const FixedRect& r, bool radio) {
  std::string out;
  if ((w->backgroundColor >> 24) != 0) {
    out += "q\r\n" + colorOperator(w->backgroundColor, "rg");
    if (radio) {
      PathData p;
      pathInit(p);
      const Fixed26 t = std::max(r.x1 - r.x0, r.y1 - r.y0);
      appendCircle(p, r.x0 + (t >> 1), r.y0 + (t >> 1), t >> 1, true);
      char* ops = pathToOperators(p);
      pathReset(p);
      if (ops != nullptr) out += ops;
      memFree(ops);
      out += "f\r\n";
    } else {
      out += fixedText(r.x0) + " " + fixedText(r.y0) + " " + fixedText(r.x1 - r.x0) + " " + fixedText(r.y1 - r.y0) +
             " re f\r\n";
    }
    out += "Q\r\n";
  }
  if ((w->borderColor >> 24) != 0 && w->border.width > 0) {
    if (radio) {
      out += "q\r\n" + colorOperator(w->borderColor, "rg");
      appendRingBlock(&out, r, false);
      out += "Q\r\n";
    } else {
      const Fixed26 bw = w->border.width, half = bw >> 1;
      out += "q\r\n" + colorOperator(w->borderColor, "RG") + fixedText(bw) + " w\r\n" + fixedText(r.x0 + half) + " " +
             fixedText(r.y0 + half) + " " + fixedText(r.x1 - r.x0 - bw) + " " + fixedText(r.y1 - r.y0 - bw) +
             " re S\r\nQ\r\n";
    }
  }
  return out;
}

// One state's form entered in AP N, its content written.
void addButtonState(AnnotWidget* w, const char* name, const FixedRect& r, const std::string& text) {
  std::unique_ptr<FormXObject> form(w->addAppearanceState(name));
  if (form == nullptr) return;
  form->load();
  if (!text.empty()) (void)form->setContent(r, text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace

bool buildButtonStates(AnnotWidget* w) {
  FormField* f = w->field;
  if (f == nullptr || w->doc == nullptr || w->refNum == 0 || (!f->isCheckBox() && !f->isRadio())) return false;
  const bool radio = f->isRadio();
  FixedRect r = w->rect;
  if (r.x0 > r.x1) std::swap(r.x0, r.x1);
  if (r.y0 > r.y1) std::swap(r.y0, r.y1);
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return false;
  // The on state: the one the widget shows; for a check box else the one
  // its field's V names, else Yes. A radio button showing Off has no known
  // on state, and gets its Off state only.
  const PdfObject* v = radio ? nullptr : &f->checkValueHolder()->value;
  const bool vOn = v != nullptr && v->kind == KIND_NAME && v->name != nullptr && v->name[0] != 0 &&
                   std::strcmp(v->name, kOff) != 0;
  std::string on;
  // AS as the dictionary says (a widget without AP keeps none in memory).
  std::string asName;
  {
    PdfValue dict, as;
    w->doc->getIndirectObject(dict.get(), w->refNum, w->refGen);
    if (dict->kind == KIND_DICT) resolveInto(w->doc, as.get(), dictFind(dict->dict, "AS"));
    if (as->kind == KIND_NAME && as->name != nullptr) asName = as->name;
  }
  const char* shown = asName.c_str();
  if (shown[0] != 0 && std::strcmp(shown, kOff) != 0) {
    on = shown;
  } else if (!radio) {
    on = vOn ? v->name : "Yes";
  }
  const std::string frame = buttonFrame(w, r, radio);
  std::string mark = "q\r\n" + colorOperator(w->textColor, radio ? "rg" : "RG");
  if (radio) {
    appendRingBlock(&mark, r, true, false);
  } else {
    const Fixed26 side = std::min(r.x1 - r.x0, r.y1 - r.y0);
    mark += fixedText(std::max<Fixed26>(FIXED26_ONE, side / 10)) + " w\r\n";
    if (!appendCheckMark(&mark, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0)) return false;
  }
  mark += "Q\r\n";
  if (!on.empty()) addButtonState(w, on.c_str(), r, frame + mark);
  addButtonState(w, kOff, r, frame);
  // The widget shows what it showed, else what V says.
  std::string state = shown[0] != 0 ? shown : (vOn && on == v->name ? on : std::string(kOff));
  PdfValue n;
  if (!loadNormalStates(w, &n)) return false;
  showState(w, n->dict, state.c_str());
  writeState(w, state.c_str());
  return w->appearance != nullptr;
}

}  // namespace vex
