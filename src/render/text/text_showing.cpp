// The text-showing slots that every painting device shares for outline fonts
// (every kind but Type 3): the codes of a string or TJ array are placed in
// text space through the font, gathered into one path per operation and
// painted once by the text render mode, and the text position moves past
// every glyph. The walk itself serves the Type 3 slots as well.
#include "render/text/text_showing.h"

#include "render/device/render_device.h"
#include "render/stroke/stroker.h"
#include "render/text/font_access.h"
#include "render/text/text_codes.h"

namespace vex {

namespace {

bool strokingMode(int32_t mode) { return mode == 1 || mode == 2 || mode == 5 || mode == 6; }

// A TJ element as a number: integers and reals count, anything else is 0.
Fixed26 tjNumber(const PdfObject& element) {
  if (element.kind == KIND_INT) return fixedFromInt(element.intValue);
  if (element.kind == KIND_REAL) return element.real;
  return 0;
}

}  // namespace

bool TextShowing::setUp() {
  const GState* s = device_->top;
  if (s == nullptr) return false;
  mode_ = s->renderMode;
  size_ = s->fontSize;
  hs_ = fixedMul(s->fontSize, s->horizontalScale);
  cs_ = fixedMul(s->charSpacing, s->horizontalScale);
  ws_ = fixedMul(s->wordSpacing, s->horizontalScale);
  return true;
}

void TextShowing::showString(const PdfObject* string) {
  if (string == nullptr || string->kind != KIND_STRING) return;
  TextCodeWalk walk(font_, string->bytes, string->length);
  TextCode c;
  while (device_->top != nullptr && walk.next(&c)) place(c);
}

void TextShowing::showArray(const PdfArray* array) {
  if (array == nullptr) return;
  for (int32_t i = 0; i < array->count && device_->top != nullptr; ++i) {
    const PdfObject& e = array->items[i];
    if (e.kind == KIND_STRING) {
      showString(&e);
      continue;
    }
    GState* s = device_->top;
    const Fixed26 n = tjNumber(e);
    if (!vertical_)
      s->textX = fixedWrapSub(s->textX, fixedMul(fixedMul(n, hs_), kThousandth));
    else
      s->textY = fixedWrapSub(s->textY, fixedMul(fixedMul(n, size_), kThousandth));
  }
}

void TextShowing::place(const TextCode& c) {
  CharMetrics m;
  getCharMetrics(font_, c.code, &m);
  {
    const GState* s = device_->top;
    const Fixed26 x = fixedWrapSub(s->textX, fixedMul(m.originX, hs_));
    const Fixed26 y = !vertical_ ? fixedWrapAdd(s->textY, s->rise)
                                 : fixedWrapAdd(s->textY, fixedWrapSub(s->rise, fixedMul(m.originY, size_)));
    drawGlyph(c, x, y);
  }
  // A glyph run ends with the operation's own state on top again.
  GState* s = device_->top;
  if (s == nullptr) return;
  if (!vertical_) {
    s->textX = fixedWrapAdd(fixedWrapAdd(fixedMul(hs_, m.advance), cs_), s->textX);
    // Only a one-byte code 32 takes word spacing.
    if (c.singleSpace) s->textX = fixedWrapAdd(s->textX, ws_);
  } else {
    // Neither Tc nor the vertical advance is scaled horizontally.
    s->textX = fixedWrapAdd(s->textX, fixedMul(hs_, m.advance));
    s->textY = fixedWrapAdd(fixedWrapAdd(fixedMul(size_, m.vAdvance), s->textY), s->charSpacing);
    if (c.singleSpace) s->textY = fixedWrapAdd(s->textY, s->wordSpacing);
  }
}

namespace {

// Outline fonts: every glyph outline of the operation is gathered in the
// device's placement path, which stays in text space; outside the stroking
// modes it is painted straight to the device under textToDevice.
class OutlineText : public TextShowing {
 public:
  using TextShowing::TextShowing;

