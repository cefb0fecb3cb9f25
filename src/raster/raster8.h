// 8-bit rasters: one sample per pixel (coverage or mask value, gray level, or
// colour-table index). Raster8 owns its buffer; Raster8View wraps a buffer the
// caller owns and never frees it.
#pragma once

#include <cstdint>

#include "raster/raster_base.h"

namespace vex {

class Raster8 : public Raster {
 public:
  Raster8() { bitsPerPixel = 8; }
  ~Raster8() override;

  // Owning buffer of height rows, stride (width + 3) & ~3, contents
  // undefined. Returns false (and leaves the raster empty, without pixels)
  // when a size is negative or the buffer cannot be allocated.
  bool init(int32_t width, int32_t height);
  // Zero-filled owning buffer with the caller's stride (at least width).
  bool initZeroed(int32_t width, int32_t height, int32_t stride);

  Raster* rotatedCopy() const override;
  int32_t drawScaled(const FixedRect& destRect, Raster* dest) const override;
  int32_t drawScaledSmooth(const FixedRect& destRect, Raster* dest) const override;
  int32_t multiplyAlpha(uint8_t alpha) override;
  int32_t applyMask(const Raster* mask, int32_t x, int32_t y) override;
  int32_t intersectMask(const Raster* mask, int32_t x, int32_t y) override;
  int32_t intersectRect(const FixedRect& rect, const int32_t origin[2]) override;
  void saveBmp(FileStream& file, int32_t topDown) const override;
  int32_t drawAffine(const Matrix& m, const int32_t origin[2], Raster* dest) const override;
  int32_t drawAffineSmooth(const Matrix& m, const int32_t origin[2], Raster* dest) const override;

  // Samples are indices into table (256 colours in the destination's byte
  // order, alpha in the fourth byte); dest must be a 32-bit raster.
  int32_t drawScaledIndexed(const FixedRect& destRect, const uint32_t table[256],
                            Raster* dest) const;
  int32_t drawScaledIndexedSmooth(const FixedRect& destRect, const uint32_t table[256],
                                  Raster* dest) const;

  // Bilinear form of the affine draw (used by drawAffineSmooth for tiny
  // footprints); dest must be 8-bit.
  int32_t drawAffineBilinear(const Matrix& m, const int32_t origin[2], Raster* dest) const;
  int32_t drawAffineIndexed(const Matrix& m, const int32_t origin[2], const uint32_t table[256],
                            Raster* dest) const;
  int32_t drawAffineIndexedSmooth(const Matrix& m, const int32_t origin[2],
                                  const uint32_t table[256], Raster* dest) const;
  int32_t drawAffineIndexedBilinear(const Matrix& m, const int32_t origin[2],
                                    const uint32_t table[256], Raster* dest) const;

  // Names the render devices use for the same operations.
  int32_t multiplyMask(const Raster* mask, int32_t x, int32_t y) { return applyMask(mask, x, y); }
  int32_t drawIndexedScaled(const FixedRect& destRect, const uint32_t table[256],
                            Raster* dest) const {
    return drawScaledIndexed(destRect, table, dest);
  }
  int32_t drawIndexedScaledSmooth(const FixedRect& destRect, const uint32_t table[256],
                                  Raster* dest) const {
    return drawScaledIndexedSmooth(destRect, table, dest);
  }
  int32_t drawIndexedAffine(const Matrix& m, const int32_t origin[2], const uint32_t table[256],
                            Raster* dest) const {
    return drawAffineIndexed(m, origin, table, dest);
  }
};

class Raster8View : public Raster8 {
 public:
  // Stores the four values unchanged; the buffer stays the caller's.
  Raster8View(uint8_t* buffer, int32_t w, int32_t h, int32_t rowStride);
  ~Raster8View() override;
};

}  // namespace vex
