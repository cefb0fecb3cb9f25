// The text rules of FreeText annotations: the "color:" property of the rich
// text (RC) and default style (DS), and the two rewrites of the default
// appearance (DA): its font selections turned into the appearance's own font
// at the current size, and its fill colour replaced. Plain text in, plain
// text out, so that each rule can be checked on its own.
#pragma once

#include <cstdint>

#include "annots/appearance_content.h"

namespace vex {

// The DA an appearance is built from when the annotation has none, or one
// that is not a string or is empty: black text.
constexpr const char* FREETEXT_DEFAULT_DA = "0 g";

// The resource name of the appearance's font.
constexpr const char* FREETEXT_FONT_NAME = "VXF001";

// The colour of the first "color:" declaration of text (length bytes; a
// null text gives 0xFF000000). The value ends at ';', a quote, '<', '>' or
// '}'. "#" and hex digits give the colour (three digits are doubled, #F80
// is #FF8800); "(" and three decimal numbers give red, green and blue, each
// clamped to 255, a missing one 0, keeping the alpha byte. Without
// "color:", or with another value (a colour name), *color stays as it was.
void parseCssColor(const char* text, int64_t length, uint32_t* color);

// text with the value of its first "color:" declaration replaced whole by
// "#RRGGBB" of color (its alpha byte dropped); the rest stays byte for
// byte. False, with out untouched, when text holds no "color:".
bool rewriteCssColor(const char* text, int64_t length, uint32_t color, ContentText* out);

// da with every font selection ("/Name size Tf") replaced by
// "/VXF001 size Tf" with size printed as "%f": after each " Tf", the last
// '/' before it (not before the end of the previous replacement) starts the
// selection; a " Tf" with no '/' before it is copied as it stands.
void rewriteDaFont(const char* da, int64_t length, float size, ContentText* out);

// da with its fill-colour operators (g, rg, k with their operands) taken
// out and "r g b rg" of color put where the first of them stood, or at the
// end when there was none: the text keeps exactly one colour operator.
void replaceDaFillColor(const char* da, int64_t length, uint32_t color, ContentText* out);

}  // namespace vex
