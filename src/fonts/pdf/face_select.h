// Choosing a font's face: the embedded program, a registered face of the
// BaseFont (as it stands, stripped of style endings and subset prefix, or
// through the Chinese and Latin alias tables), the standard-font outlines
// (or the registered URW face they are made from), the URW face of the
// family and style the name tells, a file from the host's font provider, or
// the registry's default face. Also the table of names that stand for the 14
// standard fonts.
#pragma once

#include <cstdint>

namespace vex {

class FontFace;
class PdfDocument;
class PdfFont;

// Chooses font->face (kept once chosen) and reports the synthetic bold and
// italic it needs; sets the font's style flags. Null when there is no face
// at all (also when the standard-font outlines draw the font).
FontFace* selectFace(PdfFont* font, int32_t* outBold, int32_t* outItalic);
// A face from the host's font provider (owned by the caller), or null.
FontFace* openSubstituteFont(PdfDocument* doc, const char* ordering, const char* name, int32_t style,
                             int32_t* outStyle);
// 1 when the name contains one of the font families whose glyphs only draw
// right with their own hinting.
int32_t isTrickyFontFamily(const char* name);
// The standard font (0-13) a BaseFont stands for, -1 for none.
int32_t stdFontAliasIndex(const char* name);

}  // namespace vex
