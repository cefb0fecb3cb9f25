// Helpers the subsetter's reader, its queries and the subset writers share:
// where a glyph's data lies in the source file (checked against the "glyf"
// table) and the scaling of font units to thousandths of an em.
#pragma once

#include <cstdint>

#include "fonts/embed/truetype_subsetter.h"

namespace vex {

// The file offset and length of glyph g's data. False for a glyph past
// numGlyphs, without "loca" or "glyf", or whose offsets run backwards or
// past the table; a true answer with length 0 is an empty glyph.
bool subsetGlyphRange(const SubsetTables* t, uint32_t glyph, uint64_t* fileOffset, uint32_t* length);

// v * 1000 / unitsPerEm, truncated toward zero, in 64 bits.
inline int64_t scaleToThousandths(int64_t v, uint16_t unitsPerEm) {
  return unitsPerEm == 0 ? 0 : v * 1000 / unitsPerEm;
}

inline int16_t clampI16(int64_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}
inline uint16_t clampU16(int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v)); }

}  // namespace vex
