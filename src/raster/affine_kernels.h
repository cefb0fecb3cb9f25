// Per-pixel kernels of the affine draws, shared by the 8, 16 and 32-bit
// rasters and the indexed draws: the walk over every destination pixel, and
// for each the weighted sums of the source bytes under its footprint. N is the
// number of bytes of a source pixel, each summed on its own.
//
// A footprint result gives, per byte, the weighted sum T together with two
// divisors: T / areaDiv is the average over the part of the footprint that
// lies on the source (the colour of the pixel), T / fullDiv the same spread
// over the whole footprint (a coverage-weighted value: alpha, or an 8-bit
// sample, fading out at the image's edges).
#pragma once

#include <cstdint>

#include "raster/affine_walk.h"
#include "raster/raster_base.h"

namespace vex {

template <int N>
struct FootprintSums {
  bool inside;
  uint64_t T[N];
  uint64_t areaDiv;
  uint64_t fullDiv;
};

// Calls emit(destPixel, X, Y) for every pixel of dest, rows top to bottom,
// with the pixel's corner position (X, Y) in source Fixed26 coordinates.
template <class Emit>
inline void walkAffine(const AffineWalk& w, Raster* dest, Emit emit) {
  const int32_t bpp = dest->bitsPerPixel / 8;
  int64_t rowX = w.start.x, rowY = w.start.y;
  for (int32_t j = 0; j < dest->height; ++j) {
    uint8_t* out = dest->rowAt(j);
    int64_t x = rowX, y = rowY;
    for (int32_t i = 0; i < dest->width; ++i, out += bpp) {
      emit(out, x, y);
      x += w.colStep.x;
      y += w.colStep.y;
    }
    rowX += w.rowStep.x;
    rowY += w.rowStep.y;
  }
}

// The footprint box in sub-pixel units of 2^-unitBits source pixel (Fixed26
// values shifted right by 26 - unitBits): its sides (at least 1), its corner
// relative to a pixel's corner position, the source size and the box area.
struct FootprintUnits {
  int64_t bw, bh;
  int64_t boxX0, boxY0;
  int64_t limX, limY;
  uint64_t boxArea;  // bw * bh, saturated
  int shift;         // 26 - unitBits

