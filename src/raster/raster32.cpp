// Raster32 construction, quarter-turn copy, rectangle copy and mask darkening.
#include "raster/raster32.h"

#include <memory>

#include "raster/raster_rows.h"

#include <algorithm>
#include <cstring>

#include "raster/raster8.h"

namespace vex {

// Creates, copies and darkens 32-bit rasters, and wraps buffers that belong to a caller. Owning
// rasters get their memory from one allocation routine and release it in the destructor; a view
// must let go of its buffer before that destructor runs. The rectangle operations clip to the
// rasters before touching a row.
Raster32::~Raster32() { freePixels(); }

bool Raster32::init(int32_t w, int32_t h) { return allocatePixels(w, h, static_cast<int64_t>(w) * 4, false); }

bool Raster32::initZeroed(int32_t w, int32_t h, int32_t rowStride) {
  return allocatePixels(w, h, rowStride, true);
}

bool Raster32::initFromRect(const Raster32* source, const int32_t rect[4]) {
  // Widened before subtracting, so that extreme corners cannot overflow 32 bits.
  const int64_t w = static_cast<int64_t>(rect[2]) - rect[0];
  const int64_t h = static_cast<int64_t>(rect[3]) - rect[1];
  if (!allocatePixels(w, h, w * 4, true)) return false;
  // Without source pixels the result is still a success: a raster of zeros.
  if (!source || !source->pixels || !pixels) return true;
  // Only the part of the rectangle that lies on the source is copied; the
  // rest stays 0.
  const int64_t sx0 = rect[0] > 0 ? rect[0] : 0;
  const int64_t sy0 = rect[1] > 0 ? rect[1] : 0;
  const int64_t sx1 = rect[2] < source->width ? rect[2] : source->width;
  const int64_t sy1 = rect[3] < source->height ? rect[3] : source->height;
  if (sx1 <= sx0 || sy1 <= sy0) return true;
  for (int64_t y = sy0; y < sy1; ++y) {
    const uint8_t* from = source->rowAt(static_cast<int32_t>(y)) + sx0 * 4;
    // Shifts source positions to the rectangle's corner: with rect[0] = -3, source column 0 lands
    // in column 3 and columns 0 to 2 stay 0.
    uint8_t* to = rowAt(static_cast<int32_t>(y - rect[1])) + (sx0 - rect[0]) * 4;
    std::memcpy(to, from, static_cast<size_t>((sx1 - sx0) * 4));
  }
  return true;
}

Raster* Raster32::rotatedCopy() const {
  // Unlike the 16-bit copy, a raster without area gives null here.
  if (width <= 0 || height <= 0 || !pixels) return nullptr;
  auto copy = std::make_unique<Raster32>();
  if (!copy->init(height, width) || !copy->pixels) return nullptr;
  rotateQuarterInto(*this, *copy);
  // The caller takes ownership of the copy.
  return copy.release();
}

void Raster32::copyRect(const Raster32* source, const int32_t rect[4]) {
  if (!source || !pixels || !source->pixels) return;
  // Both rasters share one coordinate system, so a source of another size is ignored.
  if (source->width != width || source->height != height) return;
  const int32_t x0 = rect[0] > 0 ? rect[0] : 0;
  const int32_t y0 = rect[1] > 0 ? rect[1] : 0;
  const int32_t x1 = rect[2] < width ? rect[2] : width;
  const int32_t y1 = rect[3] < height ? rect[3] : height;
  if (x1 <= x0 || y1 <= y0) return;
  // A single block copy is right only if both rasters have the same stride and no padding between
  // rows; otherwise the rows are copied one by one.
  if (x0 == 0 && y0 == 0 && x1 == width && y1 == height && stride == source->stride &&
      stride == width * 4) {
    std::memcpy(pixels, source->pixels, static_cast<size_t>(static_cast<int64_t>(stride) * height));
    return;
  }
  for (int32_t y = y0; y < y1; ++y)
    std::memcpy(rowAt(y) + static_cast<int64_t>(x0) * 4, source->rowAt(y) + static_cast<int64_t>(x0) * 4,
                static_cast<size_t>(x1 - x0) * 4);
}

void Raster32::darkenByMask(const Raster8* mask, const int32_t pos[2]) {
  if (!mask || !mask->pixels || !pixels || mask->bitsPerPixel != 8) return;
  // 64-bit positions keep the sums with the mask size below from overflowing.
  const int64_t px = pos[0], py = pos[1];
  if (px >= width || py >= height || px + mask->width <= 0 || py + mask->height <= 0) return;
  const int64_t cx = px > 0 ? px : 0, cy = py > 0 ? py : 0;
  // A mask hanging over the left edge loses its hidden columns: px = -2 and a mask width of 5
  // leave 3 columns at most, read from mask column 2 on.
  const int64_t cw = std::min<int64_t>(width - cx, mask->width - (px < 0 ? -px : 0));
  const int64_t ch = std::min<int64_t>(height - cy, mask->height - (py < 0 ? -py : 0));
  for (int64_t j = 0; j < ch; ++j) {
    uint8_t* p = rowAt(static_cast<int32_t>(cy + j)) + cx * 4;
    const uint8_t* m = mask->rowAt(static_cast<int32_t>(cy + j - py)) + (cx - px);
    for (int64_t i = 0; i < cw; ++i, p += 4) {
      const uint32_t g = m[i];
      // Skipped pixels keep their alpha too, not just their colours.
      if (g < 2) continue;
      // g = 128 halves a colour, 200 to 100; g = 255 leaves a weight of 1, which the shift turns
      // into 0 for every byte.
      for (int b = 0; b < 3; ++b) p[b] = static_cast<uint8_t>((p[b] * (256 - g)) >> 8);
      p[3] = 255;
    }
  }
}

int32_t Raster32::drawScaledThreaded(const Raster32* source, const FixedRect& destRect,
                                     Raster32* target) {
  if (!source) return 0;
  return source->drawScaledSmooth(destRect, target);
}

Raster32View::Raster32View(uint8_t* buffer, int32_t w, int32_t h, int32_t rowStride) {
  wrapPixels(buffer, w, h, rowStride);
}

// Runs before the base destructor, which would otherwise free the caller's buffer.
Raster32View::~Raster32View() { detachPixels(); }

}  // namespace vex
