// Mask operations of 32-bit rasters: constant alpha, mask minimums, clip
// rectangles and the removal of a matte colour under a soft mask.
#include "raster/alpha_ops.h"
#include "raster/raster32.h"
#include "raster/raster8.h"

namespace vex {

// Changes the alpha of 32-bit rasters in place, by a constant, a mask or a clip rectangle, and
// undoes blending with a matte colour. Masks and rectangles go to the shared four-byte kernels.
// Matte removal divides by the mask value through a table of reciprocals built once, and clears
// what lies outside the mask.
int32_t Raster32::multiplyAlpha(uint8_t alpha) {
  if (alpha > 252 || !pixels) return 1;
  const uint32_t a = alpha;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* p = rowAt(y) + 3;
    // Small alphas zero only the alpha byte; the colours stay, unlike in the 8-bit and 16-bit
    // rasters, which are cleared whole. Otherwise a = 128 takes 200 to 129 * 200 >> 8 = 100.
    for (int32_t x = 0; x < width; ++x, p += 4)
      *p = a <= 2 ? 0 : static_cast<uint8_t>(((a + 1) * *p) >> 8);
  }
  return 1;
}

int32_t Raster32::applyMask(const Raster* mask, int32_t x, int32_t y) {
  return alphaMaskMinimum<4>(*this, mask, x, y, true);
}

int32_t Raster32::intersectMask(const Raster* mask, int32_t x, int32_t y) {
  return alphaMaskMinimum<4>(*this, mask, x, y, false);
}

int32_t Raster32::intersectRect(const FixedRect& rect, const int32_t origin[2]) {
  return alphaIntersectRect<4>(*this, rect, origin);
}

namespace {

// 255 / t with 24 fraction bits, for t from 2 to 255.
struct MatteReciprocals {
  int64_t r[256];
  MatteReciprocals() {
    r[0] = r[1] = 0;
    for (int t = 2; t < 256; ++t) r[t] = (int64_t(255) << 24) / t;
  }
};

const MatteReciprocals& matteReciprocals() {
  // Filled on the first call; C++ guarantees that this happens once even with several threads.
  static const MatteReciprocals table;
  return table;
}

// m + (c - m) * 255 / t, rounded and limited to a byte.
inline uint8_t unblend(int64_t c, int64_t m, int64_t recip) {
  // For c = 100, m = 50 and t = 128, 50 * 255 / 128 is 99.6, which rounds to 100 and gives 150.
  const int64_t d = (c - m) * recip;  // |d| < 2^32
  const int64_t v = m + ((d + (int64_t(1) << 23)) >> 24);
  // Colours that no blend with this matte could have produced land outside 0 to 255 and are
  // limited.
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

int32_t Raster32::applyMatteMask(const Raster8* mask, const uint32_t* matte, int32_t x, int32_t y) {
  if (!usableMask(mask) || !hasPixels()) return 0;
  const MaskOverlap o = maskOverlap(width, height, mask->width, mask->height, x, y);
  if (o.empty()) return 0;
  // Without a matte, black is assumed; the top byte of the word is not used.
  const uint32_t mc = matte ? *matte : 0xFF000000u;
  const int64_t m[3] = {mc & 0xFF, (mc >> 8) & 0xFF, (mc >> 16) & 0xFF};
  const MatteReciprocals& rec = matteReciprocals();
  clearRasterRows(*this, 0, o.cy);
  for (int32_t j = o.cy; j < o.cy + o.ch; ++j) {
    clearRasterRun(*this, j, 0, o.cx);
    uint8_t* p = rowAt(j) + static_cast<int64_t>(o.cx) * 4;
    // Raster position minus mask position gives the mask sample: with x = -3, raster column 0
    // reads mask column 3.
    const uint8_t* mk = mask->rowAt(j - y) + (o.cx - x);
    for (int32_t i = 0; i < o.cw; ++i, p += 4) {
      const uint32_t t = mk[i];
      // The table holds no usable reciprocal for 0 and 1, so these pixels become fully
      // transparent.
      if (t < 2) {
        p[0] = p[1] = p[2] = p[3] = 0;
        continue;
      }
      for (int b = 0; b < 3; ++b) p[b] = unblend(p[b], m[b], rec.r[t]);
      // t + 1 makes a mask value of 255 keep the alpha exactly.
      p[3] = static_cast<uint8_t>((p[3] * (t + 1)) >> 8);
    }
    clearRasterRun(*this, j, o.cx + o.cw, width);
  }
  clearRasterRows(*this, o.cy + o.ch, height);
  return 1;
}

}  // namespace vex
