// The part of the Type 1 and TrueType fonts that is the same: one-byte codes
// with a glyph, a Unicode value, a text and a width each, read once by load
// into 256-entry tables.
#pragma once

#include <cstdint>

#include "fonts/pdf_font.h"

namespace vex {

struct SimpleEncoding;

class PdfSimpleFont : public PdfFont {
 public:
  void getCharMetrics(uint32_t code, CharMetrics* metrics) override;
  // The next code above code with a glyph, 0 when none.
  int32_t nextUsedCode(int32_t code) override;

  uint16_t firstChar = 0;
  uint16_t lastChar = 255;
  Fixed26 widths[256] = {};
  uint16_t codeGlyphs[256] = {};
  uint16_t codeUnicodes[256] = {};
  uint16_t codeTexts[256][4] = {};
  // The standard font's advance of every code (by its glyph name), read
  // beside a Widths array for drawing the standard outlines narrower; 0 when
  // unknown.
  Fixed26 stdAdvances[256] = {};
  bool hasWidthsArray = false;
  // Codes without text of their own (no ToUnicode entry) that stand for no
  // character: named .notdef, or undefined in a Type 1 program's own
  // encoding (code 32 excepted: it stays a word space). Their text is
  // empty, not the code read as Latin-1.
  bool noCharacter[256] = {};

 protected:
  // The start of load shared by both classes: BaseFont, the standard font it
  // names, FirstChar/LastChar and the FontDescriptor. False when the font
  // has no dictionary or no BaseFont (the font stays unloaded).
  bool loadCommon();
  // Widths from the array, or from the standard font's table by glyph name
  // (missing names measure `missing`), or 0.5 everywhere.
  void readWidths(const char* const* names, Fixed26 missing);
  // Without a Widths array or standard metrics, the advances of the face
  // the glyphs come from (an assumed width everywhere spaced such text out
  // or piled it up). Called once the codes have their glyphs.
  void widthsFromFace();
  // The glyph of v in the face's current charmap, replaced by its vertical
  // form when the face is vertical.
  uint16_t faceGlyph(uint32_t v) const;
  uint16_t glyphByName(const char* name) const;
  // The conformance rule on text without ToUnicode: the Encoding name (or the
  // BaseEncoding of an Encoding dictionary) is one the readers know. True
  // with a ToUnicode entry.
  bool encodingConforms() const;
  // A glyph of a face that stands in for the font's own program is narrowed
  // to the advance the Widths array gives its code, so that a narrow family
  // drawn in a wider face keeps its glyphs apart. substituteAdvance is the
  // glyph's advance in the face drawn (ems); wider Widths leave it as it is.
  void fitToWidth(int32_t code, Fixed26 substituteAdvance, GlyphPathBuilder* builder) const;
};

}  // namespace vex
