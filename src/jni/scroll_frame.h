// Global.drawScroll's frame: the page-turn fold of two DIB pages drawn into
// a locked bitmap of any of the three formats, and inverted for a negative
// style. RGBA_8888 targets whose rows are exactly 4 x width bytes are drawn
// in place; padded ones and the 16-bit formats go through a working 32-bit
// bitmap (the fold composites page 2 only into rows as long as its own).
#pragma once

#include <cstdint>

#include "jni/pixel_surface.h"

namespace vex {

struct DibBuffer;

// Style 1 and -1 turn the bottom-right corner, every other style the
// top-right one; a negative style inverts the colour bits of the whole
// buffer afterwards (alpha kept). Nothing for a surface without pixels, of a
// zero size, or with rows shorter than its pixels.
void drawScrollFrame(const PixelSurface& target, DibBuffer* page1, DibBuffer* page2, int32_t x, int32_t y,
                     int32_t style, uint32_t colour);

}  // namespace vex
