// 16-bit gray-and-alpha raster: byte 0 of a pixel is the gray value (0 black
// to 255 white, not multiplied by alpha), byte 1 the alpha. The bitmap of gray
// rendering. It owns its buffer; there is no view class and no BMP writer.
#pragma once

#include <cstdint>

#include "raster/raster_base.h"

namespace vex {

class Raster16 : public Raster {
 public:
  Raster16() { bitsPerPixel = 16; }
  ~Raster16() override;

  // Zero-filled (transparent) owning buffer, stride (width * 2 + 2) & ~3.
  // Returns false (and leaves the raster empty) when a size is negative or
  // too large or the buffer cannot be allocated.
  bool initZeroed(int32_t width, int32_t height);

  Raster* rotatedCopy() const override;
  int32_t drawScaled(const FixedRect& destRect, Raster* dest) const override;
  int32_t drawScaledSmooth(const FixedRect& destRect, Raster* dest) const override;
  int32_t multiplyAlpha(uint8_t alpha) override;
  int32_t applyMask(const Raster* mask, int32_t x, int32_t y) override;
  int32_t intersectMask(const Raster* mask, int32_t x, int32_t y) override;
  int32_t intersectRect(const FixedRect& rect, const int32_t origin[2]) override;
  int32_t drawAffine(const Matrix& m, const int32_t origin[2], Raster* dest) const override;
  int32_t drawAffineSmooth(const Matrix& m, const int32_t origin[2], Raster* dest) const override;

  // Bilinear form of the affine draw (used by drawAffineSmooth for tiny
  // footprints); dest must be 16-bit.
  int32_t drawAffineBilinear(const Matrix& m, const int32_t origin[2], Raster* dest) const;
};

}  // namespace vex
