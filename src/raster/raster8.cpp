/*
 * Sets up and tears down 8-bit buffers, owned or borrowed, through the protected helpers of
 * Raster, and builds the quarter-turned copy.
 */
#include "raster/raster8.h"

#include <memory>

#include "raster/raster_rows.h"

namespace vex {


Raster8::~Raster8() { freePixels(); }

bool Raster8::init(int32_t w, int32_t h) {
  // Width 5 gives stride 8. The sum is done in 64 bits, so a width near INT32_MAX cannot wrap.
  return allocatePixels(w, h, (static_cast<int64_t>(w) + 3) & ~int64_t(3), false);
}

bool Raster8::initZeroed(int32_t w, int32_t h, int32_t rowStride) {
  return allocatePixels(w, h, rowStride, true);
}

Raster* Raster8::rotatedCopy() const {
  auto copy = std::make_unique<Raster8>();
  if (!copy->init(height, width) || (width > 0 && height > 0 && !copy->pixels) ||
      (width > 0 && height > 0 && !pixels)) {
    return nullptr;
  }
  rotateQuarterInto(*this, *copy);
  return copy.release();
}

Raster8View::Raster8View(uint8_t* buffer, int32_t w, int32_t h, int32_t rowStride) {
  wrapPixels(buffer, w, h, rowStride);
}

// Runs before ~Raster8, whose freePixels then finds null instead of the caller's buffer.
Raster8View::~Raster8View() { detachPixels(); }

}  // namespace vex
