// Images drawn from rows fed one at a time give the very pixels of the same
// draw from the whole raster, on every path of the scaled draw (point
// sampled, area averaged, bilinear; mirrored either way; clipped), and read
// each row once, last first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "raster/fed_draw.h"
#include "raster/raster32.h"

using namespace vex;

namespace {

Fixed26 fx(double v) { return static_cast<Fixed26>(std::llround(v * 67108864.0)); }

class CopyFeed final : public RowFeed {
 public:
  explicit CopyFeed(const Raster32& src) : src_(src), next_(src.height - 1) {}
  void nextRow(uint8_t* dst) override {
    ASSERT_GE(next_, 0) << "fed past the first row";
    std::memcpy(dst, src_.rowAt(next_), static_cast<size_t>(src_.width) * 4);
    --next_;
  }
  int32_t fed() const { return src_.height - 1 - next_; }

 private:
  const Raster32& src_;
  int32_t next_;
};

void fillRandom(Raster32& r, std::mt19937& rng, bool opaque) {
  for (int32_t y = 0; y < r.height; ++y)
    for (int32_t x = 0; x < r.width * 4; ++x) {
      uint8_t v = static_cast<uint8_t>(rng());
      if (x % 4 == 3 && opaque) v = 255;
      r.rowAt(y)[x] = v;
    }
}

std::vector<uint8_t> bytesOf(const Raster32& r) {
  std::vector<uint8_t> v;
  for (int32_t y = 0; y < r.height; ++y) v.insert(v.end(), r.rowAt(y), r.rowAt(y) + r.width * 4);
  return v;
}

TEST(FedDraw, SamePixelsAsTheWholeRaster) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> off(-12, 20);
  // Scale ranges: strongly and mildly reduced, about one, magnified.
  const double scales[][2] = {{0.05, 0.3}, {0.3, 0.99}, {0.9, 1.2}, {1.55, 5.0}};
  int cases = 0;
  for (const auto& range : scales) {
    std::uniform_real_distribution<double> scale(range[0], range[1]);
    for (int i = 0; i < 60; ++i, ++cases) {
      const int w = 1 + static_cast<int>(rng() % 90), h = 1 + static_cast<int>(rng() % 90);
      const int dw = 1 + static_cast<int>(rng() % 70), dh = 1 + static_cast<int>(rng() % 70);
      Raster32 src, whole, fed;
      ASSERT_TRUE(src.init(w, h) && whole.init(dw, dh) && fed.init(dw, dh));
      fillRandom(src, rng, (i & 1) != 0);
      fillRandom(whole, rng, (i & 2) != 0);
      std::memcpy(fed.pixels, whole.pixels, static_cast<size_t>(whole.stride) * dh);
      double x0 = off(rng), y0 = off(rng);
      double x1 = x0 + scale(rng) * w, y1 = y0 + scale(rng) * h;
      if (rng() & 1) std::swap(x0, x1);
      if (rng() & 1) std::swap(y0, y1);
      const FixedRect rect{fx(x0), fx(y0), fx(x1), fx(y1)};
      const bool smooth = (i % 3) != 0;
      SCOPED_TRACE(testing::Message() << "case " << cases << " " << w << "x" << h << " onto " << x0 << "," << y0
                                      << " " << x1 << "," << y1 << (smooth ? " smooth" : " point"));
      ASSERT_EQ(1, smooth ? src.drawScaledSmooth(rect, &whole) : src.drawScaled(rect, &whole));
      CopyFeed feed(src);
      ASSERT_EQ(1, drawScaledFed(w, h, feed, rect, smooth, &fed));
      EXPECT_LE(feed.fed(), h);
      ASSERT_EQ(bytesOf(whole), bytesOf(fed));
    }
  }
}

TEST(FedDraw, TallImageOntoFewRowsAndDegenerateInput) {
  // 3000 rows onto 7: the ring holds about 430 rows, never the image.
  std::mt19937 rng(5);
  Raster32 src, whole, fed;
  ASSERT_TRUE(src.init(40, 3000) && whole.init(20, 10) && fed.init(20, 10));
  fillRandom(src, rng, true);
  std::memset(whole.pixels, 0, static_cast<size_t>(whole.stride) * 10);
  std::memset(fed.pixels, 0, static_cast<size_t>(fed.stride) * 10);
  const FixedRect rect{fx(0.5), fx(8.25), fx(19.5), fx(1.25)};
  ASSERT_EQ(1, src.drawScaledSmooth(rect, &whole));
  CopyFeed feed(src);
  ASSERT_EQ(1, drawScaledFed(40, 3000, feed, rect, true, &fed));
  EXPECT_EQ(bytesOf(whole), bytesOf(fed));
  // Nothing to draw: no size, a destination of another depth.
  CopyFeed none(src);
  EXPECT_EQ(1, drawScaledFed(0, 3000, none, rect, true, &fed));
  EXPECT_EQ(0, none.fed());
  Raster32 empty;
  EXPECT_EQ(0, drawScaledFed(40, 3000, none, rect, false, &empty));
  EXPECT_EQ(0, none.fed());
}

}  // namespace
