// Drawing an image too large to hold whole from its rows as they are
// decoded.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "raster/raster_base.h"

namespace vex {

// The 32-bit rows of an image, fed one at a time from the last raster row to
// the first: the order the image decoders give them.
class RowFeed {
 public:
  virtual ~RowFeed() = default;
  // Writes the next row's pixels (the image's width of them).
  virtual void nextRow(uint8_t* dst) = 0;
};

// Draws a fed width x height 32-bit image onto rect of dest with exactly the
// pixels Raster32::drawScaled (smooth false) or Raster32::drawScaledSmooth
// gives for the whole image, holding only the rows a destination row reads.
// Returns 0 when memory ran out before any row was fed, else 1.
int32_t drawScaledFed(int32_t width, int32_t height, RowFeed& feed, const FixedRect& rect, bool smooth,
                      Raster* dest);

}  // namespace vex
