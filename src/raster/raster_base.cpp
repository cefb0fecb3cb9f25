/*
 * Manages the life of a raster's buffer: the size is checked in 64 bits, then memory is taken, and
 * the size fields are set last, so a failure leaves the raster empty.
 */
#include "raster/raster_base.h"

#include "base/mem.h"

namespace vex {

int64_t rasterBufferBytes(int64_t width, int64_t height, int64_t stride, int64_t bytesPerPixel) {
  if (width < 0 || height < 0 || stride < 0 || bytesPerPixel <= 0) return -1;
  if (width > INT32_MAX || height > INT32_MAX || stride > INT32_MAX) return -1;
  if (stride < width * bytesPerPixel) return -1;
  const int64_t total = stride * height;  // both below 2^31: no overflow
  if (total > kRasterMaxBytes) return -1;
  return total;
}

// Drops the pointer without freeing it, so an owning class has to call freePixels in its own
// destructor, as Raster8 does.
Raster::~Raster() {
  pixels = nullptr;
  width = 0;
  height = 0;
  stride = 0;
  bitsPerPixel = 0;
}

void Raster::saveBmp(FileStream&, int32_t) const {}

void Raster::freePixels() {
  memFree(pixels);
  pixels = nullptr;
  width = height = stride = 0;
}

bool Raster::allocatePixels(int64_t w, int64_t h, int64_t rowStride, bool zeroed) {
  freePixels();
  const int64_t bytes = rasterBufferBytes(w, h, rowStride, bitsPerPixel / 8);
  if (bytes < 0) return false;
  // Zero bytes is a success: width 5 with height 0 stores both sizes, leaves pixels null and
  // returns true.
  if (bytes > 0) {
    pixels = static_cast<uint8_t*>(zeroed ? memCalloc(static_cast<size_t>(h), static_cast<size_t>(rowStride))
                                          : memAlloc(static_cast<size_t>(bytes)));
    if (!pixels) return false;
  }
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  stride = static_cast<int32_t>(rowStride);
  return true;
}

}  // namespace vex
