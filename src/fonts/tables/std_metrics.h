// The built-in metrics of the 14 standard fonts: each font's own encoding,
// ascent and descent, the advance width of every glyph by name (hashed once,
// read without locks) and the slot that holds the font's outlines once the
// host loads a standard-font outline file.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "base/mem_block.h"
#include "fonts/face/font_face.h"

namespace vex {

// Record order.
enum StdFontIndex : int32_t {
  kStdCourier, kStdCourierBold, kStdCourierBoldOblique, kStdCourierOblique,
  kStdHelvetica, kStdHelveticaBold, kStdHelveticaBoldOblique, kStdHelveticaOblique,
  kStdSymbol, kStdTimesRoman, kStdTimesBold, kStdTimesBoldItalic, kStdTimesItalic,
  kStdZapfDingbats, kStdFontCount
};

struct StdWidthEntry {
  const char* glyphName;
  int32_t width;  // thousandths of an em
  StdWidthEntry* next;
};

// One character entry of an outline file: the Unicode value (the code of the
// font's own encoding for Symbol) and the key of its glyph.
struct StdCharEntry {
  int32_t character;
  uint16_t key;
  uint16_t padding;
};

// The outlines of one standard font, empty until loaded. keys[i] is the key
// of glyphs[i]; every glyph owns one block for its arrays (blocks[i]).
struct StdOutlineSlot {
  MemBlock<StdCharEntry> charMap;
  int32_t charCount = 0;
  MemBlock<int16_t> keys;
  MemBlock<GlyphOutline> glyphs;
  GrowArray<MemBlock<uint8_t>> blocks;
  int32_t glyphCount = 0;

  bool loaded() const { return glyphCount > 0; }
};

struct StdFontMetrics {
  const char* const* builtInEncoding;
  int16_t ascent;
  int16_t descent;
  StdOutlineSlot outline;
  StdWidthEntry** buckets;  // entryCount chain heads, null when they could not be made
  int32_t entryCount;
  const char* name;
  StdWidthEntry* entries;
};

// The 14 records (made on first use, freed at exit).
StdFontMetrics* stdFontMetrics(int32_t index);
// The width of a glyph name in thousandths of an em; false when the font
// has no width for it (or no name is given).
bool stdGlyphWidth(const StdFontMetrics* font, const char* glyphName, int32_t* width);

}  // namespace vex
