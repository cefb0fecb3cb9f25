// Scaled draws of 32-bit rasters, composited over the destination, with and
// without exchanging each source pixel's bytes 0 and 2.
#include "raster/raster32.h"
#include "base/mem_block.h"
#include "raster/fed_draw.h"
#include "raster/scaled_kernels.h"

namespace vex {

namespace {

template <bool Swap, class Src>
int32_t drawPointSampled(const Src& src, const FixedRect& rect, Raster* dest, bool backwards = false) {
  if (!scaledDestUsable(dest, 32)) return 0;
  return runPointSampled(src, rect, dest, [](uint8_t* d, const uint8_t* s, uint32_t cov) {
    const uint32_t s0 = Swap ? s[2] : s[0], s1 = s[1], s2 = Swap ? s[0] : s[2], sa = s[3];
    if (static_cast<uint64_t>(cov) * sa >= kOpaqueCoverage) {
      d[0] = static_cast<uint8_t>(s0);
      d[1] = static_cast<uint8_t>(s1);
      d[2] = static_cast<uint8_t>(s2);
      d[3] = static_cast<uint8_t>(sa);
    } else if (d[3] <= 1) {
      d[0] = static_cast<uint8_t>(s0);
      d[1] = static_cast<uint8_t>(s1);
      d[2] = static_cast<uint8_t>(s2);
      d[3] = static_cast<uint8_t>((cov * sa) >> 16);
    } else {
      const uint32_t inv = 0x10000 - cov;
      d[0] = static_cast<uint8_t>((d[0] * inv + cov * s0) >> 16);
      d[1] = static_cast<uint8_t>((d[1] * inv + cov * s1) >> 16);
      d[2] = static_cast<uint8_t>((d[2] * inv + cov * s2) >> 16);
      d[3] = static_cast<uint8_t>((inv * d[3] + cov * sa) >> 16);
    }
  }, backwards);
}

template <bool Swap, class Src>
int32_t drawFiltered(const Src& src, const FixedRect& rect, Raster* dest, bool backwards = false) {
  if (!scaledDestUsable(dest, 32)) return 0;
  constexpr int b0 = Swap ? 2 : 0, b2 = Swap ? 0 : 2;
  return runFiltered(
      src, rect, dest,
      [&](uint8_t* d, BilinearPos px, BilinearPos py) {
        // Bilinear, composited over the destination.
        uint32_t v[4];
        bilinearSample<4>(src, px, py, v);
        const uint32_t f = v[3];
        const uint32_t c[3] = {v[b0], v[1], v[b2]};
        for (int b = 0; b < 3; ++b) d[b] = static_cast<uint8_t>((d[b] * (255 - f) + (f + 1) * c[b]) >> 8);
        d[3] = static_cast<uint8_t>(f + d[3] - (((f + 1) * d[3]) >> 8));
      },
      [&](uint8_t* d, const AreaSpan& cs, const AreaSpan& rs) {
        uint64_t s[4];
        areaSums<4>(src, cs, rs, s);
        const uint64_t sa = s[3];
        const uint64_t sc[3] = {s[b0], s[1], s[b2]};
        if (sa < 0x20000) return;  // (nearly) transparent: nothing to add
        // A fully covered opaque pixel comes out of either rule below as the
        // plain average; near-opaque partial coverage is composited, not
        // copied, so the destination's share is not lost.
        if (d[3] <= 1) {
          for (int b = 0; b < 3; ++b) d[b] = limitByte((sc[b] * 255 + sa / 2) / sa);
          d[3] = limitByte((sa + 0x8000) >> 16);
          return;
        }
        const uint64_t share = (sa + 0x10000) >> 8;
        const uint64_t o = share >= 0x10000 ? 0 : 0x10000 - share;
        for (int b = 0; b < 3; ++b) d[b] = limitByte((d[b] * o + sc[b] + 0x8000) >> 16);
        d[3] = limitByte((d[3] * o + sa + 0x8000) >> 16);
      },
      backwards);
}

// The rows of a fed image as the kernels read them: a ring of the last rows
// fed, filled on demand. The feed gives the last row first, so the kernels
// visit destination rows in the order whose source rows only go down; a
// ring one destination row's worth of source rows deep (plus the bilinear
// neighbour) then always holds what is read.
class FedRows {
 public:
  FedRows(RowFeed& feed, uint8_t* ring, int32_t ringRows, int32_t w, int32_t h)
      : pixels(ring), width(w), height(h), feed_(feed), ringRows_(ringRows), next_(h - 1) {}

  const uint8_t* rowAt(int32_t y) const {
    if (y < 0) y = 0;
    if (y >= height) y = height - 1;
    while (next_ >= y) {
      feed_.nextRow(slot(next_));
      --next_;
    }
    return slot(y);
  }

  uint8_t* pixels;
  int32_t width, height;
  static constexpr int32_t bitsPerPixel = 32;

 private:
  uint8_t* slot(int32_t y) const { return pixels + static_cast<int64_t>(y % ringRows_) * width * 4; }
  RowFeed& feed_;
  int32_t ringRows_;
  mutable int32_t next_;
};

}  // namespace

int32_t drawScaledFed(int32_t width, int32_t height, RowFeed& feed, const FixedRect& rect, bool smooth,
                      Raster* dest) {
  if (width <= 0 || height <= 0) return 1;
  if (!scaledDestUsable(dest, 32)) return 0;
  // The ring holds the source rows under one destination row (by the plan's
  // step: the rectangle's height over the rows, truncated), rounded up, plus
  // the partly covered rows at either end and the bilinear neighbour.
  const Fixed26 span = rect.y1 > rect.y0 ? rect.y1 - rect.y0 : rect.y0 - rect.y1;
  const Fixed26 step = span / height;
  int64_t ringRows = height;
  if (step > 0) {
    const int64_t perRow = ((int64_t{1} << 26) + step - 1) / step;
    if (perRow + 3 < ringRows) ringRows = perRow + 3;
  }
  MemBlock<uint8_t> ring;
  if (ringRows * width > (int64_t{1} << 28) ||
      !ring.allocate(static_cast<size_t>(ringRows) * static_cast<size_t>(width) * 4))
    return 0;
  FedRows rows(feed, ring.get(), static_cast<int32_t>(ringRows), width, height);
  const bool backwards = rect.y1 > rect.y0;
  return smooth ? drawFiltered<false>(rows, rect, dest, backwards) : drawPointSampled<false>(rows, rect, dest, backwards);
}

int32_t Raster32::drawScaled(const FixedRect& rect, Raster* dest) const {
  return drawPointSampled<false>(*this, rect, dest);
}

int32_t Raster32::drawScaledSwapRB(const FixedRect& rect, Raster* dest) const {
  return drawPointSampled<true>(*this, rect, dest);
}

int32_t Raster32::drawScaledSmooth(const FixedRect& rect, Raster* dest) const {
  return drawFiltered<false>(*this, rect, dest);
}

int32_t Raster32::drawScaledSmoothSwapRB(const FixedRect& rect, Raster* dest) const {
  return drawFiltered<true>(*this, rect, dest);
}

}  // namespace vex
