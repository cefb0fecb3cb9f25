// The masks a graphics state holds (clip mask, soft mask): their device
// rectangles and their release, which deletes a mask only when the state
// owns it.
#pragma once

#include "base/geometry.h"
#include "raster/raster8.h"
#include "render/device/gstate.h"

namespace vex {

// The device rectangle a mask placed at (x, y) covers.
inline FixedRect maskRect(const Raster8* mask, int32_t x, int32_t y) {
  return {fixedFromInt(x), fixedFromInt(y), fixedWrapAdd(fixedFromInt(x), fixedFromInt(mask->width)),
          fixedWrapAdd(fixedFromInt(y), fixedFromInt(mask->height))};
}

inline void releaseClipMask(GState& s) {
  if (s.clipMask != nullptr && !s.clipMaskBorrowed) delete s.clipMask;
  s.clipMask = nullptr;
  s.clipMaskBorrowed = 0;
}

inline void releaseSoftMask(GState& s) {
  if (s.softMask != nullptr && !s.softMaskBorrowed) delete s.softMask;
  s.softMask = nullptr;
  s.softMaskBorrowed = 0;
  s.softMaskColour = 0;
}

}  // namespace vex
