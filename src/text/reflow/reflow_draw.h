// Drawing a laid-out reflow column into a bitmap device and the character
// queries over it. Nothing is drawn or answered until layout has run; every
// paragraph and character index is checked.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class BitmapDeviceBase;
class PageReflower;

// Paints every paragraph one below the other from origin (target pixels, y
// downward), then flushes the target.
void drawReflow(PageReflower* device, BitmapDeviceBase* target, const FixedPoint& origin);

int32_t reflowParagraphCount(const PageReflower* device);
// -1 for a paragraph index out of range.
int32_t reflowCharCount(const PageReflower* device, int32_t paragraph);

// What one character is; false for indices out of range (or before layout).
struct ReflowCharInfo {
  bool picture;
  Fixed26 width;      // glyph: its style's width; picture: its box's width
  Fixed26 height;
  uint32_t color;     // glyph: fill colour; picture: 0
  int32_t unicode;    // glyph: its Unicode value; picture: -1
  const char* fontName;  // glyph: the font's name text (may be null); picture: null
};
bool reflowCharInfo(const PageReflower* device, int32_t paragraph, int32_t index, ReflowCharInfo* out);
// The character's rectangle: a picture's collected box, or a glyph's box in
// the column (x from its advance, y from the style's height and the font's
// ascent).
bool reflowCharRect(const PageReflower* device, int32_t paragraph, int32_t index, FixedRect* out);
// UTF-16 units of the characters of paragraphs [p0, p1] (0xFFFF for a
// picture), 13 and 10 after every paragraph: at most capacity units written;
// returns the count the whole range needs (-1 for a bad range).
int32_t reflowText(const PageReflower* device, int32_t p0, int32_t p1, uint16_t* out, int32_t capacity);

}  // namespace vex
