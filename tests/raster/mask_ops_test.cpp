// Mask operations of the 8, 16 and 32-bit rasters: constant alpha, masks,
// clip rectangles against exact coverage, matte removal and darkening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "draw_reference.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"

using namespace vex;

namespace {

// One pixel: Fixed26 has 26 fraction bits, and 67108864 in the conversions below is the same 2^26.
constexpr Fixed26 kOne = Fixed26(1) << 26;

// Rounds to the nearest step, so 1.5 and 8.25 convert exactly while 2.3 and 2.7 do not.
Fixed26 fx(double v) { return static_cast<Fixed26>(std::llround(v * 67108864.0)); }

// Joins the rows without any stride padding, so byte b of pixel (x, y) is found at (y * w + x) *
// bpp + b.
std::vector<uint8_t> snapshot(const Raster& r) {
  std::vector<uint8_t> v;
  for (int32_t y = 0; y < r.height; ++y) v.insert(v.end(), r.rowAt(y), r.rowAt(y) + r.rowBytes());
  return v;
}

// Checks the constant alpha at three depths. The values near the ends are special: 253 changes
// nothing, and 1 or 2 act as zero alpha instead of scaling. The depths differ in what they clear
// then.
TEST(MaskOps, MultiplyAlphaRules) {
  Raster8 r8;
  ASSERT_TRUE(r8.init(2, 1));
  const struct {
    uint8_t alpha;
    uint8_t v0, v1;  // results for samples 255 and 1
  } cases8[] = {{255, 255, 1}, {253, 255, 1}, {128, 128, 0}, {2, 0, 0}};
  // Between the ends the product is truncated: 255 * 128 / 255 is 128 and 1 * 128 / 255 is 0.
  // Alpha 2 would give 2 for a sample of 255 by that formula, but 0 is expected.
  for (const auto& c : cases8) {
    r8.pixels[0] = 255, r8.pixels[1] = 1;
    EXPECT_EQ(r8.multiplyAlpha(c.alpha), 1);
    EXPECT_EQ(r8.pixels[0], c.v0) << int(c.alpha);
    EXPECT_EQ(r8.pixels[1], c.v1) << int(c.alpha);
  }
  Raster16 r16;
  ASSERT_TRUE(r16.initZeroed(2, 1));
  const uint8_t gray[4] = {90, 255, 91, 1};
  for (uint8_t a : {128, 253, 1}) {
    std::memcpy(r16.pixels, gray, 4);
    r16.multiplyAlpha(a);
    // Gray and alpha alternate here. Alpha 128 scales the second byte of a pair and leaves the
    // gray alone, while alpha 1 clears both.
    const uint8_t want128[4] = {90, 128, 91, 0}, want1[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(r16.pixels, a == 128 ? want128 : a == 1 ? want1 : gray, 4)) << int(a);
  }
  Raster32 r32;
  ASSERT_TRUE(r32.init(2, 1));
  const uint8_t colour[8] = {1, 2, 3, 255, 4, 5, 6, 1};
  for (uint8_t a : {128, 253, 2}) {
    std::memcpy(r32.pixels, colour, 8);
    r32.multiplyAlpha(a);
    // Unlike the 16-bit raster, the 32-bit one keeps its colour bytes even when the alpha is
    // brought to 0.
    const uint8_t want128[8] = {1, 2, 3, 128, 4, 5, 6, 0}, want2[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    EXPECT_EQ(0, std::memcmp(r32.pixels, a == 128 ? want128 : a == 2 ? want2 : colour, 8)) << int(a);
  }
}

// Rows whose length is not a multiple of 4 are processed to their last byte.
TEST(MaskOps, UnalignedViewsAreProcessedToTheLastByte) {
  uint8_t buffer[15];
  std::memset(buffer, 200, sizeof buffer);
  // Three rows of five bytes with a stride of 5 fill the buffer exactly, so no padding hides a row
  // tail that was skipped or overrun.
  Raster8View v(buffer, 5, 3, 5);
  v.multiplyAlpha(128);
  // 25600 / 255 truncates to 100.
  for (uint8_t b : buffer) EXPECT_EQ(b, 200 * 128 / 255);
  uint8_t maskBytes[15];
  std::memset(maskBytes, 255, sizeof maskBytes);
  Raster8View mask(maskBytes, 5, 3, 5);
  std::memset(buffer, 200, sizeof buffer);
  // A mask value of 255 must give back the sample itself: (200 * 256) >> 8 is 200.
  EXPECT_EQ(v.applyMask(&mask, 0, 0), 1);
  for (uint8_t b : buffer) EXPECT_EQ(b, 200);
}

// Random masks at random places against a per-pixel statement of the rules.
TEST(MaskOps, MasksCombineInsideAndClearOutside) {
  std::mt19937 rng(12);
  // Positions reach past the largest size on both sides, so some masks miss the raster entirely.
  std::uniform_int_distribution<int> size(1, 9), pos(-10, 10);
  for (int iter = 0; iter < 200; ++iter) {
    Raster8 mask;
    ASSERT_TRUE(mask.init(size(rng), size(rng)));
    drawref::fillRandom(mask, rng);
    const int mx = pos(rng), my = pos(rng);
    const bool intersect = iter % 2;
    Raster8 r8;
    Raster16 r16;
    Raster32 r32;
    const int w = size(rng), h = size(rng);
    ASSERT_TRUE(r8.init(w, h));
    ASSERT_TRUE(r16.initZeroed(w, h));
    ASSERT_TRUE(r32.init(w, h));
    for (Raster* r : {static_cast<Raster*>(&r8), static_cast<Raster*>(&r16), static_cast<Raster*>(&r32)}) {
      drawref::fillRandom(*r, rng);
      const std::vector<uint8_t> before = snapshot(*r);
      const bool overlaps = mx < w && my < h && mx + mask.width > 0 && my + mask.height > 0;
      const int32_t result = intersect ? r->intersectMask(&mask, mx, my) : r->applyMask(&mask, mx, my);
      ASSERT_EQ(result, overlaps ? 1 : 0);
      // With no overlap both calls return 0, but they leave different pixels: intersectMask
      // touches nothing, whereas applyMask still clears the raster. The latter goes on to the loop
      // below, where in is false everywhere and zero is wanted.
      if (!overlaps && intersect) {
        ASSERT_EQ(snapshot(*r), before);
        continue;
      }
      const int bpp = r->bitsPerPixel / 8;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (int b = 0; b < bpp; ++b) {
            const int v = before[(size_t(y) * w + x) * bpp + b];
            const bool in = x >= mx && y >= my && x < mx + mask.width && y < my + mask.height;
            int want = 0;
            if (in) {
              const int m = mask.rowAt(y - my)[x - mx];
              // An 8-bit raster is itself a mask: applyMask multiplies, with m + 1 so that 255
              // keeps v (200 under 127 gives 100), and intersectMask takes the smaller value.
              // Deeper rasters take the smaller alpha in both operations and keep their colours
              // inside the mask.
              if (bpp == 1)
                want = intersect ? std::min(v, m) : (v * (m + 1)) >> 8;
              else
                want = b == bpp - 1 ? std::min(v, m) : v;
            }
            ASSERT_EQ(r->rowAt(y)[x * bpp + b], want) << "depth " << bpp * 8 << " at " << x << "," << y;
          }
    }
  }
  Raster8 r;
  ASSERT_TRUE(r.init(3, 3));
  // A null mask, a mask placed beyond the raster and a mask that is not 8-bit are each refused
  // with 0.
  EXPECT_EQ(r.applyMask(nullptr, 0, 0), 0);
  EXPECT_EQ(r.intersectMask(&r, 5, 5), 0);
  Raster32 notAMask;
  ASSERT_TRUE(notAMask.init(3, 3));
  EXPECT_EQ(r.applyMask(&notAMask, 0, 0), 0);
}

// Exact area of [x0, x1) x [y0, y1) within pixel (i, j).
double exactCoverage(const double rect[4], int i, int j) {
  // Each axis is limited to zero before multiplying; otherwise a pixel outside on both axes would
  // get a positive area from two negative lengths.
  const double w = std::max(0.0, std::min(rect[2], i + 1.0) - std::max(rect[0], double(i)));
  const double h = std::max(0.0, std::min(rect[3], j + 1.0) - std::max(rect[1], double(j)));
  return w * h;
}

// Compares the alpha left by a rectangle clip with the exact area, over random sizes, origins and
// positions. Alpha starts at 255, so the result should be the covered fraction times 255 to within
// one level.
TEST(MaskOps, IntersectRectFollowsTheExactCoverage) {
  std::mt19937 rng(13);
  std::uniform_int_distribution<int> size(1, 12), org(-5, 5);
  std::uniform_real_distribution<double> coord(-8, 20), extent(0, 12);
  for (int iter = 0; iter < 300; ++iter) {
    const int w = size(rng), h = size(rng);
    const int32_t origin[2] = {org(rng), org(rng)};
    const double x0 = coord(rng), y0 = coord(rng);
    // Some rectangles thinner than a pixel, some on whole pixels.
    const double ex = iter % 5 == 0 ? extent(rng) / 20 : extent(rng), ey = iter % 7 == 0 ? extent(rng) / 20 : extent(rng);
    FixedRect rect{fx(x0), fx(y0), fx(x0 + ex), fx(y0 + ey)};
    if (iter % 11 == 0) rect = FixedRect{fx(std::floor(x0)), fx(std::floor(y0)), fx(std::floor(x0 + ex)), fx(std::floor(y0 + ey))};
    // Taken back from the fixed-point values so that the oracle sees the same rounding as the
    // raster. Subtracting origin moves the rectangle into the raster's own pixel coordinates.
    const double rel[4] = {rect.x0 / 67108864.0 - origin[0], rect.y0 / 67108864.0 - origin[1],
                           rect.x1 / 67108864.0 - origin[0], rect.y1 / 67108864.0 - origin[1]};
    Raster8 r8;
    Raster16 r16;
    Raster32 r32;
    ASSERT_TRUE(r8.init(w, h));
    ASSERT_TRUE(r16.initZeroed(w, h));
    ASSERT_TRUE(r32.init(w, h));
    for (Raster* r : {static_cast<Raster*>(&r8), static_cast<Raster*>(&r16), static_cast<Raster*>(&r32)}) {
      drawref::fillRandom(*r, rng);
      const int bpp = r->bitsPerPixel / 8;
      // The last byte of a pixel is its alpha, or in the 8-bit raster the sample itself.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r->rowAt(y)[x * bpp + bpp - 1] = 255;
      const std::vector<uint8_t> before = snapshot(*r);
      ASSERT_EQ(r->intersectRect(rect, origin), 1);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const double cov = exactCoverage(rel, x, y) * 255;
          const uint8_t* p = r->rowAt(y) + x * bpp;
          ASSERT_LE(std::fabs(p[bpp - 1] - cov), 1.0)
              << "depth " << bpp * 8 << " pixel " << x << "," << y << " rect " << rel[0] << "," << rel[1] << " - "
              << rel[2] << "," << rel[3];
          // Partial coverage must show in the alpha alone: a colour byte is either unchanged or,
          // in a pixel with no coverage, zero.
          for (int b = 0; b + 1 < bpp; ++b)  // colours kept inside, cleared outside
            ASSERT_EQ(p[b], cov > 0 ? before[(size_t(y) * w + x) * bpp + b] : 0);
        }
    }
  }
}

// Fixed results for a rectangle from 1.5 to 8.25 on both axes, which halves its first row and
// column and covers a quarter of its last ones. The 32-bit raster truncates where the 8-bit one
// rounds, so their expected values differ by one at some edges.
TEST(MaskOps, IntersectRectExamples) {
  const int32_t origin[2] = {0, 0};
  const FixedRect rect{fx(1.5), fx(1.5), fx(8.25), fx(8.25)};
  Raster32 r;
  ASSERT_TRUE(r.init(10, 10));
  std::memset(r.pixels, 255, 400);
  r.intersectRect(rect, origin);
  auto alpha = [&](int x, int y) { return int(r.rowAt(y)[x * 4 + 3]); };
  // A corner covered by 0.5 * 0.5 gives 63.75, truncated to 63; likewise 127.5 becomes 127 along
  // the top edge and 15.94 becomes 15 at the far corner.
  EXPECT_EQ(alpha(1, 1), 63);
  EXPECT_EQ(alpha(5, 1), 127);
  EXPECT_EQ(alpha(8, 5), 63);
  EXPECT_EQ(alpha(8, 8), 15);
  EXPECT_EQ(alpha(5, 5), 255);
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(alpha(k, 0) == 0 && alpha(0, k) == 0 && alpha(k, 9) == 0 && alpha(9, k) == 0);
  Raster8 g;
  ASSERT_TRUE(g.init(10, 10));
  // 120 bytes for ten rows of ten samples counts each row as padded to 12 bytes.
  std::memset(g.pixels, 255, 120);
  g.intersectRect(rect, origin);
  EXPECT_EQ(g.rowAt(5)[1], 127);  // 255 minus the rounded uncovered half
  EXPECT_EQ(g.rowAt(5)[8], 64);   // the rounded covered quarter
  EXPECT_EQ(g.rowAt(8)[8], 16);   // 255 / 16, rounded
  // A rectangle covering the raster changes nothing; one from x 2.3 to 2.7
  // keeps 0.4 of column 2 instead of clearing everything.
  std::memset(g.pixels, 200, 120);
  EXPECT_EQ(g.intersectRect(FixedRect{-kOne, -kOne, 11 * kOne, 11 * kOne}, origin), 1);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(g.rowAt(y)[5], 200);
  std::memset(r.pixels, 255, 400);
  r.intersectRect(FixedRect{fx(2.3), 0, fx(2.7), 10 * kOne}, origin);
  // 0.4 * 255 is 102; the one level of slack allows for 2.3 and 2.7 being inexact in Fixed26.
  EXPECT_NEAR(alpha(2, 4), 102, 1);
  EXPECT_EQ(alpha(3, 4), 0);
  // Rectangles at the ends of the Fixed26 range.
  std::memset(g.pixels, 200, 120);
  // Subtracting the origin or rounding up to a pixel border must not wrap around at these
  // extremes.
  g.intersectRect(FixedRect{INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX}, origin);
  EXPECT_EQ(g.rowAt(9)[9], 200);
  // With its ends reversed the rectangle covers nothing, so the raster is cleared.
  g.intersectRect(FixedRect{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN}, origin);
  EXPECT_EQ(g.rowAt(9)[9], 0);
  // A right edge exactly on a pixel boundary limits the next column to 0.
  std::memset(g.pixels, 255, 120);
  g.intersectRect(FixedRect{0, 0, 4 * kOne, 10 * kOne}, origin);
  EXPECT_EQ(g.rowAt(3)[3], 255);
  EXPECT_EQ(g.rowAt(3)[4], 0);
}

// Colours pre-blended with a matte colour in doubles come back within 2
// levels where the mask is at least 96 (below, the byte rounding of the
// blended colour is magnified more than that).
TEST(MaskOps, ApplyMatteMaskUndoesThePreBlend) {
  std::mt19937 rng(14);
  std::uniform_int_distribution<int> byte(0, 255), mval(96, 255);
  for (uint32_t matte : {0xFF000000u, 0xFFFFFFFFu, 0xFF3080C0u, 0xFF7F7F7Fu}) {
    Raster32 r, truth;
    Raster8 mask;
    ASSERT_TRUE(r.init(16, 8));
    ASSERT_TRUE(truth.init(16, 8));
    ASSERT_TRUE(mask.init(16, 8));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        // At the lowest mask value, 96, a rounding error of half a level grows by 255 / 96 to
        // about 1.3, which still fits the tolerance of 2.
        const int t = mval(rng);
        mask.rowAt(y)[x] = static_cast<uint8_t>(t);
        for (int b = 0; b < 4; ++b) {
          const int c = byte(rng);
          truth.rowAt(y)[x * 4 + b] = static_cast<uint8_t>(c);
          const double m = (matte >> (8 * b)) & 0xFF;
          // The matte is mixed in by the mask value: colour 55 on matte 255 under mask 128 is
          // stored as 155, and undoing it gives 255 - 100 * 255 / 128, about 56. Alpha starts
          // opaque, and the random fourth byte of truth is not compared.
          r.rowAt(y)[x * 4 + b] = b == 3 ? 255 : static_cast<uint8_t>(std::lround(m + t / 255.0 * (c - m)));
        }
      }
    ASSERT_EQ(r.applyMatteMask(&mask, &matte, 0, 0), 1);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const int t = mask.rowAt(y)[x];
        for (int b = 0; b < 3; ++b)
          ASSERT_LE(std::abs(r.rowAt(y)[x * 4 + b] - truth.rowAt(y)[x * 4 + b]), 2) << std::hex << matte;
        // For an opaque pixel this equals the mask value: t = 128 gives 32895 >> 8 = 128.
        ASSERT_EQ(r.rowAt(y)[x * 4 + 3], (255 * (t + 1)) >> 8);
      }
  }
  // The rule's own example, mask values below 2, and the parts outside.
  Raster32 r;
  Raster8 mask;
  ASSERT_TRUE(r.init(3, 1));
  ASSERT_TRUE(mask.init(2, 1));
  const uint8_t px[12] = {100, 100, 100, 255, 50, 60, 70, 255, 9, 9, 9, 9};
  std::memcpy(r.pixels, px, 12);
  mask.pixels[0] = 128, mask.pixels[1] = 1;
  const uint32_t black = 0xFF000000u;
  EXPECT_EQ(r.removeMatte(&mask, black, 0, 0), 1);
  // Over black, 100 * 255 / 128 is 199 and the alpha becomes the mask's 128. The pixel under mask
  // value 1 and the one to the right of the mask are cleared completely.
  const uint8_t want[12] = {199, 199, 199, 128, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(r.pixels, want, 12));
  EXPECT_EQ(r.applyMatteMask(nullptr, &black, 0, 0), 0);
  // A mask that misses the raster returns 0 and, unlike applyMask, leaves the pixels as they were;
  // the comparison after it covers the null mask too.
  EXPECT_EQ(r.applyMatteMask(&mask, &black, 5, 0), 0);
  EXPECT_EQ(0, std::memcmp(r.pixels, want, 12));
}

