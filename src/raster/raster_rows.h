// Row helpers shared by the raster classes: bounded clears of whole rows and
// of pixel runs. Only pixel bytes (and the padding between rows) are touched,
// never bytes past the last row's pixels, so they are safe on views whose
// buffer ends with the last pixel.
#pragma once

#include <cstdint>
#include <cstring>

#include "raster/raster_base.h"

namespace vex {

// Sets rows [y0, y1) to 0, padding between them included.
inline void clearRasterRows(const Raster& r, int32_t y0, int32_t y1) {
  if (y0 < 0) y0 = 0;
  if (y1 > r.height) y1 = r.height;
  if (!r.pixels || y1 <= y0 || r.width <= 0) return;
  const int64_t rowBytes = r.rowBytes();
  const int64_t span = static_cast<int64_t>(y1 - y0 - 1) * r.stride + rowBytes;
  if (r.stride >= rowBytes) {
    std::memset(r.rowAt(y0), 0, static_cast<size_t>(span));
    return;
  }
  for (int32_t y = y0; y < y1; ++y) std::memset(r.rowAt(y), 0, static_cast<size_t>(rowBytes));
}

// Sets every pixel of the raster to 0.
inline void clearRaster(const Raster& r) { clearRasterRows(r, 0, r.height); }

// Sets pixels [x0, x1) of row y to 0.
inline void clearRasterRun(const Raster& r, int32_t y, int32_t x0, int32_t x1) {
  if (x0 < 0) x0 = 0;
  if (x1 > r.width) x1 = r.width;
  if (x1 <= x0) return;
  const int32_t bpp = r.bitsPerPixel / 8;
  std::memset(r.rowAt(y) + static_cast<int64_t>(x0) * bpp, 0,
              static_cast<size_t>(static_cast<int64_t>(x1 - x0) * bpp));
}

// The overlap of a mask of mw x mh pixels placed at (x, y) with a raster of
// w x h pixels: columns [cx, cx + cw), rows [cy, cy + ch) of the raster. Empty
// when cw or ch is not positive. Computed in 64 bits.
struct MaskOverlap {
  int32_t cx;
  int32_t cy;
  int32_t cw;
  int32_t ch;
  bool empty() const { return cw <= 0 || ch <= 0; }
};

inline MaskOverlap maskOverlap(int32_t w, int32_t h, int32_t mw, int32_t mh, int32_t x, int32_t y) {
  MaskOverlap o{0, 0, 0, 0};
  const int64_t cx = x > 0 ? x : 0;
  const int64_t cy = y > 0 ? y : 0;
  int64_t cw = static_cast<int64_t>(mw) - (cx - x);
  if (static_cast<int64_t>(w) - cx < cw) cw = static_cast<int64_t>(w) - cx;
  int64_t ch = static_cast<int64_t>(mh) - (cy - y);
  if (static_cast<int64_t>(h) - cy < ch) ch = static_cast<int64_t>(h) - cy;
  if (cw <= 0 || ch <= 0 || cx >= w || cy >= h) return o;
  o.cx = static_cast<int32_t>(cx);
  o.cy = static_cast<int32_t>(cy);
  o.cw = static_cast<int32_t>(cw);
  o.ch = static_cast<int32_t>(ch);
  return o;
}

// A mask the mask operations can read: an 8-bit raster with pixels, or one of
// zero size (which overlaps nothing). Anything else counts as no mask.
inline bool usableMask(const Raster* mask) {
  if (!mask || mask->bitsPerPixel != 8) return false;
  return mask->pixels != nullptr || mask->width <= 0 || mask->height <= 0;
}

// Writes src turned a quarter turn clockwise into dst (dst width = src
// height, dst height = src width, same depth, both with pixels): dst pixel
// (i, j) = src pixel (j, H - 1 - i), the source's left column becoming the top
// row read from the bottom up. Padding bytes are not written.
inline void rotateQuarterInto(const Raster& src, const Raster& dst) {
  const int64_t bpp = src.bitsPerPixel / 8;
  for (int32_t j = 0; j < src.width; ++j) {
    uint8_t* out = dst.rowAt(j);
    for (int32_t i = 0; i < src.height; ++i, out += bpp)
      std::memcpy(out, src.rowAt(src.height - 1 - i) + j * bpp, static_cast<size_t>(bpp));
  }
}

}  // namespace vex
