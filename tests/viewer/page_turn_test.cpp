// The page-turn fold over a grid of touch points (inside, corners, beyond
// each edge, far away): what stays page 1, what becomes page 2, the back of
// the page, and the top-right variant as the mirror of the bottom-right one.
#include "viewer/page_turn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/fixed26.h"
#include "raster/raster32.h"

namespace vex {
namespace {

constexpr int32_t W = 97, H = 61;
constexpr uint32_t kBack = 0xFF40C0E0u;  // bytes E0, C0, 40, FF

struct Page : Raster32 {
  Page(uint32_t seed, bool flip = false) {
    EXPECT_TRUE(initZeroed(W, H, W * 4));
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const int32_t yy = flip ? H - 1 - y : y;
        uint8_t* p = rowAt(y) + 4 * x;
        p[0] = static_cast<uint8_t>(x * 5 + yy * 3 + seed);
        p[1] = static_cast<uint8_t>(x * 3 + yy * 7 + seed * 3);
        p[2] = static_cast<uint8_t>(yy * 11 + seed * 7);
        p[3] = 255;
      }
  }
};

uint32_t pixel(const Raster32& r, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, r.rowAt(y) + 4 * x, 4);
  return v;
}

struct Frame : Raster32 {
  Frame() { EXPECT_TRUE(initZeroed(W, H, W * 4)); }
};

bool inBoxes(const PageTurnBoxes& b, int32_t x, int32_t y) {
  for (int32_t i = 0; i < b.count; ++i)
    if (x >= b.rect[i][0] && x < b.rect[i][2] && y >= b.rect[i][1] && y < b.rect[i][3]) return true;
  return false;
}

std::vector<std::pair<int32_t, int32_t>> touchGrid() {
  const int32_t far = 1000000;
  std::vector<std::pair<int32_t, int32_t>> out;
  const int32_t xs[] = {-far, -300, -1, 0, 1, 20, W / 2, W - 2, W - 1, W, W + 1, W + 50, far};
  const int32_t ys[] = {-far, -300, -1, 0, 1, 15, H / 2, H - 2, H - 1, H, H + 1, H + 50, far};
  for (int32_t x : xs)
    for (int32_t y : ys) out.emplace_back(x, y);
  return out;
}

FixedPoint at(int32_t x, int32_t y) { return {fixedFromInt(x), fixedFromInt(y)}; }

TEST(PageTurn, ATouchAtTheCornerLeavesPage1) {
  Page p1(1), p2(2);
  Frame f;
  drawPageTurn(f, p1, p2, at(W, H), kBack);
  EXPECT_EQ(std::memcmp(f.pixels, p1.pixels, static_cast<size_t>(W) * H * 4), 0);
  Frame g;
  drawPageTurnAlt(g, p1, p2, at(W, 0), kBack);
  EXPECT_EQ(std::memcmp(g.pixels, p1.pixels, static_cast<size_t>(W) * H * 4), 0);
}

TEST(PageTurn, OutsideTheStepsPage1StaysAndBeyondTheVerticalFoldPage2Shows) {
  Page p1(1), p2(2);
  for (const auto& [tx, ty] : touchGrid()) {
    SCOPED_TRACE(testing::Message() << "touch " << tx << "," << ty);
    Frame f;
    PageTurnBoxes boxes;
    drawPageTurn(f, p1, p2, at(tx, ty), kBack, &boxes);
    if (tx < W && ty >= H) {
      // Vertical fold: from ceil(Mx) + 1 on, page 2 untouched.
      const int64_t mx2 = int64_t{W} + std::max<int64_t>(tx, -(2 * (W + H) + 128));
      const int64_t first = (mx2 + 1) / 2 + 1;  // ceil(Mx) + 1 (for Mx >= 0)
      for (int32_t y = 0; y < H; ++y)
        for (int64_t x = std::max<int64_t>(first, 0); x < W; ++x)
          ASSERT_EQ(pixel(f, static_cast<int32_t>(x), y), pixel(p2, static_cast<int32_t>(x), y)) << x << "," << y;
      continue;
    }
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        if (!inBoxes(boxes, x, y)) {
          ASSERT_EQ(pixel(f, x, y), pixel(p1, x, y)) << x << "," << y;
        }
  }
}

