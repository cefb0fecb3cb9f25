// The widget's setters of border, colours, font, size and alignment: each
// keeps the value, regenerates the text appearance and writes its entry.
#include "annots/annot_edit.h"
#include "base/pdf_value.h"
#include "document/file/pdf_document.h"
#include "forms/annot_widget.h"
#include "forms/form_field.h"

namespace vex {

namespace {

// BS written whole from the border, recorded.
void writeBorder(AnnotWidget* w) {
  AnnotDictEdit edit(w->doc, w->refNum, w->refGen);
  if (!edit) return;
  PdfValue bs;
  PdfDict* d = setDictValue(bs.get());
  if (d == nullptr || !writeBorderStyle(w->border, d) || !dictSet(edit.dict(), "BS", bs.get())) return;
  (void)edit.commit();
}

// BG or BC after the colour changed: an alpha of 0 is drawn by no
// appearance, so the entry goes; else it is written.
int32_t writeColorEntry(AnnotWidget* w, const char* name, uint32_t color) {
  AnnotDictEdit edit(w->doc, w->refNum, w->refGen);
  if (!edit) return 0;
  if ((color >> 24) == 0) {
    w->removeMKColor(name, edit.dict());
  } else {
    w->writeMKColor(name, color, edit.dict());
  }
  return edit.commit() ? 1 : 0;
}

}  // namespace

int32_t AnnotWidget::regenerate() {
  if (field == nullptr) return 0;
  OwnedBytes text;
  currentText(&text);
  return setEditText(&text, nullptr, 1);
}

void AnnotWidget::setStrokeWidth(Fixed26 width) {
  if (field == nullptr || width == border.width) return;
  border.width = width;
  (void)regenerate();
  writeBorder(this);
}

void AnnotWidget::setStrokeDash(const float* dash, int32_t count) {
  if (field == nullptr) return;
  border.dash.clear();
  border.dashCount = 0;
  border.hasDash = false;
  if (count > 0 && dash != nullptr) {
    for (int32_t i = 0; i < count; ++i) {
      const float scaled = dash[i] * 67108864.0f;
      // Out-of-range lengths (and NaN) stop at the Fixed26 range.
      Fixed26 v = 0;
      if (scaled >= 9.2e18f) {
        v = FIXED26_MAX;
      } else if (scaled <= -9.2e18f) {
        v = -FIXED26_MAX;
      } else if (scaled == scaled) {
        v = static_cast<Fixed26>(scaled);
      }
      if (!border.dash.append(v)) break;
    }
    border.dashCount = border.dash.size();
    border.hasDash = true;
    border.style = BORDER_DASHED;
  } else {
    border.style = BORDER_SOLID;
  }
  (void)regenerate();
  writeBorder(this);
}

int32_t AnnotWidget::setStrokeColor(uint32_t color) {
  if (field == nullptr) return 0;
  borderColor = color;
  if (regenerate() == 0) return 0;
  return writeColorEntry(this, "BC", color);
}

int32_t AnnotWidget::setFillColor(uint32_t color) {
  if (field == nullptr) return 0;
  backgroundColor = color;
  if (regenerate() == 0) return 0;
  return writeColorEntry(this, "BG", color);
}

void AnnotWidget::setFont(PdfFont* font) {
  if (field == nullptr || font == nullptr || field->kind != FIELD_KIND_TEXT || font == textFont) return;
  textFont = font;
  (void)regenerate();
}

void AnnotWidget::setTextSize(Fixed26 size) {
  if (field == nullptr || size <= 0) return;
  textSize = size;
  textFlipped = false;
  (void)regenerate();
}

int32_t AnnotWidget::setTextColor(uint32_t color) {
  if (field == nullptr) return 0;
  textColor = color;
  return regenerate();
}

void AnnotWidget::setTextAlign(int32_t align) {
  if (align < 0 || align > 2) align = 0;
  if (field == nullptr || align == alignment) return;
  alignment = align;
  (void)regenerate();
  AnnotDictEdit edit(doc, refNum, refGen);
  if (edit && dictSetInt(edit.dict(), "Q", align)) (void)edit.commit();
}

}  // namespace vex
