// The appearance a widget is drawn with where the file gives none: the text
// of a text field or combo box, the items of a list box, a push button's
// caption on its colours, the states of check boxes and radio buttons; and
// the text of a text field, combo or list box whose appearance shows none
// (the placeholders that forms asking the viewer to make appearances
// hold). Drawing, text extraction and flattening all take it from here, so
// what is flattened is what was shown.
#include <algorithm>
#include <cstring>
#include <memory>

#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "document/services/content_services.h"
#include "fonts/layout/page_content.h"
#include "fonts/layout/text_measure.h"
#include "forms/acro_form.h"
#include "forms/annot_widget.h"
#include "forms/check_radio.h"
#include "forms/form_field.h"
#include "forms/widget_text.h"
#include "render/content/compiled_content.h"
#include "render/device/render_device.h"
#include "render/device/state_probe_device.h"

namespace vex {

namespace {

// The caption of a push button (MK CA), or false.
bool readCaption(PdfDocument* doc, int32_t objNum, int32_t gen, OwnedBytes* out) {
  PdfValue dict, mk, ca;
  doc->getIndirectObject(dict.get(), objNum, gen);
  if (dict->kind != KIND_DICT) return false;
  resolveInto(doc, mk.get(), dictFind(dict->dict, "MK"));
  if (mk->kind != KIND_DICT) return false;
  resolveInto(doc, ca.get(), dictFind(mk->dict, "CA"));
  return ca->kind == KIND_STRING && ca->length > 0 && setByteString(out, ca->bytes, ca->length);
}

// Whether the widget's dictionary gives a normal appearance (AP N a form or
// a dictionary of states), drawn or not in the current state. An AP
// without N (an empty dictionary) gives none: the widget is drawn as one
// without an appearance.
bool hasAppearanceEntry(PdfDocument* doc, int32_t objNum, int32_t gen) {
  PdfValue dict, ap, n;
  doc->getIndirectObject(dict.get(), objNum, gen);
  if (dict->kind != KIND_DICT) return false;
  resolveInto(doc, ap.get(), dictFind(dict->dict, "AP"));
  if (ap->kind != KIND_DICT) return false;
  resolveInto(doc, n.get(), dictFind(ap->dict, "N"));
  return n->kind == KIND_DICT || n->kind == KIND_STREAM;
}

bool hasText(const ByteString& text) {
  uint16_t head[4];
  return pdfTextToUtf16(&text, head, 4) > 0;
}

}  // namespace

bool AnnotWidget::appearanceShowsText() {
  if (appearance == nullptr || doc == nullptr) return false;
  appearance->load();
  if (appearance->content == nullptr) return false;
  // The form runs on a device that draws nothing: the replay marks it once
  // a string with a non-zero byte is shown in a font, as on any device.
  StateProbeDevice probe;
  probe.resetGState();
  ReplayRecord record;
  record.nested = 1;
  record.matrix = MATRIX_IDENTITY;
  record.content = appearance->content;
  record.resources = appearance->resources != nullptr ? appearance->resources : fallbackResources();
  record.device = &probe;
  record.status = nullptr;
  (void)servicesOf(doc).content()->replayContent(&record);
  return (probe.textFlags & TEXT_FLAG_SHOWN) != 0;
}

void AnnotWidget::prepareShownText(const ByteString& shown) {
  const bool same = preparedSet_ && prepared_.size() == shown.length &&
                    (shown.length == 0 || std::memcmp(prepared_.data(), shown.bytes, shown.length) == 0);
  if (same) return;
  // Remembered before the attempt: a text whose appearance cannot be made
  // (no font) is not tried again at the next render either.
  prepared_.truncate(0);
  preparedSet_ = shown.length == 0 || prepared_.appendRange(shown.bytes, shown.length);
  if (appearance != nullptr) {
    if (!hasText(shown) || appearanceShowsText()) return;
  } else if ((!hasText(shown) && !widgetFramed(this)) || hasAppearanceEntry(doc, refNum, refGen)) {
    return;
  }
  OwnedBytes copy;
  if (shown.length > 0) (void)setByteString(&copy, shown.bytes, shown.length);
  // The value stays as it is: only what shows it is written.
  (void)setEditText(nullptr, &copy, 1);
}

void AnnotWidget::prepareAppearance() {
  if (field == nullptr || doc == nullptr || (flags & (ANNOT_FLAG_INVISIBLE | ANNOT_FLAG_HIDDEN)) != 0) return;
  if (field->kind == FIELD_KIND_TEXT) {
    const PdfObject* v = field->getValueText();
    prepareShownText(v != nullptr ? ByteString{v->length, v->bytes} : ByteString{0, nullptr});
  } else if (field->isCombo()) {
    // The selected option's text, else V itself (an edited combo box).
    const ByteString* text = field->getOptionText(field->getSelectedIndex());
    const PdfObject& v = field->value;
    ByteString shown = {0, nullptr};
    if (text != nullptr) {
      shown = *text;
    } else if (v.kind == KIND_STRING) {
      shown = {v.length, v.bytes};
    }
    prepareShownText(shown);
  } else if (field->kind == FIELD_KIND_CHOICE) {
    if (listPrepared_) return;
    listPrepared_ = true;
    if (appearance == nullptr ? !hasAppearanceEntry(doc, refNum, refGen)
                              : field->getOptionCount() > 0 && !appearanceShowsText())
      rebuildChoiceAppearance();
  } else if (field->kind == FIELD_KIND_BUTTON) {
    if (appearance != nullptr || hasAppearanceEntry(doc, refNum, refGen)) return;
    if (field->isPushButton()) {
      (void)buildPushAppearance();
    } else {
      (void)buildButtonStates(this);
    }
  }
}

bool AnnotWidget::buildPushAppearance() {
  OwnedBytes caption;
  const bool captioned = readCaption(doc, refNum, refGen, &caption) && hasText(caption);
  if (!captioned && !widgetFramed(this)) return false;
  const Fixed26 w = fixedWrapSub(rect.x1, rect.x0);
  Fixed26 h = fixedWrapSub(rect.y1, rect.y0);
  if (h < 0) h = fixedWrapNeg(h);
  if (w <= 0 || h <= 0) return false;
  const FixedRect box = {0, 0, w, h};
  // A caption needs the font; a frame alone is drawn without one.
  const ObjectRef font = captioned && widgetAnnotFontConfigured(this) ? resolveWidgetFont(this) : ObjectRef{0, 0};
  std::unique_ptr<FormXObject> made(newWidgetForm(doc, box, font));
  if (made == nullptr) return false;
  ResourceEntry* entry = font.objNum != 0 ? widgetFontEntry(made.get(), font) : nullptr;

  PageContent out;
  out.appendText("q\r\n");
  appendBackground(&out, backgroundColor, box);
  appendWidgetBorder(&out, this, made.get(), box);
  out.appendText("Q\r\n");
  if (entry != nullptr) {
    GrowArray<uint16_t> units;
    const int64_t room = int64_t{caption.length} + 1;
    if (room <= INT32_MAX && units.reserve(room)) {
      const int32_t n = pdfTextToUtf16(&caption, units.data(), static_cast<int32_t>(room));
      for (int32_t i = 0; i < n; ++i) (void)units.append(units.data()[i] == 10 || units.data()[i] == 13 ? ' ' : units.data()[i]);
    }
    (void)units.append(0);
    // The DA size, kept inside the button.
    const Fixed26 limit = fixedWrapSub(h, 4 * FIXED26_ONE);
    Fixed26 s = textSize > 0 ? textSize : 12 * FIXED26_ONE;
    if (limit > 0 && s > limit) s = limit;
    const Fixed26 th = measureTextBox(entry, units.data(), s, s, 0, 0).height;
    const TextPlacement p = placeWidgetText(rotation, false, w, h, s, th);
    char da[kDaTextSize];
    formatDefaultAppearance(textColor, s, da);
    out.appendText("q\r\n");
    appendPlacement(&out, p);
    out.appendText("BT\r\n");
    out.appendText(da);
    out.appendText("\r\n");
    entry = widgetFontEntry(made.get(), font);  // a graphics state may have moved it
    out.setFont(entry, fixedToFloat(s));
    out.appendFormat("%f TL\r\n", static_cast<double>(fixedToFloat(s)));
    const Fixed26 width = fixedDiv(fixedWrapSub(w, 4 * FIXED26_ONE), s);
    (void)out.drawTextLines(1, units.data(), width, 0);
    out.appendText("ET\r\nQ\r\n");
  }
  if (out.length <= 0 || !made->setContent(box, out.data(), out.length)) return false;
  return replaceWidgetAppearance(this, made.release());
}

}  // namespace vex
