// The appearance of FreeText annotations: fill and border of the box less
// its margins, the callout with its line endings, then the text laid out in
// lines of the box's width, turned by Rotate, in the appearance's own font.
#include "annots/annot_freetext.h"


#include "annots/annot_edit.h"
#include "annots/annot_freetext_css.h"
#include "annots/annot_geometry.h"
#include "annots/line_endings.h"
#include "base/mem_block.h"
#include "base/pdf_text.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "document/pages/pdf_resources.h"
#include "document/services/resource_registry.h"
#include "fonts/layout/page_content.h"

namespace vex {

namespace {

constexpr int32_t kFontStyle = 8;

// The text matrix of a rotation (anything but 90, 180 and 270 draws as 0).
// The tiny entries are those of the turned unit vectors as the engine's
// sine and cosine give them.
Matrix textMatrix(int32_t rotate, Fixed26 w, Fixed26 h, const FixedRect& m, Fixed26 p, Fixed26 q) {
  const Fixed26 two = 2 * FIXED26_ONE;
  switch (rotate) {
    case 90:
      return {-2, FIXED26_ONE, -FIXED26_ONE, -2, fixedWrapAdd(fixedWrapAdd(m.x0, two), q), fixedWrapAdd(m.y0, two)};
    case 180:
      return {-FIXED26_ONE, -5, 5, -FIXED26_ONE, fixedWrapSub(fixedWrapSub(w, m.x1), two),
              fixedWrapAdd(fixedWrapAdd(m.y0, p), two)};
    case 270:
      return {0, -FIXED26_ONE, FIXED26_ONE, 0, fixedWrapSub(fixedWrapSub(fixedWrapSub(w, p), m.x1), two),
              fixedWrapSub(fixedWrapSub(h, m.y1), two)};
    default:
      return {FIXED26_ONE, 0, 0, FIXED26_ONE, fixedWrapAdd(m.x0, two),
              fixedWrapSub(fixedWrapSub(fixedWrapSub(h, p), m.y1), two)};
  }
}

// A point of the form's space (relative to the translation t) in the text
// space of the rotation: the inverse of the quarter turn.
FixedPoint toTextSpace(int32_t rotate, Fixed26 x, Fixed26 y) {
  switch (rotate) {
    case 90: return {y, fixedWrapNeg(x)};
    case 180: return {fixedWrapNeg(x), fixedWrapNeg(y)};
    case 270: return {fixedWrapNeg(y), x};
    default: return {x, y};
  }
}

float rgbPart(uint32_t color, int shift) { return static_cast<float>((color >> shift) & 0xFF) / 255.0f; }

void appendMatrix(PageContent* out, const Matrix& m) {
  out->appendFormat("%f %f %f %f %f %f cm\r\n", fixedToFloat(m.a), fixedToFloat(m.b), fixedToFloat(m.c),
                    fixedToFloat(m.d), fixedToFloat(m.e), fixedToFloat(m.f));
}

void appendColor(PageContent* out, uint32_t color, const char* op) {
  out->appendFormat("%f %f %f %s\r\n", rgbPart(color, 16), rgbPart(color, 8), rgbPart(color, 0), op);
}

}  // namespace

bool AnnotFreeText::canRedraw() const {
  if (appearance == nullptr || doc == nullptr) return false;
  if (font != nullptr) return true;
  const char* name = doc->resources != nullptr ? doc->resources->annotFontName() : nullptr;
  return name != nullptr && name[0] != '\0';
}

ResourceEntry* AnnotFreeText::appearanceFont() { return textFontEntry(FREETEXT_FONT_NAME, kFontStyle, font); }

bool AnnotFreeText::setText(const ByteString* text) {
  if (doc == nullptr) return false;
  if (font == nullptr) {
    const char* name = doc->resources != nullptr ? doc->resources->annotFontName() : nullptr;
    if (name == nullptr || name[0] == '\0') return false;
  }
  ByteString none;
  if (text == nullptr) text = &none;

  const Fixed26 w = fixedWrapSub(rect.x1, rect.x0), h = fixedWrapSub(rect.y1, rect.y0);
  const FixedRect& m = textMargins;
  const Fixed26 fs = fontSize;
  const Fixed26 p = fixedWrapMulRaw(17, fs) / 20, q = fixedWrapMulRaw(3, fs) / 20;
  const int32_t turn = rotate == 90 || rotate == 180 || rotate == 270 ? rotate : 0;
  const Matrix tm = textMatrix(turn, w, h, m, p, q);

  int64_t daLength = 0;
  const char* da = daText(&daLength);
  ContentText newDa;
  rewriteDaFont(da, daLength, fixedToFloat(fs), &newDa);
  if (!newDa.ok()) return false;

  PageContent out;
  out.appendText("q\r\n");
  OwnedPath frame;
  appendRectToPath(frame.p, {m.x0, m.y0, fixedWrapSub(w, m.x1), fixedWrapSub(h, m.y1)});
  MemBlock<char> frameOps(pathToOperators(frame.p));
  if (frameOps.get() == nullptr) return false;
  const bool stroked = border.width > 0;
  if (stroked) {
    appendColor(&out, strokeColor, "RG");
    out.appendFormat("%f w\r\n", fixedToFloat(border.width));
  }
  const uint32_t alpha = strokeColor >> 24;
  const bool dashed = border.style == BORDER_DASHED;
  if ((alpha >= 1 && alpha < ANNOT_OPAQUE_ALPHA) || dashed) {
    char gs[8];
    // Without an alpha the state carries the dash alone, drawn opaque.
    const uint32_t stateAlpha = alpha == 0 ? 0xFF : alpha;
    // A state of the same values from an earlier build is taken again.
    if (!makeDrawnState(stateAlpha, border, gs)) return false;
    if (gs[0] != '\0') out.appendFormat("/%s gs\r\n", gs);
  }
  if ((colorWord >> 24) != 0) {
    out.appendText("q\r\n");
    appendColor(&out, colorWord, "rg");
    out.appendText(frameOps.get());
    out.appendText("f\r\nQ\r\n");
  }
  if (stroked) {
    out.appendText(frameOps.get());
    out.appendText("S\r\n");
  }
  appendMatrix(&out, tm);
  out.appendFormat("%f TL\r\n", fixedToFloat(fs));
  out.append(newDa.text(), newDa.length());
  out.appendText("\r\n");

  // A callout needs two points: fewer draw none.
  if (calloutCount >= 2 && stroked) {
    FixedPoint pts[3];
    for (int32_t i = 0; i < calloutCount && i < 3; ++i) {
      const Fixed26 x = fixedWrapSub(fixedWrapSub(calloutPoints[i].x, rect.x0), tm.e);
      const Fixed26 y = fixedWrapSub(fixedWrapSub(calloutPoints[i].y, rect.y0), tm.f);
      pts[i] = toTextSpace(turn, x, y);
    }
    OwnedPath line, interior;
    pathMoveTo(line.p, pts[0].x, pts[0].y);
    pathLineTo(line.p, pts[1].x, pts[1].y);
    if (calloutCount == 3) pathLineTo(line.p, pts[2].x, pts[2].y);
    if (buildLineEnding(line.p, interior.p, pts[0], pts[1], lineEndings[0], border.width) == Status::ok &&
        buildLineEnding(line.p, interior.p, pts[1], pts[0], lineEndings[1], border.width) == Status::ok) {
      MemBlock<char> lineOps(pathToOperators(line.p));
      if (lineOps.get() != nullptr) {
        out.appendFormat("%f w\r\n", fixedToFloat(border.width));
        appendColor(&out, strokeColor, "RG");
        out.appendText(lineOps.get());
        out.appendText("S\r\n");
      }
    }
  }

  if ((textColor >> 24) != 0) appendColor(&out, textColor, "rg");
  out.appendText("BT\r\n");
  MemBlock<uint16_t> units;
  const int64_t unitCount = static_cast<int64_t>(text->length > 0 ? text->length : 0) + 1;
  if (!units.allocate(static_cast<size_t>(unitCount))) return false;
  (void)pdfTextToUtf16(text, units.get(), static_cast<int32_t>(unitCount));

  ResourceEntry* entry = appearanceFont();
  if (entry != nullptr) {
    out.setFont(entry, fixedToFloat(fs));
    // The quarter turn puts the glyphs' tops toward the left edge: the first
    // baseline moves in by the ascent so that the text stays in the box
    // (turning a second time would draw it upside down).
    if (turn == 90) appendMatrix(&out, {FIXED26_ONE, 0, 0, FIXED26_ONE, 0, fixedWrapSub(q, p)});
    // Turned a quarter either way, lines run along the box's height.
    const Fixed26 room = fixedWrapSub(turn == 90 || turn == 270 ? h : w, 4 * FIXED26_ONE);
    const Fixed26 width = fs == 0 ? FIXED26_MAX : fixedDiv(room, fs);
    (void)out.drawTextLines(align, units.get(), width, 1);
  }
  out.appendText("ET\r\nQ\r\n");
  if (out.text == nullptr || !setAppearanceContent({0, 0, w, h}, out.data(), out.length)) return false;
  // Without the font the box shows no text: Contents stays as it was.
  if (entry == nullptr) return false;

  AnnotDictEdit edit(doc, refNum, refGen);
  bool written = false;
  if (edit) {
    edit.check(dictSetString(edit.dict(), "Contents", text->bytes, text->length) &&
               dictSetString(edit.dict(), "DA", newDa.text(), newDa.length()));
    written = edit.commit();
  } else if (refNum == 0) {
    (void)setStringValue(unwrittenDa.get(), newDa.text(), newDa.length());
  }
  if (text != &contents) (void)setByteString(&contents, text->bytes, text->length);
  return written;
}

}  // namespace vex