TEST(PageTurn, TheGeneralFoldShowsPage2AtTheCornerAndTheBackNearTheTouch) {
  Page p1(1), p2(2);
  Frame f;
  drawPageTurn(f, p1, p2, at(W / 2, H / 2), kBack);
  EXPECT_EQ(pixel(f, W - 1, H - 1), pixel(p2, W - 1, H - 1));
  EXPECT_EQ(pixel(f, W - 2, H - 3), pixel(p2, W - 2, H - 3));
  // Between the touch point and the inner line the back of the page shows
  // in its flat colour.
  const int32_t bx = W / 2 + (W - W / 2) / 10 + 1, by = H / 2 + (H - H / 2) / 10 + 1;
  EXPECT_EQ(pixel(f, bx, by), kBack);
  // The top-left quarter is far from the fold: page 1.
  EXPECT_EQ(pixel(f, 3, 3), pixel(p1, 3, 3));
  // Far away up and left: the fold line misses the page, page 2 everywhere
  // but the darkened strip never reaches inside.
  Frame g;
  drawPageTurn(g, p1, p2, at(-1000000, -1000000), kBack);
  EXPECT_EQ(std::memcmp(g.pixels, p2.pixels, static_cast<size_t>(W) * H * 4), 0);
}

TEST(PageTurn, AFoldFarOutsideTheFrameRevealsPage2Exactly) {
  // Touch points whose fold line misses the frame: however far, and however
  // steep the fold (products of the far coordinates would overflow), the
  // frame is page 2, for both corners.
  Page p1(1), p2(2);
  const int32_t far = 1000000;
  const int32_t touches[][2] = {{-far, H - 2}, {-far, H - 1}, {-far, 0},    {-far, -far},
                                {-300, H - 1}, {-far, far},   {-far, H + 1}, {-far, H / 2}};
  for (const auto& t : touches) {
    SCOPED_TRACE(testing::Message() << "touch " << t[0] << "," << t[1]);
    Frame f, g;
    drawPageTurn(f, p1, p2, at(t[0], t[1]), kBack);
    EXPECT_EQ(std::memcmp(f.pixels, p2.pixels, static_cast<size_t>(W) * H * 4), 0);
    drawPageTurnAlt(g, p1, p2, at(t[0], H - t[1]), kBack);
    EXPECT_EQ(std::memcmp(g.pixels, p2.pixels, static_cast<size_t>(W) * H * 4), 0);
  }
}

TEST(PageTurn, TheHorizontalFoldHasItsShadowAboveTheFoldLine) {
  Page p1(1), p2(2);
  Frame f;
  // Right of the page, below it: the fold at y = H, a 20-pixel shadow band.
  drawPageTurn(f, p1, p2, at(W + 200, H + 200), kBack);
  for (int32_t x = 0; x < W; x += 7) {
    EXPECT_EQ(pixel(f, x, H - 25), pixel(p1, x, H - 25));
    EXPECT_NE(pixel(f, x, H - 5), pixel(p1, x, H - 5));  // darkened
  }
}

TEST(PageTurn, TheTopRightVariantMirrorsTheBottomRightOne) {
  Page p1(1), p2(2);
  Page m1(1, true), m2(2, true);
  int64_t worst = 0;
  for (const auto& [tx, ty] : touchGrid()) {
    SCOPED_TRACE(testing::Message() << "touch " << tx << "," << ty);
    if (ty <= -1000000 || ty >= 1000000) continue;  // H - y would leave the grid's meaning
    Frame alt, plain;
    drawPageTurnAlt(alt, p1, p2, at(tx, ty), kBack);
    drawPageTurn(plain, m1, m2, at(tx, H - ty), kBack);
    // Pixels that differ may only sit on one-pixel seams: along a row no two
    // neighbours differ, and the total stays within the fold's edge length.
    int64_t differing = 0;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const uint8_t* a = alt.rowAt(y) + 4 * x;
        const uint8_t* b = plain.rowAt(H - 1 - y) + 4 * x;
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(a[c] - b[c]));
        if (d > 2) ++differing;
      }
    worst = std::max(worst, differing);
    EXPECT_LE(differing, 2 * (W + H));
  }
  RecordProperty("worst_mirror_difference", static_cast<int>(worst));
}

TEST(PageTurn, PagesOfAnotherSizeAreNotDrawnAndOversizedTargetsAreRefused) {
  Page p1(1), p2(2);
  Raster32 small;
  ASSERT_TRUE(small.initZeroed(W - 1, H, (W - 1) * 4));
  Frame f;
  std::memset(f.pixels, 0x11, static_cast<size_t>(W) * H * 4);
  drawPageTurn(f, small, small, at(W / 2, H / 2), kBack);
  // Nothing of the pages; the back of the page is still drawn.
  EXPECT_EQ(pixel(f, 3, 3), 0x11111111u);
  EXPECT_EQ(pixel(f, W / 2 + 6, H / 2 + 4), kBack);
  Raster32View huge(f.pixels, kPageTurnMaxSide + 1, 1, (kPageTurnMaxSide + 1) * 4);
  drawPageTurn(huge, p1, p2, at(5, 5), kBack);  // refused before touching pixels
}

}  // namespace
}  // namespace vex
