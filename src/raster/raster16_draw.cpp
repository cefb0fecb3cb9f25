// Scaled and affine draws of the 16-bit gray-and-alpha raster: the value and
// the alpha byte are each drawn by the rules of the other depths.
#include "raster/affine_kernels.h"
#include "raster/raster16.h"
#include "raster/scaled_kernels.h"

namespace vex {

namespace {

// Draws the gray-and-alpha raster into a 16-bit destination, scaled or through a matrix. The
// scaled draws blend with what the destination holds, while the affine draws store new pixels.
// Each draw checks its destination first and then hands a per-pixel function to a shared kernel,
// which does the walking. The smooth affine draw may hand over to the bilinear one.
inline void putFootprint(uint8_t* out, const FootprintSums<2>& r) {
  if (!r.inside) {
    out[0] = out[1] = 0;
    return;
  }
  // Gray is averaged over the part of the footprint on the source, alpha over the whole footprint.
  // With half of it on a source of gray 200 and alpha 255, gray stays 200 and alpha falls to about
  // 128.
  out[0] = footprintByte(r.T[0], r.areaDiv);
  out[1] = footprintByte(r.T[1], r.fullDiv);
}

}  // namespace

int32_t Raster16::drawScaled(const FixedRect& rect, Raster* dest) const {
  if (!scaledDestUsable(dest, 16)) return 0;
  // No opaque shortcut and no empty-destination case: both bytes mix.
  return runPointSampled(*this, rect, dest, [](uint8_t* d, const uint8_t* s, uint32_t cov) {
    // cov is a weight out of 0x10000: at 0x8000, 100 under 200 becomes 150.
    d[0] = static_cast<uint8_t>((d[0] * (0x10000 - cov) + cov * s[0]) >> 16);
    d[1] = static_cast<uint8_t>((d[1] * (0x10000 - cov) + cov * s[1]) >> 16);
  });
}

int32_t Raster16::drawScaledSmooth(const FixedRect& rect, Raster* dest) const {
  if (!scaledDestUsable(dest, 16)) return 0;
  return runFiltered(
      *this, rect, dest,
      [&](uint8_t* d, BilinearPos px, BilinearPos py) {
        uint32_t v[2];
        bilinearSample<2>(*this, px, py, v);
        const uint32_t f = v[1];
        // The weights 255 - f and f + 1 add up to 256, so the shift restores the byte range and f
        // = 255 gives exactly the sampled gray.
        d[0] = static_cast<uint8_t>((d[0] * (255 - f) + (f + 1) * v[0]) >> 8);
        // Union of both alphas: 128 over 128 gives 128 + 128 - 64 = 192, and f = 255 always gives
        // 255.
        d[1] = static_cast<uint8_t>(f + d[1] - (((f + 1) * d[1]) >> 8));
      },
      [&](uint8_t* d, const AreaSpan& c, const AreaSpan& r) {
        uint64_t e[2];
        areaSums<2>(*this, c, r, e);
        // The destination keeps the share of the pixel that the source area does not cover; 0x8000
        // below rounds to nearest.
        const uint64_t inv = 0x10000 - areaCoverage(c, r);
        d[0] = limitByte((e[0] + d[0] * inv + 0x8000) >> 16);
        d[1] = limitByte((e[1] + d[1] * inv + 0x8000) >> 16);
      });
}

int32_t Raster16::drawAffine(const Matrix& m, const int32_t origin[2], Raster* dest) const {
  AffineWalk w;
  // Only 2 means that w is ready to walk; any other value is already the final result.
  if (const int s = affineStart(*this, m, origin, dest, 16, w); s != 2) return s;
  drawAreaFootprints<2>(*this, w, dest, putFootprint);
  return 1;
}

int32_t Raster16::drawAffineSmooth(const Matrix& m, const int32_t origin[2], Raster* dest) const {
  AffineWalk w;
  if (const int s = affineStart(*this, m, origin, dest, 16, w); s != 2) return s;
  // On false the bilinear draw takes over and sets up its own walk from the same matrix and
  // origin.
  if (!drawSmoothFootprints<2>(*this, w, dest, putFootprint)) return drawAffineBilinear(m, origin, dest);
  return 1;
}

int32_t Raster16::drawAffineBilinear(const Matrix& m, const int32_t origin[2], Raster* dest) const {
  AffineWalk w;
  if (const int s = affineStart(*this, m, origin, dest, 16, w); s != 2) return s;
  // One column has no right neighbour to interpolate with, so the pixel under the position is
  // copied. Destination pixels off the source keep their content here, while the general case
  // below zeroes them.
  if (width == 1) {
    walkAffine(w, dest, [&](uint8_t* out, int64_t X, int64_t Y) {
      const BilinearAt b = bilinearAt(X, Y);
      if (b.x != 0 || b.y < 0 || b.y >= height) return;
      const uint8_t* s = rowAt(static_cast<int32_t>(b.y));
      out[0] = s[0];
      out[1] = s[1];
    });
    return 1;
  }
  walkAffine(w, dest, [&](uint8_t* out, int64_t X, int64_t Y) {
    const BilinearAt b = bilinearAt(X, Y);
    switch (bilinearZone(*this, b)) {
      case kZoneInside:
        out[0] = static_cast<uint8_t>(bilinearInside<2>(*this, b, 0));
        out[1] = static_cast<uint8_t>(bilinearInside<2>(*this, b, 1));
        break;
      case kZoneBand:
        out[0] = static_cast<uint8_t>(bilinearBand<2>(*this, b, 0));
        out[1] = static_cast<uint8_t>(bilinearBand<2>(*this, b, 1));
        break;
      default: out[0] = out[1] = 0;
    }
  });
  return 1;
}

}  // namespace vex
