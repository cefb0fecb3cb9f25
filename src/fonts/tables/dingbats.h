// The ZapfDingbats glyphs as text: their names ("a1" to "a191" and the
// rest) and the font's built-in codes, each with the Unicode dingbat it
// shows. Only text reads these; the glyphs keep being found by code.
#pragma once

#include <cstdint>

namespace vex {

// The Unicode value of a ZapfDingbats glyph name, or 0 for any other name.
uint32_t dingbatsUnicodeOfName(const char* name);

// The Unicode value of a code of the font's built-in encoding, or 0 for a
// code it leaves empty (the space, too, is left to the caller).
uint32_t dingbatsUnicodeOfCode(int32_t code);

}  // namespace vex