  bool begin() {
    if (!setUp()) return false;
    GlyphPlacement& p = device_->glyphPlacement;
    emptyPath(p.glyphPath);
    p.scaleX = hs_;
    p.scaleY = size_;
    GState* s = device_->top;
    if (!strokingMode(mode_)) {
      savedCtm_ = s->ctm;
      s->ctm = s->textToDevice;
    }
    return true;
  }

  void end() {
    GState* s = device_->top;
    if (s == nullptr) return;
    PathData& path = device_->glyphPlacement.glyphPath;
    if (strokingMode(mode_)) {
      // Stroke widths stay in user space under the unchanged CTM.
      transformPath(path, s->textMatrix);
      drawTextPath(device_, &path);
    } else {
      drawTextPath(device_, &path);
      if (device_->top != nullptr) device_->top->ctm = savedCtm_;
    }
  }

 protected:
  void drawGlyph(const TextCode& c, Fixed26 x, Fixed26 y) override {
    // Mode 3 fetches no outline at all.
    if (mode_ == 3) return;
    GlyphPlacement& p = device_->glyphPlacement;
    p.x = x;
    p.y = y;
    getGlyphPath(font_, c.code, c.unicode, &p);
  }

 private:
  Matrix savedCtm_ = MATRIX_IDENTITY;
};

template <typename Body>
void showOutlineText(RenderDevice* device, PdfFont* font, bool vertical, Body body) {
  OutlineText op(device, font, vertical);
  if (!op.begin()) return;
  body(op);
  op.end();
}

}  // namespace

bool textHasNonZeroByte(const PdfObject* string) {
  if (string == nullptr || string->kind != KIND_STRING || string->bytes == nullptr) return false;
  for (int32_t i = 0; i < string->length; ++i)
    if (string->bytes[i] != 0) return true;
  return false;
}

bool textArrayHasNonZeroByte(const PdfArray* array) {
  if (array == nullptr) return false;
  for (int32_t i = 0; i < array->count; ++i)
    if (textHasNonZeroByte(&array->items[i])) return true;
  return false;
}

void appendToTextClipPath(RenderDevice* device, const PathData& path) {
  if (device->top == nullptr || path.nodes == nullptr || path.count < 1) return;
  PathData copy;
  pathInit(copy);
  copyPath(path, copy);
  transformPath(copy, device->top->ctm);
  appendOutline(device->textClipPath, copy);
  pathReset(copy);
}

void drawTextPath(RenderDevice* device, PathData* path) {
  if (device->top == nullptr || path->nodes == nullptr || path->count < 2) return;
  const int32_t mode = device->top->renderMode;
  // Fill for 0, 2, 4, 6; stroke for 1, 2, 5, 6; the modes from 4 add what
  // they paint to the text clip; 7 only adds; 3 and others paint nothing.
  if (mode < 0 || mode > 7 || mode == 3) return;
  if (mode == 7) {
    appendToTextClipPath(device, *path);
    return;
  }
  const int32_t clip = mode >= 4 ? 1 : 0;
  if (mode % 2 == 0) device->fillPath(path, 1, clip);
  if (mode % 4 == 1 || mode % 4 == 2) device->strokePath(path, clip);
}

void TextDrawingDevice::showText(PdfFont* font, const PdfObject* string) {
  showOutlineText(this, font, false, [&](OutlineText& op) { op.showString(string); });
}

void TextDrawingDevice::showTextArray(PdfFont* font, const PdfArray* array) {
  showOutlineText(this, font, false, [&](OutlineText& op) { op.showArray(array); });
}

void TextDrawingDevice::showTextVertical(PdfFont* font, const PdfObject* string) {
  showOutlineText(this, font, true, [&](OutlineText& op) { op.showString(string); });
}

void TextDrawingDevice::showTextArrayVertical(PdfFont* font, const PdfArray* array) {
  showOutlineText(this, font, true, [&](OutlineText& op) { op.showArray(array); });
}

}  // namespace vex
