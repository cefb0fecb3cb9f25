// The text-showing slots of the character extractor: every code of a shown
// string becomes records with a page-space box built from the font's ascent
// and descent (or, for Type 3 fonts, its FontBBox and FontMatrix), after
// the line-break and word-gap tests, and the text position advances as the
// PDF text-showing rules say.
#include <cstring>

#include "fonts/pdf_font.h"
#include "fonts/simple/type3_font.h"
#include "render/replay/operands.h"
#include "render/text/font_access.h"
#include "render/text/text_codes.h"
#include "render/draw/device_paint.h"
#include "text/extract/page_text_objs.h"
#include "text/extract/text_removal.h"

namespace vex {

namespace {

constexpr Fixed26 kThousandthTj = 67108;  // 0.001, truncated
constexpr Fixed26 kThousandUnits = 1000 * FIXED26_ONE;

enum class Family { Plain, Type3 };

// The values of one text operation.
struct ShowCall {
  PageTextObjs* dev;
  PdfFont* font;
  bool vertical;
  Family family;
  Fixed26 hsize, fontSize, spacing, wordSpacing;
  Fixed26 ratio;   // bottom of the box below the baseline, as a part of H
  Fixed26 height;  // H
  Matrix savedCtm;
  bool testNext = true;  // the next glyph gets the separator tests
  TextRemoval* removal = nullptr;
};

// The box height in ems and the baseline ratio from Ascent and Descent.
void boxShape(const PdfFont* font, Fixed26* h, Fixed26* r) {
  const Fixed26 a = font->descriptor.ascent, d = font->descriptor.descent;
  const Fixed26 x = fixedWrapSub(a, d) >= kThousandUnits ? d : fixedWrapSub(a, kThousandUnits);
  *h = fixedWrapSub(a / 1000, x / 1000);
  if (*h == 0) *h = FIXED26_ONE;  // only reachable through wrapped values
  *r = fixedDiv(x / 1000, *h);
}

void beginCall(ShowCall& c, PageTextObjs* dev, PdfFont* font, bool vertical, Family family) {
  c.dev = dev;
  c.font = font;
  c.vertical = vertical;
  c.family = family;
  emptyPath(dev->glyphPlacement.glyphPath);
  GState* s = dev->top;
  c.hsize = fixedMul(s->fontSize, s->horizontalScale);
  c.fontSize = s->fontSize;
  if (vertical) {
    c.spacing = s->charSpacing;
    c.wordSpacing = s->wordSpacing;
  } else {
    c.spacing = fixedMul(s->charSpacing, s->horizontalScale);
    c.wordSpacing = fixedMul(s->wordSpacing, s->horizontalScale);
  }
  dev->glyphPlacement.scaleX = c.hsize;
  dev->glyphPlacement.scaleY = c.fontSize;
  Fixed26 h, r;
  boxShape(font, &h, &r);
  c.ratio = r;
  c.height = fixedMul(c.fontSize, h);
  if (family == Family::Type3 && !vertical) {
    const PdfFontType3* t3 = static_cast<const PdfFontType3*>(font);
    const Fixed26 sy = vectorLength(t3->fontMatrix.c, t3->fontMatrix.d);
    const Fixed26 boxHeight = fixedMul(fixedMul(fixedWrapSub(t3->fontBBox.y1, t3->fontBBox.y0), sy), c.fontSize);
    // A FontBBox without height (all zero is common: it says "no box
    // known") keeps the box of Ascent and Descent; a zero-height box would
    // miss the page box and the font's text would be lost.
    if (boxHeight != 0) c.height = boxHeight;
  } else if (family == Family::Type3) {
    c.height = c.fontSize;
  }
  if (vertical != (dev->verticalText != 0)) {
    dev->verticalText = vertical ? 1 : 0;
    dev->appendBreakRecords();
  }
  // The text base matrix stands in for the CTM while the operation runs.
  c.savedCtm = s->ctm;
  s->ctm = s->textToDevice;
}

void endCall(ShowCall& c) {
  if (c.dev->top != nullptr) c.dev->top->ctm = c.savedCtm;
}

void separatorTests(ShowCall& c, uint32_t code, const FixedRect& box) {
  PageTextObjs* dev = c.dev;
  if (dev->needsLineBreak(box)) {
    dev->appendBreakRecords();
    return;
  }
  const Matrix& base = dev->top->textToDevice;
  const Fixed26 size = fixedMul(vectorLength(base.a, base.b), c.hsize);
  if (dev->needsWordGap(c.font, code, box, size)) dev->appendSpaceRecord();
}

// The value the word-gap test classes a glyph by: the first character of
// its text (a surrogate pair joined), so that a ligature given as its
// letters ("fl" for U+FB02) counts as the Latin it reads as, not as a wide
// script with a wider gap.
uint32_t gapClassUnit(const TextCode& code) {
  if (code.unitCount <= 0) return code.unicode;
  const uint32_t u = code.units[0];
  if (code.unitCount >= 2 && u >= 0xD800 && u <= 0xDBFF && code.units[1] >= 0xDC00 && code.units[1] <= 0xDFFF)
    return 0x10000 + ((u - 0xD800) << 10) + (code.units[1] - 0xDC00u);
  return u;
}

// Shows the codes of one string.
void showString(ShowCall& c, const PdfObject* string) {
  if (string == nullptr || string->kind != KIND_STRING || string->length <= 0) return;
  PageTextObjs* dev = c.dev;
  GState* s = dev->top;
  c.removal->beginString(string);
  TextCodeWalk walk(c.font, string->bytes, string->length);
  TextCode code;
  while (walk.next(&code)) {
    CharMetrics m;
    getCharMetrics(c.font, code.code, &m);
    Fixed26 x = s->textX, y = fixedWrapAdd(s->textY, s->rise);
    FixedRect box;
    if (c.family == Family::Plain) {
      x = fixedWrapSub(x, fixedMul(m.originX, c.hsize));
      if (c.vertical) y = fixedWrapSub(y, fixedMul(m.originY, c.fontSize));
      box.x0 = x;
      box.x1 = fixedWrapAdd(x, c.vertical ? c.hsize : fixedMul(m.advance, c.hsize));
    } else {
      box.x0 = x;
      box.x1 = fixedWrapAdd(x, fixedMul(m.advance, c.hsize));
    }
    dev->glyphPlacement.x = x;
    dev->glyphPlacement.y = y;
    box.y0 = fixedWrapAdd(y, fixedMul(c.ratio, c.height));
    box.y1 = fixedWrapAdd(box.y0, c.height);
    transformRect(s->textToDevice, box);
    if (c.testNext) {
      c.testNext = false;
      // Vertical Type 3 text gets breaks from the mode switch only.
      if (!(c.family == Family::Type3 && c.vertical)) separatorTests(c, gapClassUnit(code), box);
    }
    if (box.x1 <= box.x0) box.x1 = fixedWrapAdd(box.x0, FIXED26_HALF);
    dev->appendChars(code.units, code.unitCount, box);
    c.removal->glyph(code.offset);
    // The advance.
    if (!c.vertical) {
      Fixed26 adv = fixedWrapAdd(fixedMul(m.advance, c.hsize), c.spacing);
      if (code.singleSpace) adv = fixedWrapAdd(adv, c.wordSpacing);
      s->textX = fixedWrapAdd(s->textX, adv);
    } else {
      s->textX = fixedWrapAdd(s->textX, fixedMul(m.advance, c.hsize));
      Fixed26 adv = c.spacing;
      if (c.family == Family::Plain) adv = fixedWrapAdd(fixedMul(m.vAdvance, c.fontSize), adv);
      if (code.singleSpace) adv = fixedWrapAdd(adv, c.wordSpacing);
      s->textY = fixedWrapAdd(s->textY, adv);
    }
  }
  c.removal->endString();
}

void showArray(ShowCall& c, const PdfArray* array, bool numbersRetest) {
  if (array == nullptr) return;
  GState* s = c.dev->top;
  for (int32_t i = 0; i < array->count; ++i) {
    const PdfObject* e = &array->items[i];
    if (e->kind == KIND_STRING && e->length > 0) {
      showString(c, e);
      continue;
    }
    c.removal->otherElement(e);
    if (e->kind == KIND_STRING) continue;  // an empty string shows and moves nothing
    const Fixed26 n = (e->kind == KIND_INT || e->kind == KIND_REAL) ? numberOf(e) : 0;
    if (c.vertical)
      s->textY = fixedWrapSub(s->textY, fixedMul(fixedMul(n, c.fontSize), kThousandthTj));
    else
      s->textX = fixedWrapSub(s->textX, fixedMul(fixedMul(n, c.hsize), kThousandthTj));
    if (numbersRetest) c.testNext = true;
  }
}

// One text operation: its string (Tj and the quote operators) or its array
// (TJ), with the removal state that rebuilds it when characters go.
void showOperation(PageTextObjs* dev, PdfFont* font, bool vertical, Family family, const PdfObject* string,
                   const PdfArray* array, bool numbersRetest) {
  if (dev->top == nullptr || font == nullptr) return;
  if (family == Family::Type3 && font->kind != FONT_KIND_TYPE3) return;
  ShowCall c;
  beginCall(c, dev, font, vertical, family);
  TextRemoval removal(dev, vertical, vertical ? c.fontSize : c.hsize);
  c.removal = &removal;
  if (array != nullptr) showArray(c, array, numbersRetest);
  else showString(c, string);
  removal.finish();
  endCall(c);
}

}  // namespace

void PageTextObjs::showText(PdfFont* font, const PdfObject* string) {
  showOperation(this, font, false, Family::Plain, string, nullptr, true);
}

void PageTextObjs::showTextArray(PdfFont* font, const PdfArray* array) {
  showOperation(this, font, false, Family::Plain, nullptr, array, true);
}

void PageTextObjs::showTextVertical(PdfFont* font, const PdfObject* string) {
  showOperation(this, font, true, Family::Plain, string, nullptr, true);
}

void PageTextObjs::showTextArrayVertical(PdfFont* font, const PdfArray* array) {
  showOperation(this, font, true, Family::Plain, nullptr, array, true);
}

// Only the first glyph of a whole Type 3 array is tested for separators: a
// number does not make the next Type 3 glyph a first glyph again.
void PageTextObjs::showType3Text(PdfFont* font, const PdfObject* string) {
  showOperation(this, font, false, Family::Type3, string, nullptr, false);
}

// A number in a Type 3 array tests the next glyph for a word gap as in any
// other font: TeX's Type 3 fonts separate every word so, and without the
// test whole lines ran together where every other reader sees the words.
void PageTextObjs::showType3TextArray(PdfFont* font, const PdfArray* array) {
  showOperation(this, font, false, Family::Type3, nullptr, array, true);
}

void PageTextObjs::showType3TextVertical(PdfFont* font, const PdfObject* string) {
  showOperation(this, font, true, Family::Type3, string, nullptr, false);
}

void PageTextObjs::showType3TextArrayVertical(PdfFont* font, const PdfArray* array) {
  showOperation(this, font, true, Family::Type3, nullptr, array, false);
}

}  // namespace vex
