// HWriting.onDraw: the canvas's ink composited onto RGBA_8888, RGB_565 and
// RGBA_4444 bitmaps larger and smaller than the canvas, with c1 as red.
#include "jni/hwriting_draw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "jni/bmp_lock.h"
#include "viewer/hwriting_canvas.h"

namespace vex {
namespace {

TEST(HWritingDraw, InkLiesOverThePixelsOfEveryFormatClippedToTheOverlap) {
  // Ink of red 200, green 100, blue 50; a thick stroke across the canvas.
  std::unique_ptr<HWritingCanvas> canvas(HWritingCanvas::create(40, 30, 8.0f, 8.0f, 200, 100, 50));
  ASSERT_NE(canvas, nullptr);
  canvas->onDown(2, 15);
  canvas->onMove(38, 15);
  canvas->onUp(38, 15);
  ASSERT_EQ(canvas->mask().rowAt(15)[20], 255);
  ASSERT_EQ(canvas->mask().rowAt(2)[20], 0);
  const uint8_t ink[4] = {200, 100, 50, 255};
  const uint8_t white[4] = {255, 255, 255, 255};
  for (int32_t format : {PIXEL_RGBA_8888, PIXEL_RGB_565, PIXEL_RGBA_4444}) {
    for (auto [w, h] : {std::pair{60, 50}, std::pair{25, 17}}) {
      SCOPED_TRACE(testing::Message() << "format " << format << " size " << w << "x" << h);
      const int32_t bpp = format == PIXEL_RGBA_8888 ? 4 : 2;
      const int32_t stride = w * bpp + (format == PIXEL_RGBA_8888 ? 8 : 0);
      std::vector<uint8_t> pixels(static_cast<size_t>(stride) * h, 0xFF);
      BmpLock lock{w, h, stride, format, pixels.data(), nullptr};
      drawHandwriting(*canvas, lock);
      const PixelSurface s = lock.surface();
      auto expectPixel = [&](int32_t x, int32_t y, const uint8_t want[4]) {
        uint8_t got[4], packed[4];
        loadPixel(s, s.row(y), x, got);
        storePixel(s, packed, 0, want);
        uint8_t expect[4];
        loadPixel(s, packed, 0, expect);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(got[c], expect[c]) << x << "," << y << " byte " << c;
      };
      expectPixel(10, 15, ink);  // inside the stroke and the bitmap
      expectPixel(10, 5, white);  // outside the stroke
      if (w > 40) {
        expectPixel(45, 15, white);  // beyond the canvas
        expectPixel(20, 40, white);
      } else {
        expectPixel(w - 1, 15, ink);  // the stroke runs on to the bitmap's edge
      }
      if (format == PIXEL_RGBA_8888) {
        // The padding after each row is never written.
        for (int32_t y = 0; y < h; ++y)
          for (int32_t i = w * 4; i < stride; ++i) ASSERT_EQ(pixels[static_cast<size_t>(y) * stride + i], 0xFF);
      }
    }
  }
}

}  // namespace
}  // namespace vex
