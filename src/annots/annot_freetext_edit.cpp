// Changing FreeText annotations: each change keeps the value in the record,
// writes its entry (C, CA, RC and DS, Q, BS, CL) and rebuilds the
// appearance, which writes Contents and DA.
#include "annots/annot_freetext.h"

#include <cstdio>

#include "annots/annot_edit.h"
#include "annots/annot_freetext_css.h"
#include "base/mem_block.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "fonts/pdf/font_descriptor.h"

namespace vex {

namespace {

// Rich text is rewritten whole up to this size; a larger one is left as it is.
constexpr int32_t kRichTextLimit = 0x10000000;

Fixed26 byteToReal(uint32_t byte) { return static_cast<Fixed26>((static_cast<int64_t>(byte & 0xFF) << 26) / 255); }

// The colour of key rewritten in place (a stream is read whole and written
// back as a string). False when the entry holds no "color:".
bool rewriteColorEntry(PdfDocument* doc, PdfDict* dict, const char* key, uint32_t color, bool* failed) {
  PdfValue v;
  resolveInto(doc, v.get(), dictFind(dict, key));
  MemBlock<uint8_t> data;
  const char* text = nullptr;
  int32_t length = 0;
  if (v->kind == KIND_STREAM) {
    if (!readWholeStream(doc, v.get(), kRichTextLimit, &data, &length)) return false;
    text = reinterpret_cast<const char*>(data.get());
  } else if (v->kind == KIND_STRING) {
    text = reinterpret_cast<const char*>(v->bytes);
    length = v->length;
  } else {
    return false;
  }
  ContentText out;
  if (!rewriteCssColor(text, length, color, &out)) return false;
  if (!out.ok() || !dictSetString(dict, key, out.text(), out.length())) *failed = true;
  return true;
}

}  // namespace

void AnnotFreeText::setColor(const uint32_t* color) {
  if (color == nullptr || *color == colorWord) return;
  const uint32_t c = *color;
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return;
  uint32_t word = colorWord;
  if ((c >> 24) != 0) {
    PdfArray rgb;
    edit.check(arrayAppendReal(&rgb, byteToReal(c >> 16)) && arrayAppendReal(&rgb, byteToReal(c >> 8)) &&
               arrayAppendReal(&rgb, byteToReal(c)) && dictSetArray(edit.dict(), "C", &rgb));
    // The fill shares the stroke's opacity; a box without a stroke colour
    // keeps the fill's own.
    const uint32_t alpha = (strokeColor >> 24) != 0 ? strokeColor & 0xFF000000u : c & 0xFF000000u;
    word = (c & 0x00FFFFFFu) | alpha;
  } else {
    dictRemove(edit.dict(), "C");
    word = colorWord & 0x00FFFFFFu;
  }
  if (!edit.commit()) return;
  colorWord = word;
  (void)rebuild();
}

void AnnotFreeText::setStrokeColor(uint32_t color) {
  int64_t length = 0;
  const char* da = defaultAppearance->kind == KIND_STRING && defaultAppearance->length > 0
                       ? reinterpret_cast<const char*>(defaultAppearance->bytes)
                       : nullptr;
  if (da != nullptr) length = defaultAppearance->length;
  ContentText newDa;
  replaceDaFillColor(da, length, color, &newDa);
  if (!newDa.ok()) return;

  const uint32_t alpha = color & 0xFF000000u;
  strokeColor = color;
  textColor = (textColor & 0x00FFFFFFu) | alpha;
  if ((colorWord >> 24) != 0) colorWord = (colorWord & 0x00FFFFFFu) | alpha;
  PdfValue value;
  if (setStringValue(value.get(), newDa.text(), newDa.length())) value.moveTo(defaultAppearance.get());
  (void)rebuild();

  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return;
  edit.check(dictSetReal(edit.dict(), "CA", byteToReal(color >> 24)));
  (void)edit.commit();
}

void AnnotFreeText::setTextColor(uint32_t color) {
  textColor = (color & 0x00FFFFFFu) | (strokeColor & 0xFF000000u);
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return;
  bool failed = false;
  const bool inRichText = rewriteColorEntry(doc, edit.dict(), "RC", color, &failed);
  const bool inStyle = rewriteColorEntry(doc, edit.dict(), "DS", color, &failed);
  if (!inRichText && !inStyle && dictFind(edit.dict(), "RC") == nullptr) {
    // Without a colour to rewrite the default style gets one, so that the
    // text colour is read back from the file.
    PdfValue ds;
    resolveInto(doc, ds.get(), dictFind(edit.dict(), "DS"));
    ContentText style;
    if (ds->kind == KIND_STRING && ds->length > 0) {
      style.append(reinterpret_cast<const char*>(ds->bytes), ds->length);
      style.append(";");
    }
    char value[16];
    std::snprintf(value, sizeof value, "color:#%06X", static_cast<unsigned>(color & 0x00FFFFFFu));
    style.append(value);
    if (!style.ok() || !dictSetString(edit.dict(), "DS", style.text(), style.length())) failed = true;
  }
  if (failed) edit.fail();
  (void)edit.commit();
  (void)rebuild();
}

void AnnotFreeText::setFont(PdfFontBase* newFont) {
  if (newFont == nullptr || newFont == font) return;
  font = newFont;
  (void)rebuild();
}

bool AnnotFreeText::setFontSize(Fixed26 size) {
  fontSize = size;
  return rebuild();
}

void AnnotFreeText::setAlign(int32_t value) {
  const int32_t a = static_cast<uint32_t>(value) < 3 ? value : 0;
  if (a == align) return;
  align = a;
  (void)rebuild();
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return;
  edit.check(dictSetInt(edit.dict(), "Q", a));
  (void)edit.commit();
}

void AnnotFreeText::setStrokeWidth(Fixed26 width) {
  if (width < 0 || width == border.width) return;
  border.width = width;
  (void)rebuild();
  (void)writeBorder(border);
}

void AnnotFreeText::setStrokeDash(const float* values, int32_t count) {
  (void)setDashFromFloats(&border, values, count);
  // A solid border writes no D.
  if (border.dashCount == 0) border.hasDash = false;
  (void)rebuild();
  (void)writeBorder(border);
}

void AnnotFreeText::setCalloutLine(const FixedPoint* points, int32_t count) {
  if (static_cast<uint32_t>(count) > 3 || (count > 0 && points == nullptr)) return;
  AnnotDictEdit edit(doc, refNum, refGen);
  if (!edit) return;
  // One point makes no callout: it is written as none.
  const int32_t kept = count >= 2 ? count : 0;
  PdfArray cl;
  for (int32_t i = 0; i < kept; ++i)
    edit.check(arrayAppendReal(&cl, points[i].x) && arrayAppendReal(&cl, points[i].y));
  edit.check(dictSetArray(edit.dict(), "CL", &cl));
  if (!edit.commit()) return;
  for (int32_t i = 0; i < kept; ++i) calloutPoints[i] = points[i];
  calloutCount = kept;
  (void)rebuild();
}

}  // namespace vex