// Darkening scales the colours by (256 - m) >> 8 and makes the pixel opaque wherever the mask is
// not zero. Under mask 0 or outside the mask the pixel keeps its colours and its alpha.
TEST(MaskOps, DarkenByMask) {
  Raster32 r;
  Raster8 mask;
  ASSERT_TRUE(r.init(4, 2));
  ASSERT_TRUE(mask.init(3, 3));
  // Every pixel starts as 200, 100, 10 with alpha 16, so a change to the alpha shows as well.
  for (int k = 0; k < 8; ++k) std::memcpy(r.pixels + 4 * k, "\xc8\x64\x0a\x10", 4);
  const uint8_t m[3][3] = {{255, 128, 1}, {0, 2, 255}, {255, 255, 255}};
  for (int y = 0; y < 3; ++y) std::memcpy(mask.rowAt(y), m[y], 3);
  const int32_t pos[2] = {2, -1};  // mask rows 1..2 over raster rows 0..1, columns 2..3
  r.darkenByMask(&mask, pos);
  auto px = [&](int x, int y) { return r.rowAt(y) + x * 4; };
  EXPECT_EQ(0, std::memcmp(px(0, 0), "\xc8\x64\x0a\x10", 4));  // outside the mask
  EXPECT_EQ(0, std::memcmp(px(2, 0), "\xc8\x64\x0a\x10", 4));  // mask 0
  // 200 * 254 is 50800, and shifting it gives 198.
  EXPECT_EQ(px(3, 0)[0], (200 * (256 - 2)) >> 8);              // mask 2
  EXPECT_EQ(px(3, 0)[3], 255);
  EXPECT_EQ(0, std::memcmp(px(2, 1), "\x00\x00\x00\xff", 4));  // mask 255 over 200 gives 0
  r.darkenByMask(nullptr, pos);
  // Column 4 is the first one past a raster four pixels wide, so this mask overlaps nothing.
  const int32_t away[2] = {4, 0};
  r.darkenByMask(&mask, away);
}

}  // namespace
