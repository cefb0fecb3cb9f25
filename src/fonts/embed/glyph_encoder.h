// Turns a face's glyph outline (font units) into one simple TrueType glyph of
// on-curve points: quadratic pieces become 4 straight segments, cubic pieces
// 16, and the coordinates are written as deltas in the compact flag form.
#pragma once

#include <cstdint>

#include "base/grow_array.h"
#include "fonts/embed/byte_area.h"

namespace vex {

struct GlyphOutline;

struct EncodedGlyphStats {
  uint32_t points = 0;    // points written
  uint32_t contours = 0;  // contours written
};

struct GlyphPoint {
  int64_t x = 0, y = 0;
};

// The points a quadratic piece from p0 over c to p2 becomes (at t = 1/4, 1/2,
// 3/4 and 1), appended to out.
[[nodiscard]] bool flattenConic(GlyphPoint p0, GlyphPoint c, GlyphPoint p2, GrowArray<GlyphPoint>* out);
// The 16 points of a cubic piece (t = k / 16, k = 1..16), appended to out.
[[nodiscard]] bool flattenCubic(GlyphPoint p0, GlyphPoint c1, GlyphPoint c2, GlyphPoint p3,
                                GrowArray<GlyphPoint>* out);

// Appends the glyph's bytes to out; nothing for an outline without contours
// or one whose points do not fit a glyph's 16-bit counts (or when memory
// runs out; out->failed tells a failed append).
void encodeGlyphOutline(const GlyphOutline* outline, uint16_t unitsPerEm, ByteArea* out, EncodedGlyphStats* stats);

}  // namespace vex
