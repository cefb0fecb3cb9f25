// Affine draws of 8-bit rasters: area average, area interpolation and
// bilinear, into another 8-bit raster or, through a table of 256 colours,
// into a 32-bit raster. Every destination pixel is recomputed; pixels whose
// footprint misses the source become 0.
#include "raster/affine_kernels.h"
#include "raster/raster8.h"

namespace vex {

namespace {

// The lowest byte goes first, so the top byte of a table colour, its alpha, lands in out[3], the
// byte putIndexed rewrites.
inline void putColour(uint8_t* out, uint32_t colour) {
  out[0] = static_cast<uint8_t>(colour);
  out[1] = static_cast<uint8_t>(colour >> 8);
  out[2] = static_cast<uint8_t>(colour >> 16);
  out[3] = static_cast<uint8_t>(colour >> 24);
}

// An 8-bit sample: the average spread over the whole footprint.
inline void putSample(uint8_t* out, const FootprintSums<1>& r) {
  *out = r.inside ? footprintByte(r.T[0], r.fullDiv) : 0;
}

// The index is averaged over the covered part only, because dividing by the whole footprint would
// pull it towards 0 at the edges and pick an unrelated colour. Example: with half the footprint on
// the source, the colour is that of the full average and an alpha of 255 drops to about half.
inline void putIndexed(uint8_t* out, const uint32_t* table, const FootprintSums<1>& r) {
  if (!r.inside || r.areaDiv == 0) {
    putColour(out, 0);
    return;
  }
  const uint32_t colour = table[footprintByte(r.T[0], r.areaDiv)];
  putColour(out, colour);
  // The coverage goes into alpha only.
  const uint64_t a = mulDivU64(colour >> 24, r.areaDiv, r.fullDiv);
  out[3] = static_cast<uint8_t>(a > 255 ? 255 : a);
}

}  // namespace

int32_t Raster8::drawAffine(const Matrix& m, const int32_t origin[2], Raster* dest) const {
  AffineWalk w;
  // Only 2 means that w is filled. The other results, 0 for an unusable dest and 1 for nothing to
  // draw, are handed straight to the caller.
  if (const int s = affineStart(*this, m, origin, dest, 8, w); s != 2) return s;
  drawAreaFootprints<1>(*this, w, dest, putSample);
  return 1;
}

int32_t Raster8::drawAffineSmooth(const Matrix& m, const int32_t origin[2], Raster* dest) const {
  AffineWalk w;
  if (const int s = affineStart(*this, m, origin, dest, 8, w); s != 2) return s;
  // A refusal comes before any pixel is written, so the bilinear draw starts on an untouched dest
  // and sets up its own walk from the same arguments.
  if (!drawSmoothFootprints<1>(*this, w, dest, putSample)) return drawAffineBilinear(m, origin, dest);
  return 1;
}

int32_t Raster8::drawAffineBilinear(const Matrix& m, const int32_t origin[2], Raster* dest) const {
  AffineWalk w;
  if (const int s = affineStart(*this, m, origin, dest, 8, w); s != 2) return s;
  // The inside zone needs a right-hand neighbour, which a source of width 1 never has, so this
  // case is handled apart and without interpolation.
  if (width == 1) {
    // A source one pixel wide: pixels inside it take the sample of their row,
    // the others are left as they are.
    walkAffine(w, dest, [&](uint8_t* out, int64_t X, int64_t Y) {
      const BilinearAt b = bilinearAt(X, Y);
      if (b.x == 0 && b.y >= 0 && b.y < height) *out = rowAt(static_cast<int32_t>(b.y))[0];
    });
    return 1;
  }
  walkAffine(w, dest, [&](uint8_t* out, int64_t X, int64_t Y) {
    const BilinearAt b = bilinearAt(X, Y);
    switch (bilinearZone(*this, b)) {
      case kZoneInside: *out = static_cast<uint8_t>(bilinearInside<1>(*this, b, 0)); break;
      // Samples outside the source count as 0, so the image fades at its border. Example: half a
      // pixel left of a source filled with 200, the result is 100.
      case kZoneBand: *out = static_cast<uint8_t>(bilinearBand<1>(*this, b, 0)); break;
      default: *out = 0;
    }
  });
  return 1;
}

int32_t Raster8::drawAffineIndexed(const Matrix& m, const int32_t origin[2],
                                   const uint32_t table[256], Raster* dest) const {
  // A missing table is reported like an unusable dest, with 0.
  if (!table) return 0;
  AffineWalk w;
  if (const int s = affineStart(*this, m, origin, dest, 32, w); s != 2) return s;
  drawAreaFootprints<1>(*this, w, dest, [table](uint8_t* out, const FootprintSums<1>& r) { putIndexed(out, table, r); });
  return 1;
}

int32_t Raster8::drawAffineIndexedSmooth(const Matrix& m, const int32_t origin[2],
                                         const uint32_t table[256], Raster* dest) const {
  if (!table) return 0;
  AffineWalk w;
  if (const int s = affineStart(*this, m, origin, dest, 32, w); s != 2) return s;
  if (!drawSmoothFootprints<1>(*this, w, dest, [table](uint8_t* out, const FootprintSums<1>& r) {
        putIndexed(out, table, r);
      }))
    return drawAffineIndexedBilinear(m, origin, table, dest);
  return 1;
}

// Indices are interpolated, not colours: halfway between samples 10 and 20 the pixel takes
// table[15], whatever that entry holds. The table therefore has to run smoothly for the result to
// look blended.
int32_t Raster8::drawAffineIndexedBilinear(const Matrix& m, const int32_t origin[2],
                                           const uint32_t table[256], Raster* dest) const {
  if (!table) return 0;
  AffineWalk w;
  if (const int s = affineStart(*this, m, origin, dest, 32, w); s != 2) return s;
  if (width == 1) {
    walkAffine(w, dest, [&](uint8_t* out, int64_t X, int64_t Y) {
      const BilinearAt b = bilinearAt(X, Y);
      if (b.x == 0 && b.y >= 0 && b.y < height) putColour(out, table[rowAt(static_cast<int32_t>(b.y))[0]]);
    });
    return 1;
  }
  // One in Fixed26; the two weights of each axis add up to it.
  const uint64_t ONE = uint64_t(1) << 26;
  walkAffine(w, dest, [&](uint8_t* out, int64_t X, int64_t Y) {
    const BilinearAt b = bilinearAt(X, Y);
    switch (bilinearZone(*this, b)) {
      case kZoneInside: putColour(out, table[bilinearInside<1>(*this, b, 0)]); break;
      case kZoneBand: {
        // The index interpolated from the samples inside the source; alpha
        // is 255 times their total weight.
        const uint64_t wx[2] = {ONE - b.fx, b.fx}, wy[2] = {ONE - b.fy, b.fy};
        uint64_t sum = 0, weight = 0;
        for (int dy = 0; dy < 2; ++dy) {
          const int64_t yy = b.y + dy;
          if (yy < 0 || yy >= height) continue;
          for (int dx = 0; dx < 2; ++dx) {
            const int64_t xx = b.x + dx;
            if (xx < 0 || xx >= width) continue;
            // The product of two Fixed26 weights has 52 fraction bits; the shift returns it to 26,
            // so the total weight stays at most ONE.
            const uint64_t wt = (wx[dx] * wy[dy]) >> 26;
            sum += wt * rowAt(static_cast<int32_t>(yy))[xx];
            weight += wt;
          }
        }
        // Reached when the only samples inside the source have no weight, as at b.x = -1 with fx =
        // 0. It also keeps the division below from dividing by zero.
        if (weight == 0) {
          putColour(out, 0);
          break;
        }
        // Dividing by the weight present, rounded to nearest, keeps the index from sinking at the
        // border. Example: at b.x = -1 with fx one half, fy 0 and a sample of 200, the weight is
        // 2^25 and the index is still 200.
        const uint32_t index = static_cast<uint32_t>((sum + weight / 2) / weight);
        putColour(out, table[index > 255 ? 255 : index]);
        // Has to follow putColour, which also writes out[3]. In the same example alpha becomes
        // (2^25 * 255 + 2^25) >> 26 = 128.
        const uint64_t a = (weight * 255 + (ONE >> 1)) >> 26;
        out[3] = static_cast<uint8_t>(a > 255 ? 255 : a);
        break;
      }
      default: putColour(out, 0);
    }
  });
  return 1;
}

}  // namespace vex
