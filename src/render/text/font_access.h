// What the text operators and the text-showing slots need of a PdfFont: its
// kind and flags, loading, and per code the decoding, metrics and glyph
// outline, answered by the font classes.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/geometry.h"
#include "fonts/pdf_font.h"

namespace vex {

class PdfResources;
struct CompiledContent;
struct GlyphPlacement;

int32_t fontKind(const PdfFont* font);
uint32_t fontFlags(const PdfFont* font);
// Reads the font dictionary once (FONT_FLAG_LOADED set afterwards).
void loadFontDescription(PdfFont* font);
void applyFaceStyle(PdfFont* font);

// One code at bytes (remaining > 0 bytes left): its code value, the bytes it
// used (at least 1, never more than remaining), its Unicode value and up to
// four UTF-16 units. False for a null font.
bool decodeNextChar(PdfFont* font, const uint8_t* bytes, int32_t remaining, int32_t* used, uint32_t* code,
                    uint32_t* unicode, uint16_t units[4], int32_t* unitCount);
// False for a null font.
bool getCharMetrics(PdfFont* font, uint32_t code, CharMetrics* metrics);
// Appends the glyph outline, scaled and placed by placement, to
// placement->glyphPath.
void getGlyphPath(PdfFont* font, uint32_t code, uint32_t unicode, GlyphPlacement* placement);

// Type 3 fonts: the compiled glyph procedure of a code (null for a code
// without one, or a font of another kind), the FontMatrix (identity for
// another kind) and the font's own resources (null when it has none).
CompiledContent* type3GlyphProcedure(PdfFont* font, uint32_t code);
Matrix type3FontMatrix(const PdfFont* font);
PdfResources* type3Resources(PdfFont* font);

}  // namespace vex
