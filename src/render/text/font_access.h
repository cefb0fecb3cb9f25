// What the text operators and the text-showing slots need of a PdfFont: its
// kind and flags, loading, the use hooks, and per code the decoding, metrics
// and glyph outline. The font classes answer these; until they do, a font
// reports kind 0, counts as loaded, decodes nothing ("not available") and
// has no metrics or outlines, so no glyph is shown and no position moves.
#pragma once

#include <cstdint>

#include "base/fixed26.h"

namespace vex {

class PdfFont;
struct GlyphPlacement;

enum : int32_t { FONT_KIND_TYPE3 = 3 };
enum : uint8_t {
  FONT_FLAG_LOADED = 4,     // the font's description has been loaded
  FONT_FLAG_VERTICAL = 0x20,  // vertical writing (WMode 1, Identity-V)
};

// Metrics of one code, in text-space units per unit of font size.
struct CharMetrics {
  Fixed26 width;
  Fixed26 verticalAdvance;
  Fixed26 vx;
  Fixed26 vy;
};

int32_t fontKind(const PdfFont* font);
uint8_t fontFlags(const PdfFont* font);
void loadFontDescription(PdfFont* font);
void beginFontUse(PdfFont* font);
void endFontUse(PdfFont* font);
void applyFaceStyle(PdfFont* font);

// One code at bytes (remaining > 0 bytes left): its code value, the bytes it
// used (0 for a CIDFont used directly; may exceed remaining), its Unicode
// value and up to four UTF-16 units. False when decoding is not available.
bool decodeNextChar(PdfFont* font, const uint8_t* bytes, int32_t remaining, int32_t* used, uint32_t* code,
                    uint32_t* unicode, uint16_t units[4], int32_t* unitCount);
// False when metrics are not available.
bool getCharMetrics(PdfFont* font, uint32_t code, CharMetrics* metrics);
// Appends the glyph outline to placement->glyphPath; nothing when not available.
void getGlyphPath(PdfFont* font, uint32_t code, uint32_t unicode, GlyphPlacement* placement);

}  // namespace vex
