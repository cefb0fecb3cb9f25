// Glyph names to Unicode: the "uniXXXX" and ZapfDingbats "aNN" forms and a
// built-in sorted list of the whole Adobe Glyph List (with the printable
// ASCII characters as one-character names of themselves).
#pragma once

#include <cstdint>

namespace vex {

struct GlyphListEntry {
  uint32_t unicode;
  const char* name;
};

// The Unicode value of a glyph name, or 0: "uni" + hex digits gives their
// value, "a" + decimal digits their number, any other name its list entry.
uint32_t glyphNameToUnicode(const char* name);

// The text of a glyph name as UTF-16 (up to four units, zero-ended when
// fewer; the count returned): a suffix after a period is dropped ("a.sc",
// "one.oldstyle"), components joined by underscores give a letter each
// ("f_f_i"), and each component is a list name (those that stand for several
// characters give them all), "uni" + groups of four hex
// digits (one letter each), or "u" + four to six hex digits. 0 when no
// component has a value.
int32_t glyphNameToText(const char* name, uint16_t out[4]);

// The built-in list, sorted by the byte order of the names.
const GlyphListEntry* glyphList();
int32_t glyphListCount();

// The value of a name in a list sorted by the byte order of its names, or 0.
uint32_t findInGlyphList(const GlyphListEntry* list, int32_t count, const char* name);

}  // namespace vex
