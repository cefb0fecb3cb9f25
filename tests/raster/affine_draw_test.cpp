// Affine draws of the 8, 16 and 32-bit rasters and the indexed draws: exact
// pixel permutations, footprints, supersampled references, and degenerate
// matrices and sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "draw_reference.h"
#include "raster/affine_walk.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"

using namespace vex;

namespace {

constexpr Fixed26 kOne = Fixed26(1) << 26;

// Rounds to the nearest step of 2^-26, so 0.5 becomes 33554432 and even 1e-7 survives as 7 steps
// (6.71 rounded) instead of vanishing to a singular matrix.
Fixed26 fx(double v) { return static_cast<Fixed26>(std::llround(v * 67108864.0)); }

// The order is that of x' = a * x + c * y + e and y' = b * x + d * y + f, mapping source pixels to
// device pixels.
Matrix mat(double a, double b, double c, double d, double e, double f) {
  return Matrix{fx(a), fx(b), fx(c), fx(d), fx(e), fx(f)};
}

// Copies rowBytes of each row rather than the stride, so that padding bytes cannot make two equal
// images compare as different.
std::vector<uint8_t> snapshot(const Raster& r) {
  std::vector<uint8_t> v;
  for (int32_t y = 0; y < r.height; ++y) v.insert(v.end(), r.rowAt(y), r.rowAt(y) + r.rowBytes());
  return v;
}

// Every indexed draw through this table shows index k as the opaque gray k.
struct GrayTable {
  uint32_t t[256];
  GrayTable() {
    // Index 0x20 becomes 0xFF202020. With all three colours equal, a test can read the index back
    // from any colour byte.
    for (uint32_t k = 0; k < 256; ++k) t[k] = 0xFF000000u | k * 0x010101u;
  }
};

// The indexed forms must stay together at the end, because indexed() tells them apart by comparing
// with kIndexed.
enum Form { kArea, kSmooth, kBilinear, kIndexed, kIndexedSmooth, kIndexedBilinear };

// Runs one form and returns its result, where 1 means accepted and 0 refused. The bilinear and
// indexed forms are reached by unchecked static_casts to the concrete class: bitsPerPixel selects
// the class for kBilinear, but for the indexed forms the caller must make sure that src is a
// Raster8.
int32_t drawForm(const Raster& src, Form form, const Matrix& m, const int32_t origin[2], Raster* dest) {
  static const GrayTable gray;
  switch (form) {
    case kArea: return src.drawAffine(m, origin, dest);
    case kSmooth: return src.drawAffineSmooth(m, origin, dest);
    case kBilinear:
      if (src.bitsPerPixel == 8) return static_cast<const Raster8&>(src).drawAffineBilinear(m, origin, dest);
      if (src.bitsPerPixel == 16) return static_cast<const Raster16&>(src).drawAffineBilinear(m, origin, dest);
      return static_cast<const Raster32&>(src).drawAffineBilinear(m, origin, dest);
    case kIndexed: return static_cast<const Raster8&>(src).drawAffineIndexed(m, origin, gray.t, dest);
    case kIndexedSmooth: return static_cast<const Raster8&>(src).drawAffineIndexedSmooth(m, origin, gray.t, dest);
    case kIndexedBilinear:
      return static_cast<const Raster8&>(src).drawAffineIndexedBilinear(m, origin, gray.t, dest);
  }
  // Reached only for a value outside the enum; -1 equals neither result the tests expect.
  return -1;
}

bool indexed(Form f) { return f >= kIndexed; }

// Quarter turns and mirrors of a 7 x 5 source map whole pixels onto whole
// pixels: the area forms reproduce them exactly, at every depth.
TEST(AffineDraw, QuarterTurnsAndMirrorsArePermutations) {
  // Unequal sides make an exchange of x and y visible, and give the turned cases a 5 x 7
  // destination.
  const int W = 7, H = 5;
  struct Case {
    const char* name;
    Matrix m;
    bool swap;  // destination W and H exchanged
  } cases[] = {
      {"identity", mat(1, 0, 0, 1, 0, 0), false},     {"90", mat(0, 1, -1, 0, H, 0), true},
      {"180", mat(-1, 0, 0, -1, W, H), false},        {"270", mat(0, -1, 1, 0, 0, W), true},
      {"mirror x", mat(-1, 0, 0, 1, W, 0), false},    {"mirror y", mat(1, 0, 0, -1, 0, H), false},
      {"transpose", mat(0, 1, 1, 0, 0, 0), true},
  };
  std::mt19937 rng(1);
  Raster8 s8;
  Raster16 s16;
  Raster32 s32;
  ASSERT_TRUE(s8.init(W, H));
  ASSERT_TRUE(s16.initZeroed(W, H));
  ASSERT_TRUE(s32.init(W, H));
  drawref::fillRandom(s8, rng);
  drawref::fillRandom(s16, rng);
  drawref::fillRandom(s32, rng);
  for (int k = 0; k < W * H; ++k) {  // full alpha, so the permutation is the whole pixel
    // Alpha is the second byte of a 16-bit pixel and the fourth of a 32-bit one. The index k walks
    // the pixels row by row: k = 9 is row 1, column 2.
    s16.rowAt(k / W)[(k % W) * 2 + 1] = 255;
    s32.rowAt(k / W)[(k % W) * 4 + 3] = 255;
  }
  const int32_t origin[2] = {0, 0};
  for (const Case& c : cases) {
    // invertMatrix works in place, so the copy keeps the case's forward matrix for the draw.
    Matrix inv = c.m;
    invertMatrix(inv);
    for (Form form : {kArea, kSmooth, kIndexed, kIndexedSmooth}) {
      for (const Raster* src : {static_cast<const Raster*>(&s8), static_cast<const Raster*>(&s16),
                                static_cast<const Raster*>(&s32)}) {
        // drawForm would cast the other two sources to Raster8 unchecked.
        if (indexed(form) && src != &s8) continue;
        SCOPED_TRACE(::testing::Message() << c.name << " form " << form << " depth " << src->bitsPerPixel);
        const int dw = c.swap ? H : W, dh = c.swap ? W : H;
        Raster8 d8;
        Raster16 d16;
        Raster32 d32;
        // Indexed draws write the table's 32-bit colours, so their destination is 32 bits deep
        // although the source has 8; the other forms need equal depths.
        Raster* dest = indexed(form) || src->bitsPerPixel == 32 ? static_cast<Raster*>(&d32)
                       : src->bitsPerPixel == 16                 ? static_cast<Raster*>(&d16)
                                                                 : static_cast<Raster*>(&d8);
        ASSERT_TRUE(d8.init(dw, dh));
        ASSERT_TRUE(d16.initZeroed(dw, dh));
        ASSERT_TRUE(d32.init(dw, dh));
        ASSERT_EQ(drawForm(*src, form, c.m, origin, dest), 1);
        const int sb = src->bitsPerPixel / 8, db = dest->bitsPerPixel / 8;
        for (int j = 0; j < dh; ++j)
          for (int i = 0; i < dw; ++i) {
            // Traces the pixel's centre back to the source. In the "90" case destination (0, 0)
            // has its centre at (0.5, 0.5), which comes from (0.5, 4.5), so source pixel (0, 4) is
            // expected. A corner would lie on the border between pixels, and under a mirror x = 0
            // would come from x = 7, past the last column.
            Fixed26 x = fx(i + 0.5), y = fx(j + 0.5);
            transformPoint(inv, x, y);
            const uint8_t* s = src->rowAt(static_cast<int32_t>(y >> 26)) + (x >> 26) * sb;
            const uint8_t* d = dest->rowAt(j) + i * db;
            if (indexed(form)) {
              ASSERT_TRUE(d[0] == s[0] && d[1] == s[0] && d[2] == s[0] && d[3] == 255) << i << "," << j;
            } else {
              ASSERT_EQ(0, std::memcmp(d, s, sb)) << i << "," << j;
            }
          }
      }
    }
  }
}

TEST(AffineDraw, IdentityAndShiftInEveryForm) {
  std::mt19937 rng(2);
  Raster8 src;
  ASSERT_TRUE(src.init(6, 4));
  drawref::fillRandom(src, rng);
  for (Form form : {kArea, kSmooth, kBilinear}) {
    for (int shift : {0, -1}) {
      Raster8 dest;
      ASSERT_TRUE(dest.init(6, 4));
      // The value 99 tells a pixel that was set to 0 from one that was never written.
      std::memset(dest.pixels, 99, size_t(dest.stride) * 4);
      const int32_t origin[2] = {shift, 0};
      ASSERT_EQ(drawForm(src, form, MATRIX_IDENTITY, origin, &dest), 1);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
          // The origin is the device position of the destination's pixel (0, 0). With -1, column 0
          // looks at source column -1 and must become 0, and column 5 shows source column 4.
          // Positions are whole, so the bilinear form gives its outside neighbours no weight and
          // is exact at the edges too.
          const int sx = x + shift;
          ASSERT_EQ(dest.rowAt(y)[x], sx < 0 ? 0 : src.rowAt(y)[sx]) << form << " " << x << "," << y;
        }
    }
  }
}

