// Pixel stores shared by the shading painters: a colour word into a 32 bpp
// pixel or its gray into a gray-and-alpha pair, with the alpha a painter
// computed. Internal to the shadings.
#pragma once

#include <cstdint>

#include "base/geometry.h"

#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"

namespace vex {
namespace shadepx {

inline void store(Raster32&, uint8_t* px, uint32_t word, uint32_t alpha) {
  px[0] = static_cast<uint8_t>(word);
  px[1] = static_cast<uint8_t>(word >> 8);
  px[2] = static_cast<uint8_t>(word >> 16);
  px[3] = static_cast<uint8_t>(alpha);
}

inline void store(Raster16&, uint8_t* px, uint32_t word, uint32_t alpha) {
  px[0] = static_cast<uint8_t>((306u * ((word >> 16) & 0xFF) + 601u * ((word >> 8) & 0xFF) + 117u * (word & 0xFF)) >> 10);
  px[1] = static_cast<uint8_t>(alpha);
}

inline int32_t pixelBytes(const Raster32&) { return 4; }
inline int32_t pixelBytes(const Raster16&) { return 2; }

// Device pixels walked in shading space: the point of the first pixel's
// top-left corner and the steps for one pixel right and one row down,
// carried along with 64-bit additions.
struct PixelWalk {
  Fixed26 stepXx = FIXED26_ONE, stepXy = 0, stepYx = 0, stepYy = FIXED26_ONE;
  Fixed26 rowX = 0, rowY = 0;

  PixelWalk(const Matrix& inverse, const int32_t origin[2]) {
    transformVector(inverse, stepXx, stepXy);
    transformVector(inverse, stepYx, stepYy);
    rowX = fixedFromInt(origin[0]);
    rowY = fixedFromInt(origin[1]);
    transformPoint(inverse, rowX, rowY);
  }
  // fn(mask byte, pixel, x, y) for every pixel, row by row.
  template <class Target, class Fn>
  void run(const Raster8& mask, Target& target, int32_t bpp, Fn fn) {
    for (int32_t r = 0; r < target.height; ++r) {
      const uint8_t* m = mask.rowAt(r);
      uint8_t* px = target.rowAt(r);
      Fixed26 x = rowX, y = rowY;
      for (int32_t c = 0; c < target.width; ++c, px += bpp) {
        fn(m[c], px, x, y);
        x = fixedWrapAdd(x, stepXx);
        y = fixedWrapAdd(y, stepXy);
      }
      rowX = fixedWrapAdd(rowX, stepYx);
      rowY = fixedWrapAdd(rowY, stepYy);
    }
  }
};

// Mask and target usable and of one size.
template <class Target>
bool sameSize(const Raster8& mask, const Target& target) {
  return mask.width == target.width && mask.height == target.height && target.pixels != nullptr &&
         mask.pixels != nullptr && target.width > 0 && target.height > 0;
}

// Every byte of the target to 0.
template <class Target>
void clear(Target& target) {
  if (target.pixels == nullptr) return;
  for (int32_t y = 0; y < target.height; ++y)
    for (int64_t i = 0; i < target.rowBytes(); ++i) target.rowAt(y)[i] = 0;
}

}  // namespace shadepx
}  // namespace vex
