// The reflow device's text slots: every show operation gets a style record
// (the last one when it serves) and one glyph entry per character, in the
// current item or in a new one when the text does not continue the item's
// line; wide gaps get space entries and glyphs drawn again over themselves
// are kept once.
#include <cstring>

#include "fonts/pdf_font.h"
#include "render/device/color_access.h"
#include "render/draw/device_paint.h"
#include "render/replay/operands.h"
#include "render/text/font_access.h"
#include "render/text/text_codes.h"
#include "text/reflow/page_reflower.h"

namespace vex {

namespace {

// One thousandth in 26-bit fixed point, 67108.864 cut to a whole number; results come out a trace
// low, 250 thousandths as 0.249997.
constexpr Fixed26 kThousandthTj = 67108;
// How far, on both axes, a glyph may lie from an earlier equal one and still count as drawn over
// it.
constexpr Fixed26 kNear = 3 * FIXED26_ONE;

Fixed26 absFixed(Fixed26 v) { return v < 0 ? fixedWrapNeg(v) : v; }

// Packs alpha, red, green and blue from the top byte down: pure red at alpha 0x80 gives
// 0x80FF0000. A colour that cannot be converted becomes black and keeps its alpha.
uint32_t colourWord(const ColorSpaceBase* space, const uint32_t components[16], uint32_t alpha) {
  uint8_t bgra[4] = {0, 0, 0, 255};
  if (!colourToBgra(space, components, bgra)) bgra[0] = bgra[1] = bgra[2] = 0;
  return (alpha & 0xFF) << 24 | static_cast<uint32_t>(bgra[2]) << 16 | static_cast<uint32_t>(bgra[1]) << 8 | bgra[0];
}

// What one show operation carries from begin to its last glyph. Positions are kept twice: in the
// graphics state in text space, moved by textScale and fontSize, and in pen in device units, moved
// by width and height. The two have to advance together.
struct Show {
  PageReflower* dev;
  PdfFont* font;
  bool vertical;
  Fixed26 textScale, fontSize, charSpacingTh, wordSpacingTh, tc, tw;
  Fixed26 width, height, charSpacing;
  FixedPoint pen;
  Fixed26 y0, y1;
  uint16_t style;
  bool first = true;
};

bool sameStyle(const ReflowStyle& s, const ReflowStyle& n) {
  return s.font == n.font && s.width == n.width && s.height == n.height && s.charSpacing == n.charSpacing &&
         s.renderMode == n.renderMode && (s.fillColor >> 24) == (n.fillColor >> 24) &&
         (s.strokeColor >> 24) == (n.strokeColor >> 24) && s.lineCap == n.lineCap && s.lineJoin == n.lineJoin &&
         s.lineWidth == n.lineWidth && s.miterLimit == n.miterLimit && s.fillColor == n.fillColor &&
         s.strokeColor == n.strokeColor;
}

// Measures the font in device units, picks the style record and places the pen. On false the
// caller drops the whole operation, and the text position stays where it was.
bool begin(Show& c, PageReflower* dev, PdfFont* font, bool vertical) {
  GState* s = dev->top;
  if (s == nullptr || font == nullptr) return false;
  c.dev = dev;
  c.font = font;
  c.vertical = vertical;
  c.textScale = fixedMul(s->fontSize, s->horizontalScale);
  c.fontSize = s->fontSize;
  c.charSpacingTh = fixedMul(s->charSpacing, s->horizontalScale);
  c.wordSpacingTh = fixedMul(s->wordSpacing, s->horizontalScale);
  c.tc = s->charSpacing;
  c.tw = s->wordSpacing;
  const Matrix& t = s->textToDevice;
  const Fixed26 xs = vectorLength(t.a, t.b), ys = vectorLength(t.c, t.d);
  // An advance is a fraction of this width: font size 12 at horizontal scale 1 under a matrix that
  // doubles gives 24, and an advance of 0.5 then moves the pen by 12. The sign is dropped because
  // a negative size would turn the glyph boxes inside out.
  c.width = absFixed(fixedMul(c.textScale, xs));
  c.height = absFixed(fixedMul(c.fontSize, ys));
  c.charSpacing = fixedMul(s->charSpacing, xs);

  // Horizontal and vertical text must not share an item, so a change of the font's writing
  // direction starts one. The font pointer can be followed because begin turns a null font away
  // before any record is made.
  if (!dev->styles.empty() &&
      ((dev->styles[dev->styles.size() - 1].font->flags ^ font->flags) & FONT_FLAG_VERTICAL) != 0)
    (void)dev->startItem();

  ReflowStyle n;
  std::memset(&n, 0, sizeof n);
  n.font = font;
  n.width = c.width;
  n.height = c.height;
  n.charSpacing = c.charSpacing;
  n.renderMode = s->renderMode;
  n.lineCap = s->stroke.cap;
  n.lineJoin = s->stroke.join;
  n.lineWidth = s->stroke.lineWidth;
  n.miterLimit = s->stroke.miterLimit;
  n.fillColor = colourWord(s->fill.space, s->fill.components, s->fill.alpha);
  n.strokeColor = colourWord(s->stroke.space, s->stroke.components, s->stroke.alpha);
  n.section = dev->openSection;
  const int32_t count = dev->styles.size();
  // The comparison is with the last record alone, so text going back to an earlier style gets a
  // new record; this keeps the cost of an operation constant.
  if (count > 0 && sameStyle(dev->styles[count - 1], n)) {
    c.style = static_cast<uint16_t>(count - 1);
  } else if (count < kMaxReflowStyles && dev->styles.append(n)) {
    c.style = static_cast<uint16_t>(count);
  } else if (count > 0) {
    // No more styles: the glyphs take the last one rather than wrap onto
    // the picture mark.
    c.style = static_cast<uint16_t>(count - 1);
  } else {
    return false;
  }

  c.pen = {s->textX, s->textY};
  mapPoint(t, c.pen);
  // Ascent and descent come in thousandths of the font size, and y grows downwards. With ascent
  // 900, descent -300, height 20 and the pen at y = 100, the glyph box runs from about 82 to 106.
  const Fixed26 a = fixedMul(font->descriptor.ascent, kThousandthTj);
  Fixed26 d = fixedMul(font->descriptor.descent, kThousandthTj);
  // Makes the box at least one font height tall, even for a font that gives zeros: ascent 0.7 with
  // descent -0.1 spans only 0.8, so the descent becomes -0.3.
  if (fixedWrapSub(a, d) < FIXED26_ONE) d = fixedWrapSub(a, FIXED26_ONE);
  c.y0 = fixedWrapSub(c.pen.y, fixedMul(a, c.height));
  c.y1 = fixedWrapSub(c.pen.y, fixedMul(d, c.height));
  return true;
}

// The item tests before the first glyph of an operation.
void itemTests(Show& c, const FixedRect& glyph) {
  PageReflower* dev = c.dev;
  ReflowItem* item = dev->currentItem();
  if (item == nullptr) {
    if (!dev->startItem()) return;
    item = dev->currentItem();
  }
  if (item->entries.empty()) return;
  bool started = false;
  // Position is tested only while blockMark is 0; otherwise the item goes on wherever the glyph
  // lies.
  if (item->blockMark == 0) {
    const __int128 overlap = static_cast<__int128>(item->box.y1 < glyph.y1 ? item->box.y1 : glyph.y1) -
                             (item->box.y0 > glyph.y0 ? item->box.y0 : glyph.y0);
    // A new line needs the overlap to be below two thirds of both heights. An item from 100 to 112
    // and a glyph from 106 to 118 share 6, less than 8, so they part. A small raised glyph from
    // 100 to 106 also shares 6, but that is its full height, so it stays.
    const __int128 itemH = (static_cast<__int128>(item->box.y1) - item->box.y0) * 2 / 3;
    const __int128 glyphH = (static_cast<__int128>(glyph.y1) - glyph.y0) * 2 / 3;
    if (overlap < itemH && overlap < glyphH) {
      started = dev->startItem();
    } else {
      const __int128 x1 = item->box.x1;
      // On the same line the pen may lie up to one and a half widths before the item's right edge
      // or one width after it. With the edge at 200 and a width of 12, positions from 182 to 212
      // continue the item.
      const __int128 back = fixedShiftRight(fixedWrapMulRaw(c.width, 3), 1);
      if (c.pen.x < x1 - back || c.pen.x > x1 + c.width) started = dev->startItem();
    }
  }
  if (started) return;
  item = dev->currentItem();
  if (item->entries.empty()) return;
  const ReflowEntry& last = item->entries[item->entries.size() - 1];
  // A gap above a fifth of the width stands for a missing space: with the edge at 200 and a width
  // of 12, a pen beyond 202.4 adds one. A space already at the end is not doubled.
  if (last.unicode != 0x20 && static_cast<__int128>(c.pen.x) > static_cast<__int128>(item->box.x1) + c.width / 5) {
    ReflowEntry space;
    std::memset(&space, 0, sizeof space);
    space.styleIndex = last.styleIndex;
    space.charCode = 0x20;
    space.unicode = 0x20;
    space.text[0] = 0x20;
    space.x = item->box.x1;
    space.y = last.y;
    (void)dev->appendToItem(item, space);
  }
}

void appendEntry(Show& c, const TextCode& code, const FixedRect& glyph) {
  const uint16_t charCode = static_cast<uint16_t>(code.code);
  // Code 0 leaves no entry, but showString still advances past it.
  if (charCode == 0) return;
  PageReflower* dev = c.dev;
  ReflowItem* item = dev->currentItem();
  if (item == nullptr) {
    if (!dev->startItem()) return;
    item = dev->currentItem();
  }
  // A font whose encoding gives the code no value still has its text.
  const uint16_t unicode = static_cast<uint16_t>(code.unicode != 0 || code.unitCount == 0 ? code.unicode : code.units[0]);
  const int32_t n = item->entries.size();
  // Forward text skips this search; it runs when the pen has gone back behind the last entry. The
  // old entry then takes the new position and style, so the later drawing wins: with entries at 10
  // and 20, the first glyph drawn again at 11 is moved to 11 and no copy is added.
  if (n > 0 && c.pen.x < item->entries[n - 1].x) {
    for (ReflowEntry& e : item->entries) {
      if (e.isPicture() || e.charCode != charCode || e.unicode != unicode) continue;
      if (fixedWrapSub(c.pen.x, kNear) < e.x && e.x < fixedWrapAdd(c.pen.x, kNear) &&
          fixedWrapSub(c.pen.y, kNear) < e.y && e.y < fixedWrapAdd(c.pen.y, kNear)) {
        e.x = c.pen.x;
        e.y = c.pen.y;
        e.styleIndex = c.style;
        return;
      }
    }
  }
  const bool spaceLike = unicode == 0x20 || unicode == 0x3000;
  const bool textSpace = code.unitCount > 0 && (code.units[0] == 0x20 || code.units[0] == 0x3000);
  // An item does not begin with a space, provided the text of the code is a space as well.
  if (n == 0 && spaceLike && textSpace) return;
  ReflowEntry e;
  std::memset(&e, 0, sizeof e);
  e.styleIndex = c.style;
  e.charCode = charCode;
  e.unicode = unicode;
  // The record holds four units at most; longer text is cut, and shorter text ends in the zeros
  // set above.
  for (int32_t i = 0; i < code.unitCount && i < 4; ++i) {
    e.text[i] = code.units[i];
    if (code.units[i] == 0) break;
  }
  e.x = c.pen.x;
  e.y = c.pen.y;
  if (!dev->appendToItem(item, e)) return;
  // The box grows only after the entry was taken. Its right edge is what the next operation is
  // measured against and where added spaces are put.
  FixedRect& b = item->box;
  if (glyph.x0 < b.x0) b.x0 = glyph.x0;
  if (glyph.y0 < b.y0) b.y0 = glyph.y0;
  if (glyph.x1 > b.x1) b.x1 = glyph.x1;
  if (glyph.y1 > b.y1) b.y1 = glyph.y1;
}

void showString(Show& c, const PdfObject* string) {
  if (string == nullptr || string->kind != KIND_STRING || string->length <= 0) return;
  // begin has refused a device without a state, so top is not tested again here.
  GState* s = c.dev->top;
  TextCodeWalk walk(c.font, string->bytes, string->length);
  TextCode code;
  while (walk.next(&code)) {
    CharMetrics m;
    getCharMetrics(c.font, code.code, &m);
    FixedRect glyph{c.pen.x, c.y0, fixedWrapAdd(c.pen.x, fixedMul(m.advance, c.width)), c.y1};
    // The item tests run once per operation, for the first glyph; the strings that follow in the
    // same array do not start another item through them.
    if (c.first) {
      c.first = false;
      itemTests(c, glyph);
    }
    appendEntry(c, code, glyph);
    if (!c.vertical) {
      // The state moves in text space and the pen in device units: an advance of 0.5 adds 6 to
      // textX at a textScale of 12, and 12 to the pen at a width of 24. The next operation maps
      // its pen from textX and textY, so these must be left up to date.
      s->textX = fixedWrapAdd(s->textX, fixedWrapAdd(fixedMul(m.advance, c.textScale), c.charSpacingTh));
      c.pen.x = fixedWrapAdd(c.pen.x, fixedWrapAdd(fixedMul(m.advance, c.width), c.charSpacing));
      if (code.singleSpace) s->textX = fixedWrapAdd(s->textX, c.wordSpacingTh);
    } else {
      s->textX = fixedWrapAdd(s->textX, fixedMul(m.advance, c.textScale));
      c.pen.x = fixedWrapAdd(c.pen.x, fixedMul(m.advance, c.width));
      s->textY = fixedWrapAdd(s->textY, fixedWrapAdd(fixedMul(m.vAdvance, c.fontSize), c.tc));
      c.pen.y = fixedWrapAdd(c.pen.y, fixedWrapAdd(fixedMul(m.vAdvance, c.height), c.charSpacing));
      if (code.singleSpace) s->textY = fixedWrapAdd(s->textY, c.tw);
    }
  }
}

void showArray(Show& c, const PdfArray* array) {
  if (array == nullptr) return;
  GState* s = c.dev->top;
  for (int32_t i = 0; i < array->count; ++i) {
    const PdfObject* e = &array->items[i];
    if (e->kind == KIND_STRING) {
      showString(c, e);
      continue;
    }
    if (e->kind != KIND_INT && e->kind != KIND_REAL) continue;
    const Fixed26 n = numberOf(e);
    ReflowItem* item = c.dev->currentItem();
    // More than a quarter of the font size in either direction counts as a word gap and adds a
    // space, unless the item is still empty. The space goes in before the move, at the right edge
    // of the box.
    if ((n > 250 * FIXED26_ONE || n < -250 * FIXED26_ONE) && item != nullptr && !item->entries.empty()) {
      const ReflowEntry& last = item->entries[item->entries.size() - 1];
      ReflowEntry space;
      std::memset(&space, 0, sizeof space);
      space.styleIndex = last.styleIndex;
      space.charCode = 0x20;
      space.unicode = 0x20;
      space.text[0] = 0x20;
      space.x = item->box.x1;
      space.y = last.y;
      (void)c.dev->appendToItem(item, space);
    }
    // Numbers are thousandths of the font size and are subtracted, so a negative one moves
    // forward: -300 at a textScale of 12 adds about 3.6 to textX.
    const Fixed26 textMove = fixedMul(fixedMul(n, c.textScale), kThousandthTj);
    const Fixed26 penMove = fixedMul(fixedMul(n, c.width), kThousandthTj);
    if (!c.vertical) {
      s->textX = fixedWrapSub(s->textX, textMove);
      c.pen.x = fixedWrapSub(c.pen.x, penMove);
    } else {
      s->textY = fixedWrapSub(s->textY, textMove);
      c.pen.y = fixedWrapSub(c.pen.y, penMove);
    }
  }
}

}  // namespace

void PageReflower::showText(PdfFont* font, const PdfObject* string) {
  Show c;
  if (begin(c, this, font, false)) showString(c, string);
}

void PageReflower::showTextArray(PdfFont* font, const PdfArray* array) {
  Show c;
  if (begin(c, this, font, false)) showArray(c, array);
}

// The slot called, not the font's flag, decides which way the pen moves; begin uses the flag only
// to part items.
void PageReflower::showTextVertical(PdfFont* font, const PdfObject* string) {
  Show c;
  if (begin(c, this, font, true)) showString(c, string);
}

void PageReflower::showTextArrayVertical(PdfFont* font, const PdfArray* array) {
  Show c;
  if (begin(c, this, font, true)) showArray(c, array);
}

}  // namespace vex