TEST(AffineDraw, FootprintBoxes) {
  // The two arguments are the source steps for one destination pixel to the right and one down. A
  // quarter turn only swaps the axes, so the box stays one pixel on each side.
  FixedRect b = footprintBox(FixedPoint{0, -kOne}, FixedPoint{kOne, 0});  // a quarter turn
  EXPECT_EQ(b.x1 - b.x0, kOne);
  EXPECT_EQ(b.y1 - b.y0, kOne);
  const double c = std::sqrt(0.5);
  // The parallelogram of these steps is 2c = 1.41 wide, yet the box is to be only c = 0.71 wide
  // and high. Its middle is where the pixel's centre lands: x = 0.5 * c + 0.5 * c = c.
  b = footprintBox(FixedPoint{fx(c), fx(-c)}, FixedPoint{fx(c), fx(c)});  // 45 degrees
  EXPECT_NEAR((b.x1 - b.x0) / 67108864.0, c, 1e-6);
  EXPECT_NEAR((b.y1 - b.y0) / 67108864.0, c, 1e-6);
  EXPECT_NEAR((b.x0 + b.x1) / 2 / 67108864.0, c, 1e-6);  // centred on the pixel centre's image
}

// Magnified 50 times the footprint is below 2^-11 square source pixels and
// the smooth forms draw bilinearly; at 40 they interpolate areas.
TEST(AffineDraw, SmoothFormsTurnBilinearForTinyFootprints) {
  std::mt19937 rng(3);
  Raster8 src;
  Raster32 src32;
  ASSERT_TRUE(src.init(3, 3));
  ASSERT_TRUE(src32.init(3, 3));
  drawref::fillRandom(src, rng);
  drawref::fillRandom(src32, rng);
  const int32_t origin[2] = {0, 0};
  // One destination pixel covers 1 / 2500 = 0.00040 of a source pixel at 50 and 1 / 1600 = 0.00063
  // at 40, on either side of 2^-11 = 0.00049.
  for (double scale : {50.0, 40.0}) {
    const Matrix m = mat(scale, 0, 0, scale, 0, 0);
    Raster8 a, b;
    Raster32 c, d, e, f;
    ASSERT_TRUE(a.init(160, 160));
    ASSERT_TRUE(b.init(160, 160));
    ASSERT_TRUE(c.init(160, 160));
    ASSERT_TRUE(d.init(160, 160));
    ASSERT_TRUE(e.init(160, 160));
    ASSERT_TRUE(f.init(160, 160));
    src.drawAffineSmooth(m, origin, &a);
    src.drawAffineBilinear(m, origin, &b);
    src32.drawAffineSmooth(m, origin, &c);
    src32.drawAffineBilinear(m, origin, &d);
    const GrayTable gray;
    src.drawAffineIndexedSmooth(m, origin, gray.t, &e);
    src.drawAffineIndexedBilinear(m, origin, gray.t, &f);
    // The comparison works both ways: the images must be identical at 50 and must differ at 40, so
    // a threshold moved past either scale fails the test.
    EXPECT_EQ(snapshot(a) == snapshot(b), scale == 50.0);
    EXPECT_EQ(snapshot(c) == snapshot(d), scale == 50.0);
    EXPECT_EQ(snapshot(e) == snapshot(f), scale == 50.0);
  }
}

