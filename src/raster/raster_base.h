// Raster: every pixel buffer of the engine (page renderings, viewer tiles,
// coverage and soft masks, decoded images, bitmap-device work buffers).
//
// Rows run top to bottom, `stride` bytes apart; pixel (x, y) starts at byte
// y * stride + x * bitsPerPixel / 8 of `pixels`. Bytes between the end of a
// row's pixels and the next row are padding and carry no meaning.
//
// The virtual operations keep a fixed slot order that every depth shares:
// rotatedCopy, drawScaled, drawScaledSmooth, multiplyAlpha, applyMask,
// intersectMask, intersectRect, saveBmp, drawAffine, drawAffineSmooth.
// Drawing operations return 0 and draw nothing for an unusable destination,
// else 1. Nothing here throws or logs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/geometry.h"

namespace vex {

class FileStream;

// The largest pixel buffer a raster allocates, in bytes. Sizes are computed
// in 64 bits and anything larger is refused (the raster is left without
// pixels) instead of being allocated short.
constexpr int64_t kRasterMaxBytes = int64_t(1) << 31;

// Byte size of a buffer of `height` rows `stride` bytes apart, each holding
// `width` pixels of `bytesPerPixel` bytes; -1 when a size is negative, the
// stride is shorter than a row of pixels, or the total passes
// kRasterMaxBytes.
int64_t rasterBufferBytes(int64_t width, int64_t height, int64_t stride, int64_t bytesPerPixel);

class Raster {
 public:
  Raster() : pixels(nullptr), width(0), height(0), stride(0), bitsPerPixel(0) {}
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;
  virtual ~Raster();

  // New owning raster of the same depth holding this one turned a quarter
  // turn clockwise (width and height exchanged); null when it cannot be made.
  virtual Raster* rotatedCopy() const = 0;
  // Stretches the whole raster onto destRect (Fixed26 destination pixels;
  // x1 < x0 or y1 < y0 mirrors), point sampled, blended by coverage.
  virtual int32_t drawScaled(const FixedRect& destRect, Raster* dest) const = 0;
  // As drawScaled, filtered: bilinear when both scales are at least 1.5,
  // else an area average.
  virtual int32_t drawScaledSmooth(const FixedRect& destRect, Raster* dest) const = 0;
  // Scales every sample (8 bits) or alpha (16, 32 bits) by alpha; above 252
  // nothing changes, below 3 everything becomes 0. Returns 1.
  virtual int32_t multiplyAlpha(uint8_t alpha) = 0;
  // Combines with an 8-bit mask whose pixel (0, 0) lies at (x, y); outside the
  // mask everything becomes 0. 0 for a null mask (nothing changes) or when
  // nothing overlaps (everything becomes 0), else 1.
  virtual int32_t applyMask(const Raster* mask, int32_t x, int32_t y) = 0;
  // Each sample or alpha becomes the smaller of itself and the mask value,
  // 0 outside; 0 and no change for a null mask or no overlap, else 1.
  virtual int32_t intersectMask(const Raster* mask, int32_t x, int32_t y) = 0;
  // Limits the raster to rect (device coordinates; this raster's pixel (0, 0)
  // stands at device pixel origin): 0 outside, edge pixels limited to their
  // coverage. Returns 1.
  virtual int32_t intersectRect(const FixedRect& rect, const int32_t origin[2]) = 0;
  // Writes the raster as a BMP file at the stream's current position. The
  // base writes nothing.
  virtual void saveBmp(FileStream& file, int32_t topDown) const;
  // Draws this raster under m (its pixel coordinates to device pixels) into
  // dest, whose pixel (0, 0) stands at device pixel origin; area average.
  virtual int32_t drawAffine(const Matrix& m, const int32_t origin[2], Raster* dest) const = 0;
  // Interpolating form of drawAffine, for magnification.
  virtual int32_t drawAffineSmooth(const Matrix& m, const int32_t origin[2],
                                   Raster* dest) const = 0;

  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t stride;
  int32_t bitsPerPixel;

  // First byte of row y (no bounds check).
  uint8_t* rowAt(int32_t y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
  // Bytes of pixel data in one row.
  int64_t rowBytes() const { return static_cast<int64_t>(width) * (bitsPerPixel / 8); }
  // True when the raster has pixels and positive sizes.
  bool hasPixels() const { return pixels != nullptr && width > 0 && height > 0; }

 protected:
  // A view: stores a caller's buffer and sizes unchanged.
  void wrapPixels(uint8_t* buffer, int32_t w, int32_t h, int32_t rowStride) {
    pixels = buffer;
    width = w;
    height = h;
    stride = rowStride;
  }
  // Lets go of a caller's buffer without freeing it.
  void detachPixels() {
    pixels = nullptr;
    width = height = stride = bitsPerPixel = 0;
  }
  // Frees an owned buffer (memFree) and empties the raster.
  void freePixels();
  // Frees the old buffer and allocates height rows of rowStride bytes
  // (zero-filled when asked), width pixels of this raster's depth each.
  // Refuses negative sizes, a stride shorter than a row and anything past
  // kRasterMaxBytes; on failure the raster is left empty, without pixels. A
  // raster of no pixels has no buffer.
  bool allocatePixels(int64_t w, int64_t h, int64_t rowStride, bool zeroed);
};

}  // namespace vex