  FootprintUnits(const AffineWalk& w, const Raster& src, int unitBits) {
    shift = 26 - unitBits;
    bw = (w.box.x1 - w.box.x0) >> shift;
    bh = (w.box.y1 - w.box.y0) >> shift;
    if (bw < 1) bw = 1;
    if (bh < 1) bh = 1;
    boxX0 = w.box.x0 >> shift;
    boxY0 = w.box.y0 >> shift;
    limX = static_cast<int64_t>(src.width) << unitBits;
    limY = static_cast<int64_t>(src.height) << unitBits;
    boxArea = mulShrU64(static_cast<uint64_t>(bw), static_cast<uint64_t>(bh), 0);
  }
};

// The footprint of the pixel whose corner position is (X, Y), clipped to the
// source: [cx0, cx1) x [cy0, cy1) in sub-pixel units. False when it misses the
// source or only touches it along an edge.
struct ClippedFootprint {
  int64_t cx0, cx1, cy0, cy1;
  int64_t cw() const { return cx1 - cx0; }
  int64_t ch() const { return cy1 - cy0; }
};

inline bool clipFootprint(const FootprintUnits& f, int64_t X, int64_t Y, ClippedFootprint& c) {
  const int64_t x0 = (X >> f.shift) + f.boxX0;
  const int64_t y0 = (Y >> f.shift) + f.boxY0;
  if (x0 + f.bw < 0 || x0 >= f.limX || y0 >= f.limY || y0 + f.bh < 0) return false;
  c.cx0 = x0 > 0 ? x0 : 0;
  c.cx1 = x0 + f.bw < f.limX ? x0 + f.bw : f.limX;
  c.cy0 = y0 > 0 ? y0 : 0;
  c.cy1 = y0 + f.bh < f.limY ? y0 + f.bh : f.limY;
  return c.cw() > 0 && c.ch() > 0;
}

// Area average in 1/4096 source pixel over the footprint box.
struct AreaFootprint : FootprintUnits {
  AreaFootprint(const AffineWalk& w, const Raster& src) : FootprintUnits(w, src, 12) {}
};

template <int N>
inline void areaFootprintSums(const Raster& src, const AreaFootprint& f, int64_t X, int64_t Y,
                              FootprintSums<N>& r) {
  r.inside = false;
  ClippedFootprint fc;
  if (!clipFootprint(f, X, Y, fc)) return;
  const int64_t cx0 = fc.cx0, cx1 = fc.cx1, cy0 = fc.cy0, cy1 = fc.cy1, cw = fc.cw(), ch = fc.ch();
  const int32_t c0 = static_cast<int32_t>(cx0 >> 12), c1 = static_cast<int32_t>((cx1 - 1) >> 12);
  const int32_t r0 = static_cast<int32_t>(cy0 >> 12), r1 = static_cast<int32_t>((cy1 - 1) >> 12);
  const uint64_t cFirst = static_cast<uint64_t>(((cx0 + 4096) & ~int64_t(4095)) - cx0);
  const uint64_t cLast = (cx1 & 4095) ? static_cast<uint64_t>(cx1 & 4095) : 4096;
  const uint64_t rFirst = static_cast<uint64_t>(((cy0 + 4096) & ~int64_t(4095)) - cy0);
  const uint64_t rLast = (cy1 & 4095) ? static_cast<uint64_t>(cy1 & 4095) : 4096;
  r.inside = true;
  for (int k = 0; k < N; ++k) r.T[k] = 0;
  if (c0 == c1) {
    const uint8_t* p = src.rowAt(r0) + static_cast<int64_t>(c0) * N;
    if (r0 == r1) {  // one source pixel
      const uint64_t area = static_cast<uint64_t>(cw) * static_cast<uint64_t>(ch);
      for (int k = 0; k < N; ++k) r.T[k] = p[k] * area;
      r.areaDiv = area;
      r.fullDiv = f.boxArea;
      return;
    }
    // Several rows, one column: only the vertical coverage applies.
    for (int32_t y = r0; y <= r1; ++y, p += src.stride) {
      const uint64_t wy = y == r0 ? rFirst : (y == r1 ? rLast : 4096);
      for (int k = 0; k < N; ++k) r.T[k] += wy * p[k];
    }
    r.areaDiv = static_cast<uint64_t>(ch);
    r.fullDiv = static_cast<uint64_t>(f.bh);
    return;
  }
  if (r0 == r1) {  // one row, several columns: only the horizontal coverage
    const uint8_t* p = src.rowAt(r0) + static_cast<int64_t>(c0) * N;
    for (int32_t x = c0; x <= c1; ++x, p += N) {
      const uint64_t wx = x == c0 ? cFirst : (x == c1 ? cLast : 4096);
      for (int k = 0; k < N; ++k) r.T[k] += wx * p[k];
    }
    r.areaDiv = static_cast<uint64_t>(cw);
    r.fullDiv = static_cast<uint64_t>(f.bw);
    return;
  }
  // Several rows and columns: each row summed with the column weights, then
  // weighted by its row weight; no product is truncated.
  for (int32_t y = r0; y <= r1; ++y) {
    const uint64_t wy = y == r0 ? rFirst : (y == r1 ? rLast : 4096);
    const uint8_t* p = src.rowAt(y) + static_cast<int64_t>(c0) * N;
    uint64_t first[N], inner[N] = {}, last[N];
    for (int k = 0; k < N; ++k) first[k] = p[k];
    const uint8_t* q = p + N;
    for (int32_t x = c0 + 1; x < c1; ++x, q += N)
      for (int k = 0; k < N; ++k) inner[k] += q[k];
    for (int k = 0; k < N; ++k) last[k] = q[k];
    for (int k = 0; k < N; ++k) r.T[k] += wy * (cFirst * first[k] + 4096 * inner[k] + cLast * last[k]);
  }
  r.areaDiv = static_cast<uint64_t>(cw) * static_cast<uint64_t>(ch);
  r.fullDiv = f.boxArea;
}

// Area interpolation in 1/2^21 source pixel over at most two by two source
// pixels (the footprint is meant to be one source pixel or less per side).
struct SmoothFootprint : FootprintUnits {
  int64_t A;  // (bw * bh) >> 21: below 1024 the draw is bilinear

