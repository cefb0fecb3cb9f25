// Raster16 construction, quarter-turn copy and mask operations.
#include "raster/raster16.h"

#include <memory>

#include "raster/raster_rows.h"

#include <cstring>

#include "raster/alpha_ops.h"

namespace vex {

// Manages the pixels of the gray-and-alpha raster and edits its alpha in place. The quarter-turn
// copy gets its buffer from the same zero-filled allocation that callers use. Constant alpha is
// scaled here, while masks and clip rectangles go to shared kernels that take the pixel size in
// bytes as template argument.
Raster16::~Raster16() { freePixels(); }

bool Raster16::initZeroed(int32_t w, int32_t h) {
  // 2 * w is even, so adding 2 is enough to round up to a multiple of 4: w = 3 gives 8, w = 2
  // gives 4.
  return allocatePixels(w, h, (static_cast<int64_t>(w) * 2 + 2) & ~int64_t(3), true);
}

Raster* Raster16::rotatedCopy() const {
  auto copy = std::make_unique<Raster16>();
  // Buffers are demanded only when there is an area to turn, so a raster without one is not
  // refused for lacking pixels.
  if (!copy->initZeroed(height, width) || (width > 0 && height > 0 && (!copy->pixels || !pixels))) {
    return nullptr;
  }
  rotateQuarterInto(*this, *copy);
  return copy.release();
}

int32_t Raster16::multiplyAlpha(uint8_t alpha) {
  if (alpha > 252 || !pixels) return 1;
  // Clears the gray bytes as well, whereas the loop below changes alpha alone.
  if (alpha <= 2) {
    clearRaster(*this);
    return 1;
  }
  // Every pixel of every row, an odd last one included.
  const uint32_t a = alpha;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = rowAt(y) + 1;
    for (int32_t x = 0; x < width; ++x, p += 2) *p = static_cast<uint8_t>(*p * a / 255);
  }
  return 1;
}

int32_t Raster16::applyMask(const Raster* mask, int32_t x, int32_t y) {
  return alphaMaskMinimum<2>(*this, mask, x, y, true);
}

int32_t Raster16::intersectMask(const Raster* mask, int32_t x, int32_t y) {
  return alphaMaskMinimum<2>(*this, mask, x, y, false);
}

int32_t Raster16::intersectRect(const FixedRect& rect, const int32_t origin[2]) {
  return alphaIntersectRect<2>(*this, rect, origin);
}

}  // namespace vex
