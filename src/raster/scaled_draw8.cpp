// Scaled draws of 8-bit rasters: into another 8-bit raster (point sampled or
// filtered) and, through a table of 256 colours, into a 32-bit raster.
#include "raster/raster8.h"
#include "raster/scaled_kernels.h"

namespace vex {

namespace {

inline void putColour(uint8_t* d, uint32_t colour, uint32_t alpha) {
  d[0] = static_cast<uint8_t>(colour);
  d[1] = static_cast<uint8_t>(colour >> 8);
  d[2] = static_cast<uint8_t>(colour >> 16);
  d[3] = static_cast<uint8_t>(alpha);
}

// Colour over the destination pixel with weight w (16.16): a (nearly)
// transparent destination takes the colour outright with its alpha scaled.
inline void blendColour(uint8_t* d, uint32_t colour, uint32_t w) {
  const uint32_t ka = colour >> 24;
  // The colour bytes of such a pixel are ignored, so they cannot tint the result; coverage goes
  // into the stored alpha instead.
  if (d[3] < 3) {
    putColour(d, colour, (w * ka) >> 16);
    return;
  }
  for (int b = 0; b < 3; ++b) {
    const uint32_t kb = (colour >> (8 * b)) & 0xFF;
    // Only w weighs the colour bytes; the entry's alpha enters through d[3] alone. With w =
    // 0x8000, 100 under 200 becomes 150.
    d[b] = static_cast<uint8_t>((d[b] * (0x10000 - w) + w * kb) >> 16);
  }
  d[3] = static_cast<uint8_t>(((0x10000 - w) * d[3] + w * ka) >> 16);
}

}  // namespace

int32_t Raster8::drawScaled(const FixedRect& rect, Raster* dest) const {
  if (!scaledDestUsable(dest, 8)) return 0;
  // The two weights add up to 0x10000, so full coverage replaces the sample and zero coverage
  // leaves it as it was.
  return runPointSampled(*this, rect, dest, [](uint8_t* d, const uint8_t* s, uint32_t cov) {
    *d = static_cast<uint8_t>((*d * (0x10000 - cov) + cov * *s) >> 16);
  });
}

int32_t Raster8::drawScaledSmooth(const FixedRect& rect, Raster* dest) const {
  if (!scaledDestUsable(dest, 8)) return 0;
  return runFiltered(
      *this, rect, dest,
      [&](uint8_t* d, BilinearPos px, BilinearPos py) {
        uint32_t v;
        bilinearSample<1>(*this, px, py, &v);
        *d = static_cast<uint8_t>(v);  // no coverage: the pixel is replaced
      },
      [&](uint8_t* d, const AreaSpan& c, const AreaSpan& r) {
        uint64_t e;
        areaSums<1>(*this, c, r, &e);
        // e already carries the source's coverage, so only the old sample is weighted here. Half
        // coverage of 200 over 100 gives 150. The coverage must not exceed 0x10000, or this
        // unsigned subtraction would wrap.
        const uint64_t inv = 0x10000 - areaCoverage(c, r);
        *d = limitByte((e + *d * inv + 0x8000) >> 16);
      });
}

int32_t Raster8::drawScaledIndexed(const FixedRect& rect, const uint32_t table[256],
                                   Raster* dest) const {
  if (!scaledDestUsable(dest, 32) || !table) return 0;
  return runPointSampled(*this, rect, dest, [table](uint8_t* d, const uint8_t* s, uint32_t cov) {
    blendColour(d, table[*s], cov);
  });
}

int32_t Raster8::drawScaledIndexedSmooth(const FixedRect& rect, const uint32_t table[256],
                                         Raster* dest) const {
  if (!scaledDestUsable(dest, 32) || !table) return 0;
  return runFiltered(
      *this, rect, dest,
      [&](uint8_t* d, BilinearPos px, BilinearPos py) {
        uint32_t v;
        bilinearSample<1>(*this, px, py, &v);
        // The index is interpolated first and looked up afterwards: halfway between indices 10 and
        // 20, entry 15 is used.
        const uint32_t colour = table[v & 0xFF], a = colour >> 24;
        for (int b = 0; b < 3; ++b) {
          const uint32_t kb = (colour >> (8 * b)) & 0xFF;
          // The weights 255 - a and a + 1 add up to 256, so a shift can do the division, and an
          // opaque entry gives exactly kb.
          d[b] = static_cast<uint8_t>((d[b] * (255 - a) + (a + 1) * kb) >> 8);
        }
        // Union of the two alphas: 128 over 128 gives 128 + 128 - 64 = 192, and a = 255 always
        // gives 255.
        d[3] = static_cast<uint8_t>(a + d[3] - (((a + 1) * d[3]) >> 8));
      },
      [&](uint8_t* d, const AreaSpan& c, const AreaSpan& r) {
        uint64_t sum;
        areaSums<1>(*this, c, r, &sum);
        // Dividing the sum by w takes the coverage out again, so an edge pixel half covered by
        // index 40 still looks up entry 40. Coverage is applied later, to the colour.
        const uint64_t w = areaCoverage(c, r);
        if (w == 0) return;
        // Indices are averaged, not colours.
        const uint32_t colour = table[limitByte((sum + (w >> 1)) / w)];
        // Only coverage is tested, and w from 65022 of 65536 upwards counts as whole. The entry's
        // own alpha is then stored unscaled.
        if (w * 255 < kOpaqueCoverage) {
          blendColour(d, colour, static_cast<uint32_t>(w));
        } else {
          putColour(d, colour, colour >> 24);
        }
      });
}

}  // namespace vex
