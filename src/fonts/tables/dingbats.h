// The ZapfDingbats glyphs as text: their names ("a1" to "a191" and the
// rest) and the font's built-in codes, each with the Unicode dingbat it
// shows; the built-in code of a glyph name, by which the standard outlines
// find the glyph a name picks, and the name of a built-in code, by which its
// standard width is found.
#pragma once

#include <cstdint>

namespace vex {

// The Unicode value of a ZapfDingbats glyph name, or 0 for any other name.
uint32_t dingbatsUnicodeOfName(const char* name);

// The Unicode value of a code of the font's built-in encoding, or 0 for a
// code it leaves empty (the space, too, is left to the caller).
uint32_t dingbatsUnicodeOfCode(int32_t code);

// The code of the font's built-in encoding that shows the glyph of a name,
// or -1 for a name the font does not have.
int32_t dingbatsCodeOfName(const char* name);

// The glyph name ("a1" to "a191", "space") of a code of the font's built-in
// encoding, or null for a code it leaves empty.
const char* dingbatsNameOfCode(int32_t code);

}  // namespace vex
