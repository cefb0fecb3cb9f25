// The widget's load, clear and draw, its read-only flag, the field script
// and the forwards of the field's kind, flags and names.
#include "forms/annot_widget.h"

#include <cstring>
#include <new>

#include "annots/annot_tint.h"
#include "annots/annot_values.h"
#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/navigation/action.h"
#include "document/pages/form_xobject.h"
#include "document/services/content_services.h"
#include "forms/acro_form.h"
#include "forms/check_radio.h"
#include "forms/choice_button.h"
#include "forms/form_field.h"
#include "render/content/compiled_content.h"
#include "render/content/content_parser.h"
#include "render/device/render_device.h"
#include "render/device/state_probe_device.h"

namespace vex {

namespace {

// The DA text replayed at load is cut here.
constexpr int32_t kMaxDaBytes = 2000;

Action* actionOf(PdfDocument* doc, const PdfDict* dict, const char* key) {
  const PdfObject* v = dictFind(dict, key);
  return v != nullptr ? createAction(doc, v) : nullptr;
}

// Q and MK's R: an integer as it is, a real to the nearest integer; 0 for
// anything else.
int32_t roundedInt(PdfDocument* doc, const PdfObject* value) {
  PdfValue v;
  resolveInto(doc, v.get(), value);
  if (v->kind == KIND_INT) return v->intValue;
  // Adding half before the shift rounds to the nearest integer, with halves going up: 89.6 gives
  // 90, 1.5 gives 2 and -1.5 gives -1.
  if (v->kind == KIND_REAL) return static_cast<int32_t>(fixedWrapAdd(v->real, FIXED26_ONE / 2) >> 26);
  return 0;
}

}  // namespace

AnnotWidget::AnnotWidget() : AnnotWithoutTexts(ANNOT_WIDGET) {}

AnnotWidget::~AnnotWidget() {
  textFont = nullptr;
  action.reset();
  releaseField();
}

// The field's link back is cleared only when it still points here, since another widget may have
// bound the same field in the meantime. A field found in the form belongs to the form; only a
// private one is deleted.
void AnnotWidget::releaseField() {
  if (field == nullptr) return;
  if (field->widget == this) field->widget = nullptr;
  if (fieldShared == 0) delete field;
  field = nullptr;
  fieldShared = 0;
}

// The field is already going away, so it is neither deleted nor written to here, as releaseField
// would do.
void AnnotWidget::fieldDeleted(const FormField* gone) {
  if (field != gone) return;
  field = nullptr;
  fieldShared = 0;
}

FormFieldBase* AnnotWidget::widgetField() const { return field; }

void AnnotWidget::clear() {
  textFont = nullptr;
  action.reset();
  releaseField();
  backgroundColor = 0;
  PdfAnnot::clear();
}

// The form's own field comes first, so that widget and form change the same object. Without an
// object number, or when reading a private field fails, field stays null, which the other methods
// test for.
void AnnotWidget::bindField() {
  if (form != nullptr) {
    FormField* found = form->findFieldByRef(refNum);
    if (found != nullptr) {
      field = found;
      field->widget = this;
      fieldShared = 1;
      return;
    }
  }
  if (refNum == 0 || doc == nullptr) return;
  std::unique_ptr<FormField> own(new (std::nothrow) FormField());
  if (own == nullptr || !own->loadFieldTree(nullptr, doc, refNum, refGen)) return;
  field = own.release();
  field->widget = this;
  fieldShared = 0;
}

// Runs the DA text as page content on a device that records state, then takes the fill colour and
// font size from it. Without a DA text textSize is left alone, and the -1 it starts with makes
// load work out a size.
void AnnotWidget::readDefaultAppearance() {
  if (field == nullptr || doc == nullptr) return;
  // A button's DA gives its caption's (or mark's) colour and size.
  const PdfObject* da = field->kind == FIELD_KIND_BUTTON && field->defaultAppearance.kind == KIND_STRING
                            ? &field->defaultAppearance
                            : field->getDAString();
  if (da == nullptr || da->length <= 0) return;
  ContentServices* cs = servicesOf(doc).content();
  CompiledContent* content = cs->newCompiledContent();
  if (content == nullptr) return;
  const int32_t n = da->length < kMaxDaBytes ? da->length : kMaxDaBytes;
  (void)parseContentText(da->bytes, n, content, nullptr);
  StateProbeDevice probe;
  if (appearance != nullptr) appearance->load();
  // A nested run on the probe's own default state, which a top-level run
  // would reset at its end.
  probe.resetGState();
  ReplayRecord record;
  record.nested = 1;
  record.matrix = MATRIX_IDENTITY;
  record.content = content;
  record.resources = appearance != nullptr ? appearance->resources : nullptr;
  record.device = &probe;
  record.status = nullptr;
  (void)cs->replayContent(&record);
  // The colour comes from the DA and the top byte from the annotation: a fill of 0x112233 with
  // colorWord 0x80000000 gives 0x80112233.
  textColor = (getDeviceFillColor(&probe) & 0x00FFFFFFu) | (colorWord & 0xFF000000u);
  const Fixed26 given = probe.top != nullptr ? probe.top->fontSize : 0;
  // A size of -12 gives textFlipped and a textSize of 12, so load does not mistake it for a
  // missing size. -FIXED26_MAX is not taken as a flipped size.
  textFlipped = given < 0 && given > -FIXED26_MAX;
  textSize = textFlipped ? -given : getDeviceFontSize(&probe);
  cs->deleteCompiledContent(content);
}

// The order matters: readDefaultAppearance needs the field that bindField finds, and the size
// worked out after it needs the rotation from MK.
void AnnotWidget::load(PdfDocument* document, AcroForm* acroForm, const PdfDict* dict) {
  PdfAnnot::load(document, acroForm, dict);
  if (dict == nullptr) return;
  bindField();
  alignment = roundedInt(doc, dictFind(dict, "Q"));
  {
    PdfValue mk;
    resolveInto(doc, mk.get(), dictFind(dict, "MK"));
    if (mk->kind == KIND_DICT) {
      int32_t r = roundedInt(doc, dictFind(mk->dict, "R"));
      // Far-out values come back into 0..359 in one step each way.
      r %= 360;
      // The remainder keeps its sign: -450 leaves -90, which becomes 270.
      if (r < 0) r += 360;
      rotation = r;
    }
  }
  action.reset(actionOf(doc, dict, "A"));
  if (action == nullptr) {
    PdfValue aa;
    resolveInto(doc, aa.get(), dictFind(dict, "AA"));
    if (aa->kind == KIND_DICT) action.reset(actionOf(doc, aa->dict, "D"));
  }
  readMKColor("BC", &borderColor, dict);
  readMKColor("BG", &backgroundColor, dict);
  {
    PdfValue bs;
    resolveInto(doc, bs.get(), dictFind(dict, "BS"));
    if (bs->kind == KIND_DICT) readBorderStyle(&border, doc, bs->dict);
  }
  readDefaultAppearance();
  if (textSize < 0) {
    const Fixed26 side = rotation % 90 == 0 ? fixedWrapSub(rect.y1, rect.y0) : fixedWrapSub(rect.x1, rect.x0);
    // Four units go off for the margins: a side of 20 gives 16, while a side of 3 gives -1 and
    // then takes 3.
    textSize = fixedWrapSub(side, 4 * FIXED26_ONE);
    // A field lower than its margins still gets a positive size: its whole
    // side, or one point when even that is not positive.
    if (textSize <= 0) textSize = side > 0 ? side : FIXED26_ONE;
  }
  if (field != nullptr && field->kind == FIELD_KIND_BUTTON && ((field->flags & 0xFFFF) & FIELD_FLAG_RADIO) != 0)
    repairRadioAppearances(this);
}

void AnnotWidget::readMKColor(const char* name, uint32_t* color, const PdfDict* dict) const {
  if (dict == nullptr || color == nullptr) return;
  const PdfObject* own = dictFind(dict, name);
  const PdfArray* array = own != nullptr && own->kind == KIND_ARRAY ? own->array : nullptr;
  // Declared out here because array may point into it until the colour is read.
  PdfValue mk;
  if (array == nullptr) {
    resolveInto(doc, mk.get(), dictFind(dict, "MK"));
    if (mk->kind != KIND_DICT) return;
    const PdfObject* entry = dictFind(mk->dict, name);
    if (entry == nullptr || entry->kind != KIND_ARRAY) return;
    array = entry->array;
  }
  const int32_t n = array->count;
  // One number is grey, three are RGB and four CMYK; another count, an empty array too, leaves
  // color as it was.
  if (n != 1 && n != 3 && n != 4) return;
  uint32_t word = *color;
  readColorArray(doc, array, &word);
  // A grey colour is made opaque; the others take the annotation's alpha. With 0x80 in colorWord's
  // top byte, one component gets 0xFF and three get 0x80.
  const uint32_t alpha = n == 1 ? 0xFFu : (colorWord >> 24);
  *color = (word & 0x00FFFFFFu) | (alpha << 24);
}

namespace {

bool setColorEntry(PdfDict* dict, const char* name, uint32_t color) {
  PdfArray rgb;
  bool ok = true;
  for (int shift : {16, 8, 0}) {
    // The byte is widened first because 255 << 26 does not fit in 32 bits. 0xFF8000 gives 1, about
    // 0.502 and 0; the top byte of color is not written.
    const int64_t byte = (color >> shift) & 0xFF;
    ok = ok && arrayAppendReal(&rgb, static_cast<Fixed26>((byte << 26) / 255));
  }
  ok = ok && dictSetArray(dict, name, &rgb);
  clearArray(&rgb);
  return ok;
}

}  // namespace

// The entry goes into dict itself too, because readMKColor looks there before MK. An existing MK
// is kept in step; a missing one is not created.
void AnnotWidget::writeMKColor(const char* name, uint32_t color, PdfDict* dict) const {
  if (dict == nullptr) return;
  (void)setColorEntry(dict, name, color);
  PdfObject* mk = dictFind(dict, "MK");
  if (mk == nullptr) return;
  if (mk->kind == KIND_DICT) {
    (void)setColorEntry(mk->dict, name, color);
  } else if (mk->kind == KIND_REF && doc != nullptr) {
    PdfValue other;
    doc->getIndirectObject(other.get(), mk->objNum, mk->gen);
    if (other->kind == KIND_DICT && setColorEntry(other->dict, name, color))
      (void)storeDictCopy(doc, mk->objNum, mk->gen, other->dict);
  }
}

// Both places have to lose the entry: with the one in MK left, readMKColor would fall back to it
// and the colour would return.
void AnnotWidget::removeMKColor(const char* name, PdfDict* dict) const {
  if (dict == nullptr) return;
  dictRemove(dict, name);
  PdfObject* mk = dictFind(dict, "MK");
  if (mk == nullptr) return;
  if (mk->kind == KIND_DICT) {
    dictRemove(mk->dict, name);
  } else if (mk->kind == KIND_REF && doc != nullptr) {
    PdfValue other;
    doc->getIndirectObject(other.get(), mk->objNum, mk->gen);
    if (other->kind == KIND_DICT && dictFind(other->dict, name) != nullptr) {
      dictRemove(other->dict, name);
      (void)storeDictCopy(doc, mk->objNum, mk->gen, other->dict);
    }
  }
}

// The result is the masked bit, so test it for nonzero and not for 1. For a button the walk up
// goes on only while the parent is of the same kind; a plain parent above the group is not read.
int32_t AnnotWidget::isReadOnly() const {
  if (field == nullptr) return flags & ANNOT_FLAG_READ_ONLY;
  const FormField* f = field;
  if (f->kind != FIELD_KIND_BUTTON) return f->flags & FIELD_FLAG_READ_ONLY;
  if ((f->flags & 0xFFFF & FIELD_FLAG_RADIO) != 0) {
    while (f->parent != nullptr && f->parent->isRadio()) f = f->parent;
  } else if (f->isCheckBox()) {
    while (f->parent != nullptr && f->parent->isCheckBox()) f = f->parent;
  }
  return f->flags & FIELD_FLAG_READ_ONLY;
}

bool AnnotWidget::setReadOnly(bool on) {
  const bool written = PdfAnnot::setReadOnly(on);
  if (field != nullptr) field->setFlags(on ? 1 : 0);
  return written;
}

Action* AnnotWidget::getFieldScript(int32_t index) const {
  return field != nullptr ? field->getScript(index) : nullptr;
}

int32_t AnnotWidget::getFieldType() const { return field != nullptr ? field->kind : 0; }
int32_t AnnotWidget::getFieldFlags() const { return field != nullptr ? field->flags : 0; }

// A result of 0 can mean that out was not written, here and in the three name methods below, so
// look at the result before reading the buffer.
int32_t AnnotWidget::getFieldName(uint16_t* out, int32_t capacity) const {
  return field != nullptr && out != nullptr ? field->getName(out, capacity) : 0;
}
int32_t AnnotWidget::getFieldNameWithoutNumber(uint16_t* out, int32_t capacity) const {
  return field != nullptr && out != nullptr ? field->getNameWithoutNumber(out, capacity) : 0;
}
int32_t AnnotWidget::getFieldFullName(uint16_t* out, int32_t capacity) const {
  return field != nullptr && out != nullptr ? field->getFullName(out, capacity) : 0;
}
int32_t AnnotWidget::getFieldFullName2(uint16_t* out, int32_t capacity) const {
  return field != nullptr && out != nullptr ? field->getFullName2(out, capacity) : 0;
}

// Without a value out stays as it is, so the caller has to pass an empty string.
void AnnotWidget::currentText(ByteString* out) const {
  const PdfObject* v = field != nullptr ? field->getValueText() : nullptr;
  if (v != nullptr && v->length > 0) (void)setByteString(out, v->bytes, v->length);
}

void AnnotWidget::draw(RenderDeviceBase* base, const Matrix& matrix, const FixedRect& target) {
  if (base == nullptr) return;
  RenderDevice* device = asRenderDevice(base);
  // The flag is cleared before the hidden test, so that a value left by an earlier drawing does
  // not pass for this widget's.
  device->textFlags &= ~static_cast<uint32_t>(TEXT_FLAG_SHOWN);
  if ((flags & (ANNOT_FLAG_INVISIBLE | ANNOT_FLAG_HIDDEN)) != 0) return;
  // A field without an appearance (or whose appearance shows none of its
  // text) is drawn with the one made for it.
  prepareAppearance();
  drawAppearance(device, matrix, target);
  if (field != nullptr) field->draw(device, matrix, target);
  if (action != nullptr || field != nullptr) {
    // The field's drawing may have reset the device: the tint goes on the
    // page's matrix.
    tintAnnotRect(device, target);
  }
}

}  // namespace vex
