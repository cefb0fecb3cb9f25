// New Type 0 fonts for text the engine writes: a CIDFontType2 descendant
// over a registered TrueType file (Identity-H, or Identity-V for vertical
// writing), one font per name and style, listed in the document so that
// every save flushes what was written with it.
#pragma once

#include <cstdint>

namespace vex {

class PdfDocument;
class PdfFont;
class PdfFontBase;

// Style flags of the fonts made here.
enum : int32_t {
  NEW_FONT_BOLD = 0x01,
  NEW_FONT_ITALIC = 0x02,
  NEW_FONT_EMBED = 0x08,
  NEW_FONT_VERTICAL = 0x10,
};

// The document's font for a registered face name and style (a font made
// before for the same name and style comes back with its use count
// raised). The caller owns one use (unloadFont). Null when the name is not
// registered, the font program cannot be written, or a font listed for the
// name and style is no longer cached. Nothing is stored on failure.
PdfFont* newFontCID(PdfDocument* doc, const char* name, int32_t style);
// The same for vertical writing (style 0x10 added).
PdfFont* newFontCIDVertical(PdfDocument* doc, const char* name, int32_t style);

// Takes a font of the file back as the document's font for name and style
// (horizontal, embedded): one that an earlier session made with
// newFontCID, found by the caller in resources it draws with. From then on
// newFontCID answers it for name and style, text in the glyphs its subset
// holds adds nothing to the file, and new glyphs extend that subset. False,
// with nothing changed, when the document already lists a font for name
// and style, or the font is not such a font (PdfFontType0::resumeEmbedding).
bool adoptNewFont(PdfDocument* doc, PdfFontBase* font, const char* name, int32_t style);

}  // namespace vex