// A gentle image (a few levels per pixel), so that the shape of the
// footprint matters less than where it lies.
double gentle(int c, double x, double y) {
  // The amplitudes add up to 60, so values stay within 68 and 188 and fit a byte without clamping.
  // The slope along x is at most 40 / 9 + 20 / 13, about 6 levels per pixel. The channel number
  // shifts the phase, so exchanged channels do not look alike.
  return 128 + 40 * std::sin(x / 9.0 + c) * std::cos(y / 11.0 - c) + 20 * std::sin((x + y) / 13.0);
}

// Random rotations and scales against a 16 x 16 supersampled reference, on
// pixels whose footprint lies inside the source with a pixel to spare.
void rotateScaleAgainstSupersampling(Form form, int bits, double minScale, double maxScale, int seed) {
  // A fixed seed repeats the same matrices on each run. For an indexed form bits must be 8, as
  // drawForm casts the source to Raster8.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> angle(-M_PI, M_PI), scale(minScale, maxScale), shift(-3, 3);
  const int W = 28, H = 24;
  Raster8 s8;
  Raster32 s32;
  ASSERT_TRUE(s8.init(W, H));
  ASSERT_TRUE(s32.init(W, H));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      s8.rowAt(y)[x] = static_cast<uint8_t>(std::lround(gentle(0, x, y)));
      for (int c = 0; c < 3; ++c) s32.rowAt(y)[x * 4 + c] = static_cast<uint8_t>(std::lround(gentle(c + 1, x, y)));
      s32.rowAt(y)[x * 4 + 3] = 255;
    }
  const Raster& src = bits == 8 ? static_cast<const Raster&>(s8) : s32;
  int checked = 0;
  for (int iter = 0; iter < 12; ++iter) {
    // The vertical scale is 0.8 to just under 1.2 times the horizontal one, so footprints are not
    // only squares.
    const double a = angle(rng), sx = scale(rng), sy = sx * (0.8 + 0.4 * (rng() % 100) / 100.0);
    const double ca = std::cos(a), sa = std::sin(a);
    // Source pixel coordinates to device: scale, rotate, move into view.
    const double m[6] = {sx * ca, sx * sa, -sy * sa, sy * ca, 60 + shift(rng), 60 + shift(rng)};
    const Matrix fm = mat(m[0], m[1], m[2], m[3], m[4], m[5]);
    const double det = m[0] * m[3] - m[1] * m[2];
    // The inverse is computed here in double instead of through invertMatrix, so the reference
    // does not share that function's fixed-point rounding.
    const double inv[6] = {m[3] / det, -m[1] / det, -m[2] / det, m[0] / det,
                           (m[2] * m[5] - m[3] * m[4]) / det, (m[1] * m[4] - m[0] * m[5]) / det};
    const int32_t origin[2] = {-5, -3};  // the destination's pixel (0, 0) at device (-5, -3)
    Raster8 d8;
    Raster32 d32;
    ASSERT_TRUE(d8.init(130, 130));
    ASSERT_TRUE(d32.init(130, 130));
    // An indexed draw of the 8-bit source lands in the 32-bit raster; its byte 0 is then the gray
    // that the single-channel comparison reads.
    Raster& dest = bits == 8 && !indexed(form) ? static_cast<Raster&>(d8) : d32;
    ASSERT_EQ(drawForm(src, form, fm, origin, &dest), 1);
    const int db = dest.bitsPerPixel / 8;
    for (int j = 0; j < dest.height; ++j)
      for (int i = 0; i < dest.width; ++i) {
        const double di = i + origin[0], dj = j + origin[1];
        bool inside = true;
        // Maps the corners of the 3 x 3 block of device pixels around this one back to the source.
        // The mapping is affine and the allowed area a rectangle, so when all four corners are
        // inside, the whole block is, and no outside zeros enter the result.
        for (double cx : {di - 1, di + 2})
          for (double cy : {dj - 1, dj + 2}) {
            const double u = inv[0] * cx + inv[2] * cy + inv[4], v = inv[1] * cx + inv[3] * cy + inv[5];
            inside = inside && u >= 1 && v >= 1 && u < W - 1 && v < H - 1;
          }
        if (!inside) continue;
        ++checked;
        const int channels = bits == 8 ? 1 : 4;
        for (int c = 0; c < channels; ++c) {
          // Every source pixel has alpha 255, so an average that stays inside the source must give
          // 255 as well.
          const double want = c == 3 ? 255 : drawref::supersample(src, c, inv, di, dj);
          const int got = dest.rowAt(j)[i * db + c];
          ASSERT_LE(std::fabs(got - want), 3.0) << "form " << form << " pixel " << i << "," << j << " channel " << c
                                                << " angle " << a << " scale " << sx << "," << sy;
        }
      }
  }
  // Guards against passing with nothing compared, should the inside test reject nearly all pixels.
  EXPECT_GT(checked, 1000);
}