  SmoothFootprint(const AffineWalk& w, const Raster& src) : FootprintUnits(w, src, 21) {
    const uint64_t a = boxArea >> 21;
    A = a > INT32_MAX ? INT32_MAX : static_cast<int64_t>(a);
  }
};

template <int N>
inline void smoothFootprintSums(const Raster& src, const SmoothFootprint& f, int64_t X, int64_t Y,
                                FootprintSums<N>& r) {
  constexpr int64_t ONE = 0x200000;
  r.inside = false;
  ClippedFootprint fc;
  if (!clipFootprint(f, X, Y, fc)) return;
  const int64_t cx0 = fc.cx0, cx1 = fc.cx1, cy0 = fc.cy0, cy1 = fc.cy1, cw = fc.cw(), ch = fc.ch();
  const int32_t c0 = static_cast<int32_t>(cx0 >> 21), r0 = static_cast<int32_t>(cy0 >> 21);
  const uint64_t wc0 = static_cast<uint64_t>(((cx0 + ONE) & ~(ONE - 1)) - cx0);
  const uint64_t wc1 = (cx1 & (ONE - 1)) ? static_cast<uint64_t>(cx1 & (ONE - 1)) : ONE;
  const uint64_t wr0 = static_cast<uint64_t>(((cy0 + ONE) & ~(ONE - 1)) - cy0);
  const uint64_t wr1 = (cy1 & (ONE - 1)) ? static_cast<uint64_t>(cy1 & (ONE - 1)) : ONE;
  const bool oneCol = c0 >= ((cx1 - 1) >> 21);
  const bool twoRows = r0 < ((cy1 - 1) >> 21);
  const uint8_t* p = src.rowAt(r0) + static_cast<int64_t>(c0) * N;
  r.inside = true;
  if (oneCol && !twoRows) {  // one source pixel
    const uint64_t area = static_cast<uint64_t>(cw) * static_cast<uint64_t>(ch);  // below 2^42
    for (int k = 0; k < N; ++k) r.T[k] = p[k] * area;
    r.areaDiv = area;
    r.fullDiv = f.boxArea;
    return;
  }
  if (oneCol) {  // two rows, one column
    const uint8_t* q = p + src.stride;
    for (int k = 0; k < N; ++k) r.T[k] = p[k] * wr0 + q[k] * wr1;
    r.areaDiv = wr0 + wr1;
    r.fullDiv = static_cast<uint64_t>(f.bh);
    return;
  }
  if (!twoRows) {  // one row, two columns
    for (int k = 0; k < N; ++k) r.T[k] = p[k] * wc0 + p[k + N] * wc1;
    r.areaDiv = wc0 + wc1;
    r.fullDiv = static_cast<uint64_t>(f.bw);
    return;
  }
  const uint8_t* q = p + src.stride;
  const uint64_t w00 = wc0 * wr0, w10 = wc1 * wr0, w01 = wc0 * wr1, w11 = wc1 * wr1;
  for (int k = 0; k < N; ++k) r.T[k] = w00 * p[k] + w10 * p[k + N] + w01 * q[k] + w11 * q[k + N];
  r.areaDiv = w00 + w10 + w01 + w11;
  r.fullDiv = f.boxArea;
}

// T / div limited to 255 (0 for a zero divisor).
inline uint8_t footprintByte(uint64_t t, uint64_t div) {
  if (div == 0) return 0;
  const uint64_t v = t / div;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// Bilinear sampling positions: the pixel under (X, Y) and fractions.
struct BilinearAt {
  int64_t x, y;    // floor of the position
  uint64_t fx, fy; // Fixed26 fractions
};

inline BilinearAt bilinearAt(int64_t X, int64_t Y) {
  return BilinearAt{X >> 26, Y >> 26, static_cast<uint64_t>(X & 0x3FFFFFF),
                    static_cast<uint64_t>(Y & 0x3FFFFFF)};
}

// Bilinear value with every sample outside the source counted as 0, rounded
// to the nearest integer; byte k of N-byte pixels. Fractions are Fixed26.
template <int N>
inline uint32_t bilinearBand(const Raster& src, const BilinearAt& b, int k) {
  const uint64_t ONE = uint64_t(1) << 26;
  uint64_t s[4] = {0, 0, 0, 0};
  for (int dy = 0; dy < 2; ++dy) {
    const int64_t yy = b.y + dy;
    if (yy < 0 || yy >= src.height) continue;
    for (int dx = 0; dx < 2; ++dx) {
      const int64_t xx = b.x + dx;
      if (xx < 0 || xx >= src.width) continue;
      s[dy * 2 + dx] = src.rowAt(static_cast<int32_t>(yy))[xx * N + k];
    }
  }
  const uint64_t top = s[0] * (ONE - b.fx) + s[1] * b.fx;     // below 2^34
  const uint64_t bottom = s[2] * (ONE - b.fx) + s[3] * b.fx;
  const uint64_t v = top * (ONE - b.fy) + bottom * b.fy;      // below 2^60
  return static_cast<uint32_t>((v + (uint64_t(1) << 51)) >> 52);
}

// Bilinear value of byte k inside the source (x in [0, W - 2], y in
// [0, H - 2]), fractions rounded to 1/65536.
template <int N>
inline uint32_t bilinearInside(const Raster& src, const BilinearAt& b, int k) {
  const uint64_t fx = (b.fx + 512) >> 10;
  const uint64_t fy = (b.fy + 512) >> 10;
  const uint8_t* p = src.rowAt(static_cast<int32_t>(b.y)) + b.x * N + k;
  const uint8_t* q = p + src.stride;
  const uint64_t top = (p[0] * (0x10000 - fx) + fx * p[N]) >> 15;
  const uint64_t bottom = (q[0] * (0x10000 - fx) + fx * q[N]) >> 15;
  const uint64_t v = (top * (0x10000 - fy) + fy * bottom) >> 17;
  return static_cast<uint32_t>(v > 255 ? 255 : v);
}

enum BilinearZone { kZoneInside, kZoneBand, kZoneOutside };

inline BilinearZone bilinearZone(const Raster& src, const BilinearAt& b) {
  if (b.x >= 0 && b.x < src.width - 1 && b.y >= 0 && b.y < src.height - 1) return kZoneInside;
  if (b.x >= -1 && b.x <= src.width - 1 && b.y >= -1 && b.y <= src.height - 1) return kZoneBand;
  return kZoneOutside;
}


// The start of every affine draw: 0 when dest is unusable (no pixels, a size
// below 1, or a depth other than destBits: the draw returns 0), 1 when there
// is nothing to draw (a source without pixels, a singular matrix, positions
// beyond range: the draw returns 1 and leaves dest alone), 2 when the walk is
// ready.
inline int affineStart(const Raster& src, const Matrix& m, const int32_t origin[2], Raster* dest,
                       int32_t destBits, AffineWalk& w) {
  if (!dest || dest->width < 1 || dest->height < 1 || !dest->pixels || dest->bitsPerPixel != destBits)
    return 0;
  if (!src.pixels || src.width <= 0 || src.height <= 0) return 1;
  return setupAffineWalk(m, origin, *dest, w) ? 2 : 1;
}

// Area-average draw: put(destPixel, sums) for every destination pixel.
template <int N, class Put>
void drawAreaFootprints(const Raster& src, const AffineWalk& w, Raster* dest, Put put) {
  const AreaFootprint f(w, src);
  walkAffine(w, dest, [&](uint8_t* out, int64_t X, int64_t Y) {
    FootprintSums<N> r;
    areaFootprintSums<N>(src, f, X, Y, r);
    put(out, r);
  });
}

// Area-interpolation draw: put(destPixel, sums) for every destination pixel;
// false, drawing nothing, when the footprint is below 2^-11 square source
// pixels (A < 1024), where the draw is bilinear instead.
template <int N, class Put>
bool drawSmoothFootprints(const Raster& src, const AffineWalk& w, Raster* dest, Put put) {
  const SmoothFootprint f(w, src);
  if (f.A < 1024) return false;
  walkAffine(w, dest, [&](uint8_t* out, int64_t X, int64_t Y) {
    FootprintSums<N> r;
    smoothFootprintSums<N>(src, f, X, Y, r);
    put(out, r);
  });
  return true;
}

}  // namespace vex
