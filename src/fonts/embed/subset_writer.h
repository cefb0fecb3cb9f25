// Writes the TrueType program embedded for a font the engine made: every
// glyph id of the source kept, used glyphs with data and the others empty,
// a cmap built from the characters written, new checksums. One writer takes
// the outlines from a styled face, the other copies the glyph bytes.
#pragma once

#include "base/status.h"

namespace vex {

class IoStream;
class FontFace;
class CodeRangeSet;
class TrueTypeSubsetter;

// Glyphs from the face's outlines (font units, composites merged), written
// as simple glyphs of straight segments; "head" says long offsets.
Status writeSubsetFont(TrueTypeSubsetter* subsetter, IoStream* out, FontFace* face, const CodeRangeSet* chars);
// Glyph data copied byte for byte; the source's offset format kept.
Status writeSubsetFontRaw(TrueTypeSubsetter* subsetter, IoStream* out, const CodeRangeSet* chars);

}  // namespace vex