TEST(AffineDraw, RotateAndScaleMatchSupersampling) {
  rotateScaleAgainstSupersampling(kArea, 8, 0.4, 3.0, 11);
  rotateScaleAgainstSupersampling(kArea, 32, 0.4, 3.0, 12);
  // The smooth form is compared from scale 1.0 up, since it reads two source columns however wide
  // the footprint and so does not average a real reduction as the area form does.
  rotateScaleAgainstSupersampling(kSmooth, 8, 1.0, 3.0, 13);
  rotateScaleAgainstSupersampling(kSmooth, 32, 1.0, 3.0, 14);
  rotateScaleAgainstSupersampling(kIndexed, 8, 0.4, 3.0, 15);
}

// The bilinear forms sample at each destination pixel's corner position:
// against a double interpolation there, outside samples counting as 0.
TEST(AffineDraw, BilinearFormsMatchDoubleInterpolation) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> angle(-M_PI, M_PI), scale(2, 60);
  Raster8 s8;
  Raster16 s16;
  Raster32 s32;
  ASSERT_TRUE(s8.init(5, 4));
  ASSERT_TRUE(s16.initZeroed(5, 4));
  ASSERT_TRUE(s32.init(5, 4));
  drawref::fillRandom(s8, rng);
  drawref::fillRandom(s16, rng);
  drawref::fillRandom(s32, rng);
  for (int iter = 0; iter < 6; ++iter) {
    const double a = angle(rng), s = scale(rng), ca = std::cos(a), sa = std::sin(a);
    const Matrix m = mat(s * ca, s * sa, -s * sa, s * ca, 100, 100);
    // Here the inverse comes from invertMatrix, so the expected positions carry the same
    // fixed-point rounding; at this steepness a small shift of position would show in the random
    // pixels.
    Matrix inv = m;
    invertMatrix(inv);
    const int32_t origin[2] = {0, 0};
    for (const Raster* src : {static_cast<const Raster*>(&s8), static_cast<const Raster*>(&s16),
                              static_cast<const Raster*>(&s32)}) {
      Raster8 d8;
      Raster16 d16;
      Raster32 d32;
      ASSERT_TRUE(d8.init(200, 200));
      ASSERT_TRUE(d16.initZeroed(200, 200));
      ASSERT_TRUE(d32.init(200, 200));
      Raster* dest = src->bitsPerPixel == 8 ? static_cast<Raster*>(&d8)
                     : src->bitsPerPixel == 16 ? static_cast<Raster*>(&d16)
                                               : static_cast<Raster*>(&d32);
      ASSERT_EQ(drawForm(*src, kBilinear, m, origin, dest), 1);
      const int b = src->bitsPerPixel / 8;
      for (int j = 0; j < 200; j += 3)
        for (int i = 0; i < 200; i += 3) {
          // No half is added, unlike the area forms' check: the sample belongs to the pixel's
          // corner.
          Fixed26 x = fx(i), y = fx(j);
          transformPoint(inv, x, y);
          const double u = x / 67108864.0, v = y / 67108864.0;
          // Floor, not a cast alone: u = -0.3 must give x0 = -1 and fu = 0.7. Truncation would
          // give x0 = 0 and a negative weight.
          const long x0 = static_cast<long>(std::floor(u)), y0 = static_cast<long>(std::floor(v));
          const double fu = u - x0, fv = v - y0;
          // True when all four neighbours exist, hence the limit of width - 1 for the left one.
          const bool in = x0 >= 0 && y0 >= 0 && x0 < src->width - 1 && y0 < src->height - 1;
          for (int c = 0; c < b; ++c) {
            auto s = [&](long xx, long yy) { return drawref::sampleAt(*src, c, xx, yy); };
            double want = (s(x0, y0) * (1 - fu) + s(x0 + 1, y0) * fu) * (1 - fv) +
                          (s(x0, y0 + 1) * (1 - fu) + s(x0 + 1, y0 + 1) * fu) * fv;
            // Only alpha fades towards the outside. At u = -0.25 the inside column has weight
            // 0.75: alpha drops to three quarters, while dividing by the summed weight restores
            // that column's full colour. The 8 and 16-bit rasters fade in all their channels.
            if (!in && b == 4 && c < 3) {
              // The 32-bit band keeps the colour of the pixels inside,
              // interpolated along the edge.
              double sum = 0, weight = 0;
              for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                  const long xx = x0 + dx, yy = y0 + dy;
                  if (xx < 0 || yy < 0 || xx >= src->width || yy >= src->height) continue;
                  const double w = (dx ? fu : 1 - fu) * (dy ? fv : 1 - fv);
                  sum += w * s(xx, yy);
                  weight += w;
                }
              // This also skips pixels wholly outside, where the weight is 0 and the division
              // below would fail. Their alpha is still compared, with 0.
              if (weight < 0.02) continue;  // the 1/256 position rounding dominates
              want = sum / weight;
            }
            const int got = dest->rowAt(j)[i * b + c];
            ASSERT_LE(std::fabs(got - want), 2.0) << "depth " << b * 8 << " at " << i << "," << j << " c " << c
                                                  << " u,v " << u << "," << v;
          }
        }
    }
  }
}

