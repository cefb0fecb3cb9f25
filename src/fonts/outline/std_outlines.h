// The standard-font outline files: one little-endian file per standard font
// (character entries, glyph entries, glyph data in 26.6 units at 256 pixels
// per em) loaded into the font's slot so that the 14 standard fonts draw
// without any system font. tools/stdfonts makes the files from the URW
// fonts at build time.
#pragma once

#include <cstdint>

namespace vex {

struct GlyphOutline;
struct StdOutlineSlot;

// Reads the file into slot index (0-13): nothing when the slot already holds
// glyphs, the path is null or the file is not a well-formed outline file.
// 1 when the slot holds glyphs afterwards.
int32_t loadStdFontOutlines(int32_t index, const char* path);
// Empties slot index; nothing for an empty slot or an index outside 0-13.
void unloadStdFontOutlines(int32_t index);

// Deferred loading: each slot is read from dir/<fileName> (see
// std_font_files.h) the first time requireStdFontOutlines asks for it, so a
// process drawing one page reads only the standard fonts that page uses.
// Setting a folder again lets slots that were not found be tried there.
void deferStdFontOutlineDir(const char* dir);
// Loads slot index from the deferred folder once, when it is still empty;
// safe to call from several threads. A font calls it before it looks at its
// slot.
void requireStdFontOutlines(int32_t index);

// The key of a character in the slot's character entries, 0 when absent.
uint16_t stdOutlineKey(const StdOutlineSlot* slot, uint32_t character);
// The outline of a key, or null.
const GlyphOutline* stdOutlineGlyph(const StdOutlineSlot* slot, uint16_t key);

}  // namespace vex
