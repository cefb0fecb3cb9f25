// What Page.addAnnotHWriting makes of a canvas: the ink path mapped into
// page coordinates with the pen width there, and the image with its page
// rectangle, clipped to the canvas and matching what onDraw shows.
#include "jni/hwriting_annot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/fixed26.h"
#include "jni/bmp_lock.h"
#include "jni/hwriting_draw.h"
#include "viewer/hwriting_canvas.h"

namespace vex {
namespace {

constexpr int32_t CW = 80, CH = 60;

// Page to bitmap: scale 2 with y flipped over a page 100 units high.
const Matrix kView{fixedFromInt(2), 0, 0, fixedFromInt(-2), 0, fixedFromInt(200)};

TEST(HWritingAnnot, AConstantPenGivesItsCentreLinesInPageCoordinates) {
  std::unique_ptr<HWritingCanvas> c(HWritingCanvas::create(CW, CH, 4.0f, 4.0f, 255, 0, 0));
  ASSERT_TRUE(handwritingIsInk(*c));
  PathData path;
  pathInit(path);
  Fixed26 width = 0;
  EXPECT_FALSE(handwritingInkPath(*c, kView, 0, 0, path, width));
  c->onDown(10, 20);
  c->onMove(30, 20);
  c->onUp(30, 40);
  ASSERT_TRUE(handwritingInkPath(*c, kView, fixedFromInt(6), fixedFromInt(-4), path, width));
  // Bitmap (x + 6, y - 4) to page ((x + 6) / 2, (200 - (y - 4)) / 2).
  const int32_t want[][3] = {{0, 8, 92}, {1, 18, 92}, {1, 18, 82}};
  ASSERT_EQ(path.count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(path.nodes[i].type, want[i][0]);
    EXPECT_EQ(path.nodes[i].x, fixedFromInt(want[i][1])) << i;
    EXPECT_EQ(path.nodes[i].y, fixedFromInt(want[i][2])) << i;
  }
  EXPECT_EQ(width, fixedFromInt(2));  // 4 pixels at half scale
  pathReset(path);
  EXPECT_EQ(matrixScale(Matrix{0, fixedFromInt(-3), fixedFromInt(3), 0, 0, 0}), fixedFromInt(3));
}

TEST(HWritingAnnot, AVaryingPenGivesAnImageOfTheInkThatOnDrawShows) {
  std::unique_ptr<HWritingCanvas> c(HWritingCanvas::create(CW, CH, 2.0f, 12.0f, 200, 100, 50));
  ASSERT_FALSE(handwritingIsInk(*c));
  FixedRect rect;
  EXPECT_EQ(handwritingImage(*c, kView, 0, 0, rect), nullptr);
  c->onDown(10, 10);
  c->onMove(20, 30);
  c->onMove(60, 35);
  c->onUp(61, 36);
  int32_t box[4];
  handwritingBounds(*c, box);
  std::unique_ptr<Raster32> image = handwritingImage(*c, kView, 0, 0, rect);
  ASSERT_NE(image, nullptr);
  const int32_t x0 = box[0] >> 7, y0 = box[1] >> 7;
  EXPECT_EQ(image->width, ((box[2] + 127) >> 7) - x0);
  EXPECT_EQ(image->height, ((box[3] + 127) >> 7) - y0);
  EXPECT_EQ(rect.x0, fixedFromInt(x0) / 2);
  EXPECT_EQ(rect.y1, fixedFromInt(200 - y0) / 2);

  // onDraw over white against the image over white (image bytes B, G, R, A).
  std::vector<uint8_t> shown(static_cast<size_t>(CW) * CH * 4, 255);
  BmpLock lock{CW, CH, CW * 4, PIXEL_RGBA_8888, shown.data(), nullptr};
  drawHandwriting(*c, lock);
  double total = 0;
  for (int32_t y = 0; y < image->height; ++y)
    for (int32_t x = 0; x < image->width; ++x) {
      const uint8_t* s = image->rowAt(y) + 4 * x;
      const uint8_t* d = shown.data() + 4 * ((y + y0) * CW + x + x0);
      for (int k = 0; k < 3; ++k) {
        const int over = (s[2 - k] * s[3] + 255 * (255 - s[3]) + 127) / 255;
        total += std::abs(over - d[k]);
      }
    }
  EXPECT_LT(total / (image->width * image->height * 3), 1.0);
}

TEST(HWritingAnnot, TheImageIsClippedToTheCanvas) {
  std::unique_ptr<HWritingCanvas> c(HWritingCanvas::create(CW, CH, 2.0f, 12.0f, 1, 2, 3));
  FixedRect rect;
  // Strokes entirely outside: nothing of the ink is on the canvas.
  c->onDown(-1e6f, -1e6f);
  c->onMove(-2e6f, 5e8f);
  c->onUp(-2e6f, 5e8f);
  EXPECT_EQ(handwritingImage(*c, kView, 0, 0, rect), nullptr);
  // A stroke from inside to far outside: the image stops at the canvas.
  c->onDown(40, 30);
  c->onMove(1e7f, 30);
  c->onUp(1e7f, 30);
  std::unique_ptr<Raster32> image = handwritingImage(*c, kView, 0, 0, rect);
  ASSERT_NE(image, nullptr);
  EXPECT_LE(image->width, CW);
  EXPECT_LE(image->height, CH);
}

}  // namespace
}  // namespace vex