// Reductions far beyond 45 x 45 source pixels per destination pixel, a
// singular matrix, huge magnification and far-away origins.
TEST(AffineDraw, DegenerateMatricesAndLargeFootprints) {
  Raster8 white8;
  Raster32 white32;
  ASSERT_TRUE(white8.init(1000, 1000));
  ASSERT_TRUE(white32.init(1000, 1000));
  std::memset(white8.pixels, 255, size_t(white8.stride) * 1000);
  std::memset(white32.pixels, 255, size_t(white32.stride) * 1000);
  const int32_t origin[2] = {0, 0};
  // Both matrices gather about 100 x 100 source pixels into one, a sum near 255 * 10000. The
  // second turns the source by 45 degrees into a diamond centred on (7.5, 7.5) that reaches 7
  // pixels each way, and pixel (4, 4) still lies within it.
  for (const Matrix& m : {mat(0.01, 0, 0, 0.01, 0, 0), mat(0.007, 0.007, -0.007, 0.007, 7.5, 0.5)}) {
    Raster8 d8;
    Raster32 d32;
    ASSERT_TRUE(d8.init(15, 15));
    ASSERT_TRUE(d32.init(15, 15));
    for (Form form : {kArea, kSmooth}) {
      ASSERT_EQ(drawForm(white8, form, m, origin, &d8), 1);
      ASSERT_EQ(drawForm(white32, form, m, origin, &d32), 1);
      // The smooth form is only required to run here; its values at such reductions are not
      // compared.
      if (form == kArea) {
        EXPECT_GE(d8.rowAt(4)[4], 253);   // interior: white, no wrapped sums
        // Byte 19 is the alpha of pixel 4 (4 * 4 + 3), and byte 16 below is its first colour.
        EXPECT_GE(d32.rowAt(4)[19], 253);
        EXPECT_GE(d32.rowAt(4)[16], 253);
      }
    }
  }
  Raster8 d;
  ASSERT_TRUE(d.init(20, 20));
  std::memset(d.pixels, 42, size_t(d.stride) * 20);
  Raster8 small;
  ASSERT_TRUE(small.init(3, 3));
  std::memset(small.pixels, 200, size_t(small.stride) * 3);
  // A singular matrix draws nothing.
  for (const Matrix& m : {mat(0, 0, 0, 0, 1, 1), mat(1, 2, 2, 4, 0, 0), mat(0, 0, 0, 1, 0, 0)})
    for (Form form : {kArea, kSmooth, kBilinear}) {
      // Drawing nothing still counts as success: the result is 1 and the 42s stay. The second
      // matrix is singular without any zero in its linear part, since 1 * 4 - 2 * 2 = 0.
      ASSERT_EQ(drawForm(small, form, m, origin, &d), 1);
      for (int k = 0; k < 20; ++k) ASSERT_EQ(d.rowAt(k)[k], 42);
    }
  // Extreme scales and origins run without overflow; the inside of a huge
  // magnification is the source value.
  const int32_t far[2] = {INT32_MAX, INT32_MIN};
  for (Form form : {kArea, kSmooth, kBilinear}) {
    ASSERT_EQ(drawForm(small, form, mat(1e6, 0, 0, 1e6, -10, -10), origin, &d), 1);
    // Device pixel 15 lies 25 pixels from the image's corner, which is 0.000025 of a source pixel,
    // well inside the uniform source.
    EXPECT_EQ(d.rowAt(15)[15], 200);
    ASSERT_EQ(drawForm(small, form, mat(1e-7, 0, 0, 1e-7, 0, 0), origin, &d), 1);
    ASSERT_EQ(drawForm(small, form, Matrix{INT64_MAX, 0, 0, INT64_MAX, INT64_MIN, INT64_MIN}, origin, &d), 1);
    // With this origin, adding a column or subtracting from a row in 32 bits would overflow.
    ASSERT_EQ(drawForm(small, form, MATRIX_IDENTITY, far, &d), 1);
    ASSERT_EQ(drawForm(small, form, mat(1, 0.5, -0.5, 1, 3e4, -3e4), far, &d), 1);
  }
  // Sources without pixels, or wider than 32767 pixels.
  Raster8 empty, wide;
  ASSERT_TRUE(wide.init(40000, 2));
  std::memset(wide.pixels, 90, size_t(wide.stride) * 2);
  for (Form form : {kArea, kSmooth, kBilinear}) {
    // Refilled because the draws above wrote to d; the 42 must come from here for the empty
    // source's check to mean anything.
    std::memset(d.pixels, 42, size_t(d.stride) * 20);
    ASSERT_EQ(drawForm(empty, form, MATRIX_IDENTITY, origin, &d), 1);
    EXPECT_EQ(d.rowAt(3)[3], 42);
    // 40000 columns at 0.0005 fill the 20 destination columns, 2000 to each, and two rows at 10
    // fill its height. Pixel 5 therefore starts at source column 10000 and lies fully inside.
    ASSERT_EQ(drawForm(wide, form, mat(0.0005, 0, 0, 10, 0, 0), origin, &d), 1);
    // (The smooth form reads two source columns however wide the footprint.)
    if (form != kSmooth) EXPECT_NEAR(d.rowAt(5)[5], 90, 1);
  }
  // Unusable destinations: none, another depth, no pixels.
  Raster32 d32;
  Raster8 none;
  ASSERT_TRUE(d32.init(4, 4));
  // A destination that cannot be used returns 0, whereas a source without pixels or a singular
  // matrix returned 1 above.
  EXPECT_EQ(small.drawAffine(MATRIX_IDENTITY, origin, nullptr), 0);
  EXPECT_EQ(small.drawAffineSmooth(MATRIX_IDENTITY, origin, &d32), 0);
  EXPECT_EQ(small.drawAffineBilinear(MATRIX_IDENTITY, origin, &none), 0);
  // The temporary table lives until the end of the full expression, so the pointer stays valid
  // during the call.
  EXPECT_EQ(small.drawAffineIndexed(MATRIX_IDENTITY, origin, GrayTable().t, &d), 0);
  EXPECT_EQ(white32.drawAffine(MATRIX_IDENTITY, origin, &d), 0);
}

