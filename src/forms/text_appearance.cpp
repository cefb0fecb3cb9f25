// The text appearance of text fields and combo boxes: the value goes into V,
// and the widget's normal appearance is written anew showing it (single
// line, multi-line, comb and password layouts, the four rotations, the
// background and the border). The appearance is built completely before it
// replaces the widget's old one, so a widget never ends without an
// appearance because the font could not be had.
#include <cstdio>
#include <cstring>
#include <new>

#include "annots/annot_edit.h"
#include "base/mem.h"
#include "base/path.h"
#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "base/utf.h"
#include "document/create/new_objects.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "document/services/font_services.h"
#include "document/services/resource_registry.h"
#include "fonts/face/font_face.h"
#include "fonts/layout/page_content.h"
#include "fonts/layout/text_measure.h"
#include "fonts/pdf_font.h"
#include "forms/acro_form.h"
#include "forms/annot_widget.h"
#include "forms/form_field.h"
#include "forms/widget_text.h"

namespace vex {

namespace {

constexpr Fixed26 kTwo = 2 * FIXED26_ONE;

// The text of a value decoded whole (a terminating 0 follows).
void decodeUnits(const ByteString* text, GrowArray<uint16_t>* out) {
  out->truncate(0);
  const int64_t room = text != nullptr ? int64_t{text->length} + 1 : 1;
  if (room > INT32_MAX || !out->reserve(room)) {
    (void)out->append(0);
    return;
  }
  const int32_t n = pdfTextToUtf16(text, out->data(), static_cast<int32_t>(room));
  for (int32_t i = 0; i < n; ++i) (void)out->append(out->data()[i]);
  (void)out->append(0);
}

}  // namespace

void formatDefaultAppearance(uint32_t color, Fixed26 size, char out[kDaTextSize]) {
  std::snprintf(out, kDaTextSize, "%f %f %f rg /%s %f Tf", static_cast<double>(((color >> 16) & 0xFF) / 255.0f),
                static_cast<double>(((color >> 8) & 0xFF) / 255.0f), static_cast<double>((color & 0xFF) / 255.0f),
                kWidgetFontName, static_cast<double>(fixedToFloat(size)));
  for (char* p = out; *p != 0; ++p) {
    if (*p == ',') *p = '.';
  }
}

TextPlacement placeWidgetText(int32_t rotation, bool multiline, Fixed26 w, Fixed26 h, Fixed26 s, Fixed26 th) {
  TextPlacement p;
  switch (rotation) {
    case 90: p.a = -2, p.b = FIXED26_ONE, p.c = -FIXED26_ONE; break;
    case 180: p.a = -FIXED26_ONE, p.b = -5, p.c = 5; break;
    case 270: p.a = 0, p.b = -FIXED26_ONE, p.c = FIXED26_ONE; break;
    default: p.a = FIXED26_ONE, p.b = 0, p.c = 0; break;
  }
  const Fixed26 s3 = 3 * s, s17 = 17 * s;
  if (!multiline) {
    switch (rotation) {
      case 90: p.e = w - (w + th) / 2 + s3 / -20, p.f = kTwo; break;
      case 180: p.e = w - kTwo, p.f = (h + th) / 2 + s17 / 20; break;
      case 270: p.e = (w + th) / 2 + s17 / 20, p.f = h - kTwo; break;
      default: p.e = kTwo, p.f = h - (h + th) / 2 + s17 / -20; break;
    }
  } else {
    switch (rotation) {
      case 90: p.e = s3 / 20 + kTwo, p.f = kTwo; break;
      case 180: p.e = w - kTwo, p.f = s17 / 20 + kTwo; break;
      case 270: p.e = w - kTwo + s17 / -20, p.f = h - kTwo; break;
      default: p.e = kTwo, p.f = h - kTwo + s17 / -20; break;
    }
  }
  return p;
}

void appendPlacement(PageContent* out, const TextPlacement& p) {
  out->appendFormat("%f %f %f %f %f %f cm\r\n", static_cast<double>(fixedToFloat(p.a)),
                    static_cast<double>(fixedToFloat(p.b)), static_cast<double>(fixedToFloat(p.c)),
                    static_cast<double>(fixedToFloat(p.a)), static_cast<double>(fixedToFloat(p.e)),
                    static_cast<double>(fixedToFloat(p.f)));
}

const PdfObject* AnnotWidget::getEditText() const {
  return field != nullptr && field->kind == FIELD_KIND_TEXT ? field->getValueText() : nullptr;
}

int32_t AnnotWidget::getEditMaxLen() const {
  return field != nullptr && field->kind == FIELD_KIND_TEXT ? field->maxLength : 0;
}

// The first free "gsNN" among the form's graphics states.
static void freeGStateName(PdfResources* res, char name[8]) {
  for (int32_t i = 0; i < 100; ++i) {
    std::snprintf(name, 8, "gs%02d", i);
    if (res == nullptr || findResourceByName(&res->gstates, name) == nullptr) return;
  }
}

bool addBorderGState(PdfDocument* doc, FormXObject* form, uint32_t color, const BorderStyle& border,
                     PageContent* out) {
  const uint32_t alpha = color >> 24;
  PdfValue gs;
  PdfDict* d = setDictValue(gs.get());
  if (d == nullptr || !dictSetName(d, "Type", "ExtGState")) return false;
  if (alpha != 0) {
    const Fixed26 a = static_cast<Fixed26>((int64_t{alpha} << 26) / 255);
    if (!dictSetReal(d, "ca", a) || !dictSetReal(d, "CA", a)) return false;
  }
  if (border.style == BORDER_DASHED) {
    PdfArray dash, pattern;
    bool ok = true;
    for (const Fixed26 v : border.dash) ok = ok && arrayAppendReal(&dash, v);
    ok = ok && arrayAppendArray(&pattern, &dash) && arrayAppendInt(&pattern, 0) && dictSetArray(d, "D", &pattern) &&
         dictSetInt(d, "LC", 0) && dictSetInt(d, "LJ", 0);
    clearArray(&dash);
    clearArray(&pattern);
    if (!ok) return false;
  }
  const ObjectRef ref = addNewObject(doc, gs.get());
  if (ref.objNum == 0) return false;
  char name[8];
  freeGStateName(form->resources, name);
  if (!form->putGState(doc, name, ref.objNum, ref.gen)) return false;
  return out->appendFormat("/%s gs\r\n", name);
}

void appendRectPath(PageContent* out, const FixedRect& box) {
  PathData path;
  pathInit(path);
  appendRectToPath(path, box);
  char* ops = pathToOperators(path);
  if (ops != nullptr) out->appendText(ops);
  memFree(ops);
  pathReset(path);
}

void appendWidgetBorder(PageContent* out, AnnotWidget* w, FormXObject* target, const FixedRect& box) {
  if (w->border.width <= 0) return;
  const uint32_t color = w->borderColor;
  const uint32_t alpha = color >> 24;
  out->appendText("q\r\n");
  out->appendFormat("%f %f %f RG\r\n", static_cast<double>(((color >> 16) & 0xFF) / 255.0f),
                    static_cast<double>(((color >> 8) & 0xFF) / 255.0f), static_cast<double>((color & 0xFF) / 255.0f));
  out->appendFormat("%f w\r\n", static_cast<double>(fixedToFloat(w->border.width)));
  if ((alpha >= 1 && alpha < ANNOT_OPAQUE_ALPHA) || w->border.style == BORDER_DASHED)
    (void)addBorderGState(w->doc, target, color, w->border, out);
  if (alpha != 0) {
    appendRectPath(out, box);
    out->appendText("S\r\n");
  }
  out->appendText("Q\r\n");
}

bool widgetFramed(const AnnotWidget* w) {
  return (w->backgroundColor >> 24) != 0 || ((w->borderColor >> 24) != 0 && w->border.width > 0);
}

void appendBackground(PageContent* out, uint32_t color, const FixedRect& box) {
  if ((color >> 24) == 0) return;
  out->appendText("q\r\n");
  out->appendFormat("%f %f %f rg\r\n", static_cast<double>(((color >> 16) & 0xFF) / 255.0f),
                    static_cast<double>(((color >> 8) & 0xFF) / 255.0f), static_cast<double>((color & 0xFF) / 255.0f));
  appendRectPath(out, box);
  out->appendText("f\r\nQ\r\n");
}

// The face widget text is set in: the application's annotation face, else
// the family of its default face (the one fonts that cannot be found are
// drawn with), so that a value is not dropped while a face is at hand. Null
// when the application set neither.
static const char* widgetFaceName(PdfDocument* doc) {
  if (doc == nullptr || doc->resources == nullptr) return nullptr;
  const char* name = doc->resources->annotFontName();
  if (name != nullptr && name[0] != '\0') return name;
  FontFace* face = doc->resources->defaultFont(nullptr, 0);
  const char* family = face != nullptr && face->ftFace != nullptr ? face->ftFace->family_name : nullptr;
  return family != nullptr && family[0] != '\0' ? family : nullptr;
}

// The font for the widget's text: its chosen font, else the document's font
// of the face above; its reference (0 when none).
static ObjectRef widgetFontRef(AnnotWidget* w) {
  ObjectRef ref = {0, 0};
  if (w->textFont != nullptr) {
    w->textFont->getObjectRef(&ref.objNum, &ref.gen);
    return ref;
  }
  PdfDocument* doc = w->doc;
  const char* name = widgetFaceName(doc);
  if (name == nullptr) return ref;
  PdfFontBase* font = servicesOf(doc).fonts()->newFontCID(doc, name, kWidgetFontStyle);
  if (font == nullptr) return ref;
  font->getObjectRef(&ref.objNum, &ref.gen);
  unloadFont(doc, font);
  return ref;
}

bool widgetAnnotFontConfigured(const AnnotWidget* w) {
  return w->textFont != nullptr || widgetFaceName(w->doc) != nullptr;
}

ObjectRef resolveWidgetFont(AnnotWidget* w) { return widgetFontRef(w); }

// The font's entry in the form's resources when it is the given font.
ResourceEntry* widgetFontEntry(FormXObject* form, ObjectRef font) {
  if (form == nullptr) return nullptr;
  form->load();
  PdfResources* res = form->resources;
  ResourceEntry* e = res != nullptr ? findResourceByName(&res->fonts, kWidgetFontName) : nullptr;
  if (e == nullptr || e->font == nullptr) return nullptr;
  int32_t num = 0, gen = 0;
  e->font->getObjectRef(&num, &gen);
  return num == font.objNum ? e : nullptr;
}

FormXObject* newWidgetForm(PdfDocument* doc, const FixedRect& box, ObjectRef font) {
  int32_t resNum = 0, resGen = 0;
  if (font.objNum != 0) {
    newFontResources(doc, kWidgetFontName, font.objNum, font.gen, &resNum, &resGen);
    if (resNum == 0) return nullptr;
  }
  static const uint8_t kBlank[] = "\r\n";
  const ObjectRef ref = newFormXObject(doc, box, kBlank, 2, {resNum, resGen});
  if (ref.objNum == 0) return nullptr;
  PdfValue v;
  setRefValue(v.get(), ref.objNum, ref.gen);
  FormXObject* form = new (std::nothrow) FormXObject();
  if (form == nullptr) return nullptr;
  form->bind(doc, v.get());
  form->load();
  return form;
}

bool replaceWidgetAppearance(AnnotWidget* w, FormXObject* form) {
  if (form == nullptr || form->value.kind != KIND_STREAM) return false;
  delete w->appearance;
  w->appearance = form;
  w->state.reset();
  AnnotDictEdit edit(w->doc, w->refNum, w->refGen);
  PdfDict* d = edit.dict();
  if (d == nullptr) return true;
  PdfValue ap;
  PdfDict* apd = setDictValue(ap.get());
  if (apd == nullptr || !dictSetRef(apd, "N", form->value.stream->objNum, form->value.stream->gen) ||
      !dictSet(d, "AP", ap.get()))
    return true;
  dictRemove(d, "AS");
  (void)edit.commit();
  return true;
}

int32_t AnnotWidget::setEditText(const ByteString* value, const ByteString* shown, int32_t force) {
  if (field == nullptr || doc == nullptr) return 0;
  const bool isText = field->kind == FIELD_KIND_TEXT;
  if (!isText && !field->isCombo()) return 0;
  if (value != nullptr && force == 0 && isText) {
    const PdfObject* old = field->getValueText();
    if (old != nullptr && old->length == value->length &&
        (value->length == 0 || std::memcmp(old->bytes, value->bytes, value->length) == 0))
      return 0;
  }
  if (!widgetAnnotFontConfigured(this)) return 0;
  const ObjectRef font = widgetFontRef(this);
  // Nothing is written without a usable font: the old appearance stays.
  if (font.objNum == 0) return 0;

  const bool multiline = isText && (field->flags & FIELD_FLAG_MULTILINE) != 0;
  const bool comb = isText && (field->flags & FIELD_FLAG_COMB) != 0 && field->maxLength > 0;
  const bool password = field->isPassword();

  // What is shown, decoded; line breaks become spaces on one line.
  GrowArray<uint16_t> text;
  decodeUnits(shown != nullptr && shown->length > 0 ? shown : value, &text);
  int32_t units = text.size() - 1;
  if (!multiline) {
    for (int32_t i = 0; i < units; ++i) {
      if (text[i] == 13 || text[i] == 10) text[i] = ' ';
    }
  }

  // The value kept in V is cut to MaxLen as the appearance is.
  OwnedBytes stored;
  const ByteString* newValue = value;
  if (isText && field->maxLength > 0 && value != nullptr) {
    GrowArray<uint16_t> v;
    decodeUnits(value, &v);
    if (v.size() - 1 > field->maxLength) {
      v[field->maxLength] = 0;
      utf16ToPdfString(&stored, v.data(), true);
      newValue = &stored;
    }
  }

  const Fixed26 w = fixedWrapSub(rect.x1, rect.x0);
  Fixed26 h = fixedWrapSub(rect.y1, rect.y0);
  if (h < 0) h = fixedWrapNeg(h);
  const FixedRect box = {0, 0, w, h};

  // The form to write into: the cached one while it is ours and set in this
  // font, else a new one that replaces the old appearance once written.
  FormXObject* target = appearanceReplaced != 0 ? appearance : nullptr;
  ResourceEntry* entry = widgetFontEntry(target, font);
  std::unique_ptr<FormXObject> fresh;
  if (entry == nullptr) {
    fresh.reset(newWidgetForm(doc, box, font));
    target = fresh.get();
    entry = widgetFontEntry(target, font);
    if (entry == nullptr) return 0;
  }

  char da[kDaTextSize];
  // A negative DA size stays negative where the text is set (and in the DA
  // written back); the layout measures with its magnitude.
  const Fixed26 s = textSize;
  const Fixed26 setSize = textFlipped ? fixedWrapNeg(s) : s;
  formatDefaultAppearance(textColor, setSize, da);

  const Fixed26 th = multiline ? 0 : measureTextBox(entry, text.data(), s, s, 0, 0).height;
  TextPlacement p = placeWidgetText(rotation, multiline, w, h, s, th);
  if (textFlipped && !multiline) {
    // Set in a negative size, the line's baseline lies as far from the
    // field's far side as an upright one lies from its near side.
    if (rotation == 90 || rotation == 270)
      p.e = fixedWrapSub(w, p.e);
    else
      p.f = fixedWrapSub(h, p.f);
  }
  if (field->maxLength > 0 && units > field->maxLength) {
    text[field->maxLength] = 0;
    units = field->maxLength;
  }
  if (password) {
    for (int32_t i = 0; i < units; ++i) text[i] = '*';
  }

  PageContent out;
  out.appendText(isText ? "/Tx BMC\r\n" : "/Ch BMC\r\n");
  out.appendText("q\r\n");
  appendBackground(&out, backgroundColor, box);
  appendWidgetBorder(&out, this, target, box);
  appendPlacement(&out, p);
  out.appendText("BT\r\n");
  out.appendText(da);
  out.appendText("\r\n");
  // The entry may have moved when a graphics state was added.
  entry = widgetFontEntry(target, font);
  out.setFont(entry, fixedToFloat(setSize));
  if (comb) {
    const float cell = fixedToFloat(w) / static_cast<float>(field->maxLength);
    for (int32_t i = 0; i < units && i < field->maxLength; ++i) {
      const uint16_t one[2] = {text[i], 0};
      out.drawText(one);
      out.appendFormat("%f %f Td\r\n", static_cast<double>(cell), 0.0);
    }
  } else {
    out.appendFormat("%f TL\r\n", static_cast<double>(fixedToFloat(s)));
    const Fixed26 width = s == 0 ? FIXED26_MAX : fixedDiv(fixedWrapSub(w, 4 * FIXED26_ONE), s);
    (void)out.drawTextLines(alignment, text.data(), width, multiline ? 1 : 0);
  }
  out.appendText("ET\r\nQ\r\nEMC\r\n");
  if (out.length <= 0 || !target->setContent(box, out.data(), out.length)) return 0;

  // Written: the new form replaces the old appearance now.
  if (fresh != nullptr) {
    (void)replaceWidgetAppearance(this, fresh.release());
    appearanceReplaced = 1;
  }
  // The form's default resources name the font too.
  if (form != nullptr) {
    PdfResources* dr = form->getResources();
    if (dr != nullptr && findResourceByName(&dr->fonts, kWidgetFontName) == nullptr)
      (void)form->addResourceFont(kWidgetFontName, font.objNum, font.gen);
  }
  OwnedBytes daText;
  (void)setByteString(&daText, da, static_cast<int32_t>(std::strlen(da)));
  field->setDA(&daText);
  if (newValue != nullptr) field->setValue(newValue);

  AnnotDictEdit edit(doc, refNum, refGen);
  PdfDict* d = edit.dict();
  if (d == nullptr || !dictSetString(d, "DA", da, static_cast<int32_t>(std::strlen(da)))) return 0;
  return edit.commit() ? 1 : 0;
}

}  // namespace vex
