// Tiling patterns on a render device: the cells of the pattern's lattice
// that cover an area are replayed one by one, each in a one-state copy of
// the device's state translated to its cell. A fill stops at a cell budget
// shared by nested tilings, at the page's cancel flag, and when a pattern
// would tile inside itself.
#pragma once

#include <cstdint>

#include "base/geometry.h"

namespace vex {

class RenderDevice;
class TilingPattern;

// Cells one fill may replay in all, nested tilings included. A fill that
// needs more paints nothing: cells that small would not be seen apart.
constexpr int64_t kMaxTilingCells = int64_t(1) << 17;
// Tilings inside tilings go at most this deep.
constexpr int32_t kMaxTilingDepth = 4;

// clipBox and areaBox in the device's base space; the area is used when it
// has area, else the clip box. colour (0xAARRGGBB) paints uncoloured
// patterns. Returns the number of cells replayed, or -1 when the fill was
// refused (budget, depth, recursion) or cancelled.
int64_t fillTilingPattern(TilingPattern* pattern, RenderDevice* device, const FixedRect& clipBox,
                          const FixedRect& areaBox, uint32_t colour);

}  // namespace vex