TEST(AffineDraw, OutsidePixelsBecomeZeroExceptForOnePixelWideBilinear) {
  Raster8 src, dest;
  ASSERT_TRUE(src.init(2, 2));
  std::memset(src.pixels, 100, size_t(src.stride) * 2);
  ASSERT_TRUE(dest.init(8, 8));
  const int32_t origin[2] = {0, 0};
  for (Form form : {kArea, kSmooth, kBilinear}) {
    // Refilled for each form, so that a zero left by the previous form cannot pass for one written
    // by this draw.
    std::memset(dest.pixels, 7, size_t(dest.stride) * 8);
    ASSERT_EQ(drawForm(src, form, mat(1, 0, 0, 1, 3, 3), origin, &dest), 1);
    EXPECT_EQ(dest.rowAt(0)[0], 0);
    EXPECT_EQ(dest.rowAt(7)[7], 0);
    EXPECT_EQ(dest.rowAt(3)[3], 100);
  }
  Raster8 column;
  ASSERT_TRUE(column.init(1, 3));
  column.pixels[0] = 10, column.rowAt(1)[0] = 20, column.rowAt(2)[0] = 30;
  std::memset(dest.pixels, 7, size_t(dest.stride) * 8);
  ASSERT_EQ(column.drawAffineBilinear(mat(2, 0, 0, 2, 0, 0), origin, &dest), 1);
  // Doubled, the column covers 2 x 6 destination pixels. Pixel (1, 5) samples the source at (0.5,
  // 2.5) and must show the full 30; blending with zeros outside would leave 30 / 4 = 7.5.
  EXPECT_EQ(dest.rowAt(0)[0], 10);
  EXPECT_EQ(dest.rowAt(5)[1], 30);
  // Column 2 maps to x = 1, just past the only column, and row 7 to y = 3.5, below the last row.
  // The wider source above had such pixels set to 0.
  EXPECT_EQ(dest.rowAt(0)[2], 7);  // outside: left as it was
  EXPECT_EQ(dest.rowAt(7)[0], 7);
}

}  // namespace
