// The source geometry of every affine draw. A destination pixel's corner
// position in source coordinates is P + j * rowStep + i * colStep, kept by
// additions; footprintBox gives the part of the source a destination pixel
// stands for, relative to that corner.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class Raster;

// The box centred on the image of a pixel's centre whose side along each
// axis is the larger step component on that axis: for an axis-aligned
// matrix exactly the pixel's image.
FixedRect footprintBox(const FixedPoint& colStep, const FixedPoint& rowStep);

struct AffineWalk {
  FixedPoint start;    // source position of destination pixel (0, 0)'s corner
  FixedPoint colStep;  // source displacement for one pixel to the right
  FixedPoint rowStep;  // ... and one pixel down
  FixedRect box;       // footprintBox(colStep, rowStep)
};

// Inverts m and prepares the walk over dest, whose pixel (0, 0) stands at
// device pixel origin. Returns false when there is nothing sensible to draw:
// a singular matrix, a destination pixel spanning more than 16384 source
// pixels, or positions that would leave the 64-bit range.
bool setupAffineWalk(const Matrix& m, const int32_t origin[2], const Raster& dest, AffineWalk& walk);

// (a * b) / c and (a * b) >> s on unsigned 64-bit values through a 128-bit
// intermediate, saturated to 64 bits; c = 0 gives 0.
uint64_t mulDivU64(uint64_t a, uint64_t b, uint64_t c);
uint64_t mulShrU64(uint64_t a, uint64_t b, unsigned s);

}  // namespace vex
