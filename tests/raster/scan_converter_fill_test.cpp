// Scan converter outputs: coloured, gray and raster span fills and the mask
// variants, on small shapes whose coverage is known.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"
#include "raster/scan_converter.h"

using namespace vex;

namespace {

// Axis-aligned rectangle in 1/128 pixel, clockwise (downward right edge).
void rect128(ScanConverter& sc, int x0, int y0, int x1, int y1) {
  sc.lineTo(x0, y0);  // no current point yet: starts the subpath
  sc.lineTo(x1, y0);
  sc.lineTo(x1, y1);
  sc.lineTo(x0, y1);
  sc.lineTo(x0, y0);
  sc.hasPoint = false;
}

struct Image32 {
  int w, h;
  std::vector<uint32_t> px;
  Raster32View view;
  Image32(int width, int height, uint32_t fill)
      : w(width),
        h(height),
        px(static_cast<size_t>(width) * height, fill),
        view(reinterpret_cast<uint8_t*>(px.data()), width, height, width * 4) {}
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

BlendState normalBlend() {
  BlendState b;
  setBlendMode(b, kBlendNormal);
  return b;
}

}  // namespace

TEST(ScanConverterFill, ColourSpanThresholds) {
  // A span of coverage 1/128 with colour alpha 255 (product 255) draws
  // nothing; 2/128 (510) draws with alpha 3.
  for (int cover : {1, 2}) {
    ScanConverter sc;
    sc.reset(0, 0, 1);
    rect128(sc, 0, 0, 8 * 128, cover);
    Image32 img(8, 1, 0);
    BlendState b = normalBlend();
    SpanFillTarget t{&img.view, &b, 0, 0, 0xFF112233};
    sc.fillColorNonZero(t);
    EXPECT_EQ(cover == 1 ? 0u : 0x03112233u, img.at(3, 0)) << cover;
  }
}

TEST(ScanConverterFill, EdgePixelOverEmptyTargetGetsTheColour) {
  // Half-covered edge pixel: alpha ((0x4000 >> 7) * 255) >> 8 = 127, stored
  // as is into a transparent pixel, blended into an opaque one.
  ScanConverter sc;
  sc.reset(0, 0, 3);  // one spare row: the last sub-scanline stays uncovered
  rect128(sc, 64, 0, 4 * 128, 256);
  Image32 img(4, 3, 0);
  img.px[1 * 4 + 0] = 0xFF0000FF;
  BlendState b = normalBlend();
  SpanFillTarget t{&img.view, &b, 0, 0, 0xFFFF0000};
  sc.fillColorNonZero(t);
  EXPECT_EQ(0x7FFF0000u, img.at(0, 0));
  uint8_t expect[4] = {0xFF, 0, 0, 0xFF}, src[4] = {0, 0, 0xFF, 0x7F};
  b.pixel(expect, src, expect);
  uint32_t e;
  std::memcpy(&e, expect, 4);
  EXPECT_EQ(e, img.at(0, 1));
  EXPECT_EQ(0xFFFF0000u, img.at(2, 1));
}

TEST(ScanConverterFill, OriginsAndClipping) {
  // Converter origin at pixel (-3, -2): converter rows above row 0 are
  // skipped, columns left of the target add their cover only.
  ScanConverter sc;
  sc.reset(-3 * 128, -2 * 128, 6);
  rect128(sc, -3 * 128, -2 * 128, 2 * 128, 3 * 128);
  Image32 img(6, 6, 0);
  BlendState b = normalBlend();
  SpanFillTarget t{&img.view, &b, -3, -2, 0xFF00FF00};
  sc.fillColorNonZero(t);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ((x < 2 && y < 3) ? 0xFF00FF00u : 0u, img.at(x, y)) << x << "," << y;
  // Origin at or beyond the width: nothing.
  Image32 img2(6, 6, 0);
  SpanFillTarget t2{&img2.view, &b, 6, 0, 0xFF00FF00};
  sc.fillColorNonZero(t2);
  for (uint32_t p : img2.px) EXPECT_EQ(0u, p);
}

TEST(ScanConverterFill, DirectVariantsStoreSpans) {
  ScanConverter sc;
  sc.reset(0, 0, 1);
  rect128(sc, 0, 0, 4 * 128, 64);  // half coverage
  Image32 img(4, 1, 0xFF0000FF);
  BlendState b = normalBlend();
  SpanFillTarget t{&img.view, &b, 0, 0, 0xFFFFFFFF};
  sc.fillColorNonZeroDirect(t);
  EXPECT_EQ(0x7FFFFFFFu, img.at(1, 0));  // stored, not blended
}

TEST(ScanConverterFill, EvenOddColourFill) {
  ScanConverter sc;
  sc.reset(0, 0, 8);
  rect128(sc, 0, 0, 6 * 128, 6 * 128);
  rect128(sc, 2 * 128, 2 * 128, 8 * 128, 8 * 128);
  Image32 img(8, 8, 0);
  BlendState b = normalBlend();
  SpanFillTarget t{&img.view, &b, 0, 0, 0xFF808080};
  sc.fillColorEvenOdd(t);
  EXPECT_EQ(0xFF808080u, img.at(1, 1));
  EXPECT_EQ(0u, img.at(3, 3));
  EXPECT_EQ(0xFF808080u, img.at(7, 6));
}

TEST(ScanConverterFill, GrayFills) {
  Raster16 g;
  ASSERT_TRUE(g.initZeroed(4, 2));
  ScanConverter sc;
  sc.reset(0, 0, 2);
  rect128(sc, 0, 0, 4 * 128, 127);         // row 0 at 127/128
  rect128(sc, 0, 128, 4 * 128, 128 + 64);  // row 1 at 64/128
  const int32_t origin[2] = {0, 0};
  sc.fillGrayNonZero(g, origin, 200, 255);
  // 127/128 with alpha 255: p = 32385, stored as opaque gray.
  EXPECT_EQ(200, g.pixels[2]);
  EXPECT_EQ(255, g.pixels[3]);
  // Half coverage over transparent: alpha 127, value 200.
  const uint8_t* r1 = g.rowAt(1);
  EXPECT_EQ(127, r1[3]);
  EXPECT_EQ(200, r1[2]);
}

TEST(ScanConverterFill, FromRaster) {
  ScanConverter sc;
  sc.reset(0, 0, 2);
  rect128(sc, 0, 0, 2 * 128, 2 * 128);
  Image32 dst(3, 2, 0xFF000000), src(3, 2, 0xFF204080);
  const int32_t origin[2] = {0, 0};
  sc.fillFromRaster(dst.view, origin, src.view);
  EXPECT_EQ(0xFF204080u, dst.at(1, 1));
  EXPECT_EQ(0xFF000000u, dst.at(2, 1));
  // Rasters of different sizes: nothing happens.
  Image32 other(2, 2, 0xFFFFFFFF);
  sc.fillFromRaster(dst.view, origin, other.view);
  EXPECT_EQ(0xFF204080u, dst.at(1, 1));
}

TEST(ScanConverterFill, MaskVariants) {
  ScanConverter sc;
  sc.reset(0, 0, 3);
  rect128(sc, 64, 0, 4 * 128, 2 * 128);
  // Rows beyond the converter are cleared; padding is rewritten.
  std::vector<uint8_t> buf(8 * 4, 0xAB);
  Raster8View mask(buf.data(), 5, 4, 8);
  sc.renderMaskNonZero(mask);
  EXPECT_EQ(127, buf[0]);
  EXPECT_EQ(255, buf[1]);
  EXPECT_EQ(0, buf[4]);
  EXPECT_EQ(0, buf[7]);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(0, buf[i]) << i;
  // Constant alpha.
  sc.renderMaskAlpha(mask, 100);
  EXPECT_EQ((100 * 0x4000) >> 15, buf[0]);
  EXPECT_EQ(100, buf[2]);
  // unionIntoMask never lowers a byte and leaves other rows alone.
  std::vector<uint8_t> u(8 * 4, 200);
  Raster8View um(u.data(), 5, 4, 8);
  sc.unionIntoMask(um);
  EXPECT_EQ(200, u[0]);
  EXPECT_EQ(255, u[1]);
  EXPECT_EQ(200, u[4]);
  EXPECT_EQ(200, u[31]);
  // A mask shorter than the converter: converter rows beyond are ignored.
  std::vector<uint8_t> s(4, 0xAB);
  Raster8View small(s.data(), 4, 1, 4);
  sc.renderMaskEvenOdd(small);
  EXPECT_EQ(127, s[0]);
  EXPECT_EQ(255, s[3]);
}
