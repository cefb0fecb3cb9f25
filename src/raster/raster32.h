// 32-bit rasters: four bytes a pixel, byte 3 alpha (0 transparent, 255
// opaque), colours not multiplied by alpha. The engine keeps blue, green, red
// in bytes 0 to 2 (the colour word 0xAARRGGBB in memory); every operation but
// the two swapping draws treats bytes 0 to 2 alike, so a raster may hold
// red, green, blue as well. Raster32 owns its buffer; Raster32View wraps a
// buffer the caller owns (a DIB, a Java array, locked bitmap pixels).
#pragma once

#include <cstdint>

#include "raster/raster_base.h"

namespace vex {

class Raster8;

class Raster32 : public Raster {
 public:
  Raster32() { bitsPerPixel = 32; }
  ~Raster32() override;

  // Owning buffer, stride width * 4, contents undefined. Returns false (and
  // leaves the raster empty, without pixels) when a size is negative or too
  // large or the buffer cannot be allocated.
  bool init(int32_t width, int32_t height);
  // Zero-filled owning buffer with the caller's stride (at least width * 4).
  bool initZeroed(int32_t width, int32_t height, int32_t stride);
  // Raster of the rectangle {x0, y0, x1, y1} (stride width * 4) filled with
  // that part of source; pixels outside the source, or all of them without a
  // source, are 0.
  bool initFromRect(const Raster32* source, const int32_t rect[4]);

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
  // drawScaledSmooth / drawScaled with each source pixel's bytes 0 and 2
  // exchanged.
  virtual int32_t drawScaledSmoothSwapRB(const FixedRect& destRect, Raster* dest) const;
  virtual int32_t drawScaledSwapRB(const FixedRect& destRect, Raster* dest) const;
  // Removes a matte colour (a colour word) with which the colours were
  // pre-blended and applies the 8-bit soft mask placed at (x, y) as alpha;
  // outside the mask pixels become 0. 0 and no change for a null mask or no
  // overlap, else 1.
  virtual int32_t applyMatteMask(const Raster8* mask, const uint32_t* matte, int32_t x, int32_t y);

  // Bilinear form of the affine draw (used by drawAffineSmooth for tiny
  // footprints); dest must be 32-bit.
  int32_t drawAffineBilinear(const Matrix& m, const int32_t origin[2], Raster* dest) const;
  // Darkens the colours under a mask placed at pos (mask values of 2 and
  // more; alpha becomes 255).
  void darkenByMask(const Raster8* mask, const int32_t pos[2]);
  void darkenByMask(const Raster8* mask, int32_t x, int32_t y) {
    const int32_t pos[2] = {x, y};
    darkenByMask(mask, pos);
  }
  // Copies the rectangle {x0, y0, x1, y1} of a source of the same size into
  // the same place of this raster, without blending.
  void copyRect(const Raster32* source, const int32_t rect[4]);

  // Names the render devices and the API layer use for the same operations.
  int32_t removeMatte(const Raster8* mask, const uint32_t& matte, int32_t x, int32_t y) {
    return applyMatteMask(mask, &matte, x, y);
  }
  // The filtered scaled draw of source into target, blended over it.
  static int32_t drawScaledThreaded(const Raster32* source, const FixedRect& destRect,
                                    Raster32* target);
};

class Raster32View : public Raster32 {
 public:
  // Stores the four values unchanged; the buffer stays the caller's.
  Raster32View(uint8_t* buffer, int32_t w, int32_t h, int32_t rowStride);
  ~Raster32View() override;
};

}  // namespace vex
