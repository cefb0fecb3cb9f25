// What fonts made for new text write: the text-showing operator of one run
// of glyph codes (Tj left to right, TJ placed right to left) and the
// ToUnicode CMap that maps those glyph codes back to their text.
#pragma once

#include <cstdint>

namespace vex {

class IoStream;

// One glyph of a run: its code (the glyph id) and its advance in
// thousandths of an em.
struct ShownGlyph {
  uint16_t glyph;
  int32_t advance;
};

// One used glyph and the UTF-16 text it stands for (unitCount may be 0: the
// glyph is then left out of the map).
struct GlyphTextView {
  uint16_t glyph;
  int32_t unitCount;
  const uint16_t* units;
};

// Writes "<GGGG...> Tj\r\n" for a left-to-right run; for a right-to-left run
// a TJ array whose numbers place glyph 0 at the right end of the run's
// extent and each later glyph left of the one before, the pen ending at the
// extent's end. Nothing for n <= 0. False when a write fell short.
bool writeGlyphShow(const ShownGlyph* glyphs, int32_t n, bool rightToLeft, IoStream* out);

// Writes the complete ToUnicode CMap of the entries (sorted by glyph): the
// header, bfchar blocks of at most 100 entries with text, the trailer; each
// line ends with CR LF. False when a write fell short.
bool writeToUnicodeEntries(const GlyphTextView* entries, int32_t count, IoStream* out);

}  // namespace vex
