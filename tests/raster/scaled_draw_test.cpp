// Scaled draws of the 8, 16 and 32-bit rasters and the indexed draws,
// against double-precision references, plus the rules' edge cases and
// degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "draw_reference.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"
#include "raster/scaled_kernels.h"

using namespace vex;

namespace {

constexpr Fixed26 kOne = Fixed26(1) << 26;

Fixed26 fx(double v) { return static_cast<Fixed26>(std::llround(v * 67108864.0)); }

std::vector<uint8_t> snapshot(const Raster& r) {
  std::vector<uint8_t> v;
  for (int32_t y = 0; y < r.height; ++y) v.insert(v.end(), r.rowAt(y), r.rowAt(y) + r.rowBytes());
  return v;
}

// A random rectangle: reduced, moderately scaled or magnified, mirrored on
// either axis at random, often reaching outside the destination.
struct RandomCase {
  int w, h, dw, dh;
  FixedRect rect;
  double d[4];  // the same rectangle in doubles, exactly
};

RandomCase randomCase(std::mt19937& rng, bool magnify) {
  std::uniform_int_distribution<int> size(1, 20), dsize(1, 36);
  std::uniform_real_distribution<double> reduce(0.08, 1.45), grow(1.55, 4.5), off(-8, 30);
  RandomCase c;
  c.w = size(rng);
  c.h = size(rng);
  c.dw = dsize(rng);
  c.dh = dsize(rng);
  const double sx = magnify ? grow(rng) : reduce(rng), sy = magnify ? grow(rng) : reduce(rng);
  double x0 = off(rng), y0 = off(rng), x1 = x0 + sx * c.w, y1 = y0 + sy * c.h;
  if (rng() & 1) std::swap(x0, x1);
  if (rng() & 1) std::swap(y0, y1);
  c.rect = FixedRect{fx(x0), fx(y0), fx(x1), fx(y1)};
  c.d[0] = c.rect.x0 / 67108864.0;
  c.d[1] = c.rect.y0 / 67108864.0;
  c.d[2] = c.rect.x1 / 67108864.0;
  c.d[3] = c.rect.y1 / 67108864.0;
  return c;
}

bool magnifies(const RandomCase& c, const Raster& src, const Raster& dest) {
  ScaledDrawPlan p;
  planScaledDraw(p, c.rect, src, dest);
  const bool m = planMagnifies(p);
  releaseScaledPlan(p);
  return m;
}

// Checks every destination pixel: uncovered ones unchanged, covered ones
// within 2 levels of one of the values `expect` offers (several when a centre
// sample lies on a source pixel boundary).
void checkDraw(const RandomCase& c, const Raster& dest, const std::vector<uint8_t>& before,
               const std::function<std::vector<double>(const drawref::Footprint&, int ch, double d)>& expect,
               const char* what) {
  const int bpp = dest.bitsPerPixel / 8;
  int bad = 0;
  for (int j = 0; j < dest.height; ++j)
    for (int i = 0; i < dest.width; ++i)
      for (int ch = 0; ch < bpp; ++ch) {
        const size_t at = (size_t(j) * dest.width + i) * bpp + ch;
        const int got = dest.rowAt(j)[i * bpp + ch];
        drawref::Footprint f;
        if (!drawref::scaledFootprint(c.d, c.w, c.h, c.dw, c.dh, i, j, f)) {
          if (got != before[at] && bad++ < 5)
            ADD_FAILURE() << what << ": uncovered pixel " << i << "," << j << " changed";
          continue;
        }
        bool ok = false;
        double nearest = 0;
        for (double e : expect(f, ch, before[at])) {
          if (std::fabs(got - e) <= 2.0) ok = true;
          nearest = e;
        }
        if (!ok && bad++ < 5)
          ADD_FAILURE() << what << ": pixel " << i << "," << j << " channel " << ch << " got " << got
                        << " expected " << nearest << " (rect " << c.d[0] << "," << c.d[1] << " - "
                        << c.d[2] << "," << c.d[3] << ", source " << c.w << "x" << c.h << ")";
      }
}

// The source pixels under the centre of the footprint (both neighbours when
// the centre lies on a boundary).
std::vector<std::pair<long, long>> centres(const drawref::Footprint& f, int w, int h) {
  const double uc = (f.u0 + f.u1) / 2, vc = (f.v0 + f.v1) / 2;
  std::vector<std::pair<long, long>> out;
  for (double du : {-1e-4, 1e-4})
    for (double dv : {-1e-4, 1e-4}) {
      const long x = std::clamp<long>(static_cast<long>(std::floor(uc + du)), 0, w - 1);
      const long y = std::clamp<long>(static_cast<long>(std::floor(vc + dv)), 0, h - 1);
      out.push_back({x, y});
    }
  return out;
}

template <class R>
void initRaster(R& r, int w, int h);
template <>
void initRaster(Raster8& r, int w, int h) { ASSERT_TRUE(r.init(w, h)); }
template <>
void initRaster(Raster16& r, int w, int h) { ASSERT_TRUE(r.initZeroed(w, h)); }
template <>
void initRaster(Raster32& r, int w, int h) { ASSERT_TRUE(r.init(w, h)); }

// Forces every alpha byte (the last byte of a pixel) to 255.
void makeOpaque(Raster& r) {
  const int bpp = r.bitsPerPixel / 8;
  for (int32_t y = 0; y < r.height; ++y)
    for (int32_t x = 0; x < r.width; ++x) r.rowAt(y)[x * bpp + bpp - 1] = 255;
}

template <class R>
void randomDraws(int seed, bool magnify, bool smooth) {
  std::mt19937 rng(seed);
  for (int iter = 0; iter < 60; ++iter) {
    const RandomCase c = randomCase(rng, magnify);
    R src, dest;
    initRaster(src, c.w, c.h);
    initRaster(dest, c.dw, c.dh);
    drawref::fillRandom(src, rng);
    drawref::fillRandom(dest, rng);
    const int bpp = src.bitsPerPixel / 8;
    // Straight-alpha compositing is only linear for opaque pixels.
    if (bpp == 4) {
      makeOpaque(src);
      makeOpaque(dest);
    }
    const std::vector<uint8_t> before = snapshot(dest);
    const bool bilinear = smooth && magnifies(c, src, dest);
    ASSERT_EQ(smooth ? src.drawScaledSmooth(c.rect, &dest) : src.drawScaled(c.rect, &dest), 1);
    checkDraw(c, dest, before, [&](const drawref::Footprint& f, int ch, double d) {
      std::vector<double> out;
      if (!smooth) {
        for (auto [x, y] : centres(f, c.w, c.h))
          out.push_back(d * (1 - f.cov) + drawref::sampleAt(src, ch, x, y) * f.cov);
      } else if (!bilinear) {
        out.push_back(d * (1 - f.cov) + drawref::boxAverage(src, ch, f.u0, f.u1, f.v0, f.v1) * f.cov);
      } else {
        const double v = drawref::bilinearClamped(src, ch, f.u0, f.v0);
        if (bpp == 1 || bpp == 4) {
          out.push_back(v);
        } else {  // gray and alpha composited over the destination
          // The engine's "over" of a straight-alpha pixel: (255 - a) / 256 of
          // the destination and (a + 1) / 256 of the source.
          const double a = drawref::bilinearClamped(src, 1, f.u0, f.v0);
          out.push_back(ch == 0 ? (d * (255 - a) + (a + 1) * v) / 256 : a + d - (a + 1) * d / 256);
        }
      }
      return out;
    }, smooth ? (bilinear ? "bilinear" : "area average") : "point sampled");
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(ScaledDraw, PointSampledMatchesTheCoverageReference) {
  randomDraws<Raster8>(1, false, false);
  randomDraws<Raster8>(2, true, false);
  randomDraws<Raster16>(3, false, false);
  randomDraws<Raster32>(4, false, false);
  randomDraws<Raster32>(5, true, false);
}

TEST(ScaledDraw, AreaAverageMatchesTheBoxFilter) {
  randomDraws<Raster8>(11, false, true);
  randomDraws<Raster16>(12, false, true);
  randomDraws<Raster32>(13, false, true);
}

TEST(ScaledDraw, MagnifiedSmoothDrawsInterpolate) {
  randomDraws<Raster8>(21, true, true);
  randomDraws<Raster16>(22, true, true);
  randomDraws<Raster32>(23, true, true);
}

// Indices drawn through a table whose colour k is the gray k: averaging
// indices then averages colours, and the box filter is the reference.
TEST(ScaledDraw, IndexedDrawsMatchTheReferences) {
  uint32_t table[256];
  for (uint32_t k = 0; k < 256; ++k) table[k] = 0xFF000000u | k * 0x010101u;
  std::mt19937 rng(31);
  for (int iter = 0; iter < 120; ++iter) {
    const bool smooth = iter % 2, magnify = (iter / 2) % 2;
    const RandomCase c = randomCase(rng, magnify);
    Raster8 src;
    Raster32 dest;
    ASSERT_TRUE(src.init(c.w, c.h));
    ASSERT_TRUE(dest.init(c.dw, c.dh));
    drawref::fillRandom(src, rng);
    drawref::fillRandom(dest, rng);
    makeOpaque(dest);
    const std::vector<uint8_t> before = snapshot(dest);
    const bool bilinear = smooth && magnifies(c, src, dest);
    ASSERT_EQ(smooth ? src.drawScaledIndexedSmooth(c.rect, table, &dest)
                     : src.drawScaledIndexed(c.rect, table, &dest),
              1);
    checkDraw(c, dest, before, [&](const drawref::Footprint& f, int ch, double d) {
      std::vector<double> out;
      if (ch == 3) {
        out.push_back(255);
      } else if (!smooth) {
        for (auto [x, y] : centres(f, c.w, c.h)) out.push_back(d * (1 - f.cov) + drawref::sampleAt(src, 0, x, y) * f.cov);
      } else if (!bilinear) {
        out.push_back(d * (1 - f.cov) + drawref::boxAverage(src, 0, f.u0, f.u1, f.v0, f.v1) * f.cov);
      } else {
        out.push_back(drawref::bilinearClamped(src, 0, f.u0, f.v0));
      }
      return out;
    }, smooth ? "indexed smooth" : "indexed");
    if (HasFailure()) return;
  }
}

TEST(ScaledDraw, SwappingDrawsExchangeBytesZeroAndTwo) {
  std::mt19937 rng(41);
  for (int iter = 0; iter < 40; ++iter) {
    const RandomCase c = randomCase(rng, iter % 2);
    Raster32 src, swapped, a, b;
    ASSERT_TRUE(src.init(c.w, c.h));
    ASSERT_TRUE(swapped.init(c.w, c.h));
    ASSERT_TRUE(a.init(c.dw, c.dh));
    ASSERT_TRUE(b.init(c.dw, c.dh));
    drawref::fillRandom(src, rng);
    drawref::fillRandom(a, rng);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const uint8_t* s = src.rowAt(y) + x * 4;
        uint8_t* t = swapped.rowAt(y) + x * 4;
        t[0] = s[2], t[1] = s[1], t[2] = s[0], t[3] = s[3];
      }
    std::memcpy(b.pixels, a.pixels, size_t(a.stride) * a.height);
    src.drawScaledSwapRB(c.rect, &a);
    swapped.drawScaled(c.rect, &b);
    ASSERT_EQ(snapshot(a), snapshot(b));
    src.drawScaledSmoothSwapRB(c.rect, &a);
    swapped.drawScaledSmooth(c.rect, &b);
    ASSERT_EQ(snapshot(a), snapshot(b));
  }
}

// Single-pixel rules of the draws, each on a small fixed case.
TEST(ScaledDraw, PixelRules) {
  const FixedRect whole{0, 0, kOne, kOne};
  {  // scale 3: interior coverage 0xFFFE, 255 over 0 gives 254
    Raster8 src, dest;
    ASSERT_TRUE(src.init(3, 3));
    ASSERT_TRUE(dest.initZeroed(9, 9, 12));
    std::memset(src.pixels, 255, size_t(src.stride) * 3);
    ASSERT_EQ(src.drawScaled(FixedRect{0, 0, 9 * kOne, 9 * kOne}, &dest), 1);
    EXPECT_EQ(dest.rowAt(4)[4], 254);
  }
  {  // 32 bits: an opaque pixel at full coverage is copied, at 0xFC00 blended
    Raster32 src, dest;
    ASSERT_TRUE(src.init(1, 1));
    ASSERT_TRUE(dest.init(2, 1));
    const uint8_t px[4] = {10, 20, 30, 255}, under[4] = {200, 200, 200, 255};
    std::memcpy(src.pixels, px, 4);
    std::memcpy(dest.pixels, under, 4);
    std::memcpy(dest.pixels + 4, under, 4);
    ASSERT_EQ(src.drawScaledSwapRB(whole, &dest), 1);
    EXPECT_EQ(0, std::memcmp(dest.pixels, "\x1e\x14\x0a\xff", 4));
    const Fixed26 partial = (kOne * 0xFC00) >> 16;
    ASSERT_EQ(src.drawScaled(FixedRect{kOne, 0, kOne + partial, kOne}, &dest), 1);
    EXPECT_EQ(dest.pixels[4], (200u * 0x400 + 0xFC00u * 10) >> 16);
  }
  {  // 32 bits over alpha 0 or 1: the source colour outright, alpha by coverage
    Raster32 src, dest;
    ASSERT_TRUE(src.init(1, 1));
    ASSERT_TRUE(dest.initZeroed(1, 1, 4));
    const uint8_t px[4] = {10, 20, 30, 200};
    std::memcpy(src.pixels, px, 4);
    dest.pixels[3] = 1;
    ASSERT_EQ(src.drawScaled(FixedRect{0, 0, kOne / 2, kOne}, &dest), 1);
    EXPECT_EQ(0, std::memcmp(dest.pixels, px, 3));
    EXPECT_EQ(dest.pixels[3], (0x8000u * 200) >> 16);
  }
  {  // smooth area average of a transparent source leaves the destination alone
    Raster32 src, dest;
    ASSERT_TRUE(src.initZeroed(4, 4, 16));
    ASSERT_TRUE(dest.init(2, 2));
    std::memset(dest.pixels, 77, 16);
    ASSERT_EQ(src.drawScaledSmooth(FixedRect{0, 0, 2 * kOne, 2 * kOne}, &dest), 1);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(dest.pixels[k], 77);
  }
  {  // 16 bits: coverage 0x8000 of (200, 255) over (0, 0) gives (100, 127)
    Raster16 src, dest;
    ASSERT_TRUE(src.initZeroed(1, 1));
    ASSERT_TRUE(dest.initZeroed(1, 1));
    src.pixels[0] = 200, src.pixels[1] = 255;
    ASSERT_EQ(src.drawScaled(FixedRect{0, 0, kOne / 2, kOne}, &dest), 1);
    EXPECT_EQ(dest.pixels[0], 100);
    EXPECT_EQ(dest.pixels[1], 127);
  }
  {  // the bilinear rule needs both scales at 1.5: 1.5 x 1.4 averages areas
    Raster8 src, dest;
    ASSERT_TRUE(src.init(2, 2));
    ASSERT_TRUE(dest.init(4, 4));
    std::memset(src.pixels, 100, size_t(src.stride) * 2);
    std::memset(dest.pixels, 0, size_t(dest.stride) * 4);
    ASSERT_EQ(src.drawScaledSmooth(FixedRect{0, 0, 3 * kOne, fx(2.8)}, &dest), 1);
    EXPECT_LT(dest.rowAt(2)[0], 100);  // a partly covered row blends
    std::memset(dest.pixels, 0, size_t(dest.stride) * 4);
    ASSERT_EQ(src.drawScaledSmooth(FixedRect{0, 0, 3 * kOne, fx(3.2)}, &dest), 1);
    EXPECT_EQ(dest.rowAt(3)[0], 100);  // bilinear overwrites, whatever the coverage
  }
  {  // indexed onto alpha 0..2: the table colour, alpha scaled by coverage
    Raster8 src;
    Raster32 dest;
    ASSERT_TRUE(src.init(1, 1));
    ASSERT_TRUE(dest.initZeroed(1, 1, 4));
    src.pixels[0] = 7;
    uint32_t table[256] = {};
    table[7] = 0xC0112233u;
    dest.pixels[3] = 2;
    ASSERT_EQ(src.drawScaledIndexed(FixedRect{0, 0, kOne / 2, kOne}, table, &dest), 1);
    EXPECT_EQ(0, std::memcmp(dest.pixels, "\x33\x22\x11", 3));
    EXPECT_EQ(dest.pixels[3], (0x8000u * 0xC0) >> 16);
  }
}

TEST(ScaledDraw, UnusableDestinationsAreRefused) {
  Raster8 src8, dest8;
  Raster32 src32, dest32;
  Raster16 dest16;
  ASSERT_TRUE(src8.init(4, 4));
  ASSERT_TRUE(dest8.init(4, 4));
  ASSERT_TRUE(src32.init(4, 4));
  ASSERT_TRUE(dest32.initZeroed(4, 4, 16));
  ASSERT_TRUE(dest16.initZeroed(4, 4));
  uint32_t table[256] = {};
  const FixedRect r{0, 0, 4 * kOne, 4 * kOne};
  const std::vector<uint8_t> before = snapshot(dest32);
  EXPECT_EQ(src8.drawScaled(r, &dest32), 0);
  EXPECT_EQ(src8.drawScaledSmooth(r, &dest16), 0);
  EXPECT_EQ(src32.drawScaled(r, &dest8), 0);
  EXPECT_EQ(src32.drawScaledSmooth(r, nullptr), 0);
  // The indexed draws need a 32-bit destination.
  EXPECT_EQ(src8.drawScaledIndexed(r, table, &dest8), 0);
  EXPECT_EQ(src8.drawScaledIndexedSmooth(r, table, &dest16), 0);
  EXPECT_EQ(snapshot(dest32), before);
  Raster8 empty;
  EXPECT_EQ(src8.drawScaled(r, &empty), 0);
}

// Degenerate sizes and rectangles run under the sanitizers without reading or
// writing outside a buffer, and draw nothing where nothing can be drawn.
TEST(ScaledDraw, DegenerateInputs) {
  Raster8 wide8, dest8, big8, empty8;
  Raster32 wide32, dest32;
  Raster16 wide16, dest16;
  ASSERT_TRUE(wide8.init(40000, 2));
  ASSERT_TRUE(wide32.init(40000, 2));
  ASSERT_TRUE(wide16.initZeroed(33000, 2));
  ASSERT_TRUE(dest8.init(64, 16));
  ASSERT_TRUE(dest32.init(64, 16));
  ASSERT_TRUE(dest16.initZeroed(64, 16));
  ASSERT_TRUE(big8.init(1000, 1000));
  std::memset(wide8.pixels, 200, size_t(wide8.stride) * 2);
  std::memset(wide32.pixels, 200, size_t(wide32.stride) * 2);
  std::memset(big8.pixels, 255, size_t(big8.stride) * 1000);
  const FixedRect rects[] = {
      {0, 0, 64 * kOne, 16 * kOne},
      {64 * kOne, 16 * kOne, 0, 0},
      {0, 0, 5, 5},  // scale 0
      {-(Fixed26(1) << 50), -(Fixed26(1) << 50), Fixed26(1) << 50, Fixed26(1) << 50},
      {Fixed26(1) << 62, 0, -(Fixed26(1) << 62), kOne},
      {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX},
      {kOne / 3, kOne / 3, kOne / 3 + 10, 12 * kOne},
  };
  for (const FixedRect& r : rects) {
    EXPECT_EQ(wide8.drawScaled(r, &dest8), 1);
    EXPECT_EQ(wide8.drawScaledSmooth(r, &dest8), 1);
    EXPECT_EQ(wide32.drawScaled(r, &dest32), 1);
    EXPECT_EQ(wide32.drawScaledSmooth(r, &dest32), 1);
    EXPECT_EQ(wide16.drawScaled(r, &dest16), 1);
    EXPECT_EQ(wide16.drawScaledSmooth(r, &dest16), 1);
    EXPECT_EQ(big8.drawScaledSmooth(r, &dest8), 1);
    EXPECT_EQ(empty8.drawScaled(r, &dest8), 1);
    EXPECT_EQ(empty8.drawScaledSmooth(r, &dest8), 1);
  }
  // A scale of 0 draws nothing.
  std::memset(dest8.pixels, 9, size_t(dest8.stride) * 16);
  EXPECT_EQ(big8.drawScaledSmooth(FixedRect{0, 0, 999, 999}, &dest8), 1);
  EXPECT_EQ(big8.drawScaled(FixedRect{0, 0, 999, 999}, &dest8), 1);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(dest8.rowAt(y)[x], 9);
  // 1000 x 1000 white onto 10 x 10: every pixel within 2 levels of white.
  Raster8 small;
  ASSERT_TRUE(small.initZeroed(10, 10, 12));
  EXPECT_EQ(big8.drawScaledSmooth(FixedRect{0, 0, 10 * kOne, 10 * kOne}, &small), 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_GE(small.rowAt(y)[x], 253) << x << "," << y;
}

}  // namespace
