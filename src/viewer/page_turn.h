// One frame of the viewer's page-turn animation: the current page (page 1)
// with a corner lifted and folded back towards the touch point, the back of
// the lifted part in a flat colour darkening towards its rolled edge, the
// next page (page 2) revealed under the corner, and soft shadows. All
// geometry is Fixed26; everything is drawn with the anti-aliased converters
// and 8-bit masks of the raster engine.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class Raster32;

// Targets with a side above this are not drawn (every intermediate of the
// fold then fits in Fixed26).
constexpr int32_t kPageTurnMaxSide = 32768;

// The pixel rectangles {x0, y0, x1, y1} (clipped to the target) that the
// drawing steps of one frame covered, besides the plain copies of the pages.
struct PageTurnBoxes {
  static constexpr int32_t kMax = 8;
  int32_t count = 0;
  int32_t rect[kMax][4] = {};
};

// Turns the bottom-right corner towards touch (target pixels). Pages of
// another size than the target are not drawn; page 2 is composited under
// coverage only when its rows are as long as the target's. colour is the back
// of the page, its lowest byte the pixel's first byte. Touch points far
// outside are brought in to where the frame no longer changes.
void drawPageTurn(Raster32& target, const Raster32& page1, const Raster32& page2, FixedPoint touch, uint32_t colour,
                  PageTurnBoxes* boxes = nullptr);
// The same fold turning the top-right corner: what drawPageTurn draws for
// (x, H - y) with the geometry mirrored top to bottom (not the pages).
void drawPageTurnAlt(Raster32& target, const Raster32& page1, const Raster32& page2, FixedPoint touch,
                     uint32_t colour, PageTurnBoxes* boxes = nullptr);

}  // namespace vex
