// The scan converter under whole-pixel moves: a shape filled into a window of
// the target must give there exactly the pixels it gives in a target holding
// it whole, wherever the window's borders cut its edges (top, bottom, left,
// right, all of them), for long slanted lines, curves and edges reaching far
// outside. And the folded cell walk against the plain one.
#include "raster/scan_converter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "base/path.h"
#include "raster/raster8.h"
#include "raster/scan_converter_cells.h"

using namespace vex;

namespace {

struct TestPath {
  std::vector<PathNode> nodes;
  PathData data{};
  // x, y in 1/256 pixel (exact in Fixed26).
  void add(int32_t type, int64_t x256, int64_t y256) { nodes.push_back({type, x256 << 18, y256 << 18}); }
  const PathData& path() {
    data.count = static_cast<int32_t>(nodes.size());
    data.capacity = data.count;
    data.nodes = nodes.data();
    return data;
  }
};

// The path filled into a w x h mask whose pixel (0, 0) is pixel (x0, y0) of
// the page the path is drawn on.
std::vector<uint8_t> fill(const PathData& path, int32_t x0, int32_t y0, int32_t w, int32_t h, bool evenOdd) {
  std::vector<uint8_t> bytes(static_cast<size_t>(w) * h, 0xCD);
  ScanConverter sc;
  sc.reset(x0 * 128, y0 * 128, h);
  sc.setColumnLimit(w);
  sc.addPath(path, 0);
  Raster8View view(bytes.data(), w, h, w);
  if (evenOdd)
    sc.renderMaskEvenOdd(view);
  else
    sc.renderMaskNonZero(view);
  return bytes;
}

// Slanted bars across the page, a thin sliver, a star (even-odd holes) and a
// circle of cubics; coordinates in 1/256 pixel on a 300 x 200 page.
std::vector<TestPath> shapes() {
  std::vector<TestPath> out;
  {
    TestPath p;  // a bar from corner to corner, 1.5 px wide
    p.add(0, 0, 0), p.add(1, 384, 0), p.add(1, 300 * 256, 200 * 256 - 384), p.add(1, 300 * 256 - 384, 200 * 256);
    p.add(4, 0, 0);
    out.push_back(p);
  }
  {
    TestPath p;  // nearly vertical, reaching far above and below the page
    p.add(0, 100 * 256 + 17, -9000 * 256), p.add(1, 103 * 256 + 200, 9000 * 256 + 31);
    p.add(1, 110 * 256 + 5, 9000 * 256 + 31), p.add(1, 107 * 256 + 101, -9000 * 256);
    p.add(4, 0, 0);
    out.push_back(p);
  }
  {
    TestPath p;  // nearly horizontal, reaching far left and right
    p.add(0, -70000 * 256, 50 * 256 + 3), p.add(1, 70000 * 256, 61 * 256 + 77);
    p.add(1, 70000 * 256, 64 * 256), p.add(1, -70000 * 256, 52 * 256 + 250);
    p.add(4, 0, 0);
    out.push_back(p);
  }
  {
    TestPath p;  // a five-pointed star, self-crossing
    const int64_t pts[5][2] = {{150, 10}, {210, 190}, {40, 75}, {260, 75}, {90, 190}};
    for (int i = 0; i < 5; i++) p.add(i == 0 ? 0 : 1, pts[i][0] * 256 + 37 * i, pts[i][1] * 256 + 91 * i);
    p.add(4, 0, 0);
    out.push_back(p);
  }
  {
    TestPath p;  // a circle of four cubics, radius 90.3 px
    const int64_t cx = 151 * 256 + 77, cy = 99 * 256 + 13, r = 90 * 256 + 77, k = r * 5523 / 10000;
    p.add(0, cx + r, cy);
    p.add(3, cx + r, cy + k), p.add(3, cx + k, cy + r), p.add(3, cx, cy + r);
    p.add(3, cx - k, cy + r), p.add(3, cx - r, cy + k), p.add(3, cx - r, cy);
    p.add(3, cx - r, cy - k), p.add(3, cx - k, cy - r), p.add(3, cx, cy - r);
    p.add(3, cx + k, cy - r), p.add(3, cx + r, cy - k), p.add(3, cx + r, cy);
    p.add(4, 0, 0);
    out.push_back(p);
  }
  return out;
}

TEST(ScanConverterShift, WindowsGiveThePixelsOfTheWholeFill) {
  constexpr int32_t kW = 300, kH = 200;
  // Windows {x0, y0, w, h} of the page: inside, across each border, 1 px.
  const int32_t windows[][4] = {{0, 0, 300, 200},  {1, 0, 299, 200},  {0, 1, 300, 199}, {7, 7, 64, 64},
                                {64, 33, 100, 1},  {101, 0, 1, 200},  {-20, -9, 90, 60}, {250, 150, 80, 80},
                                {137, 91, 13, 17}, {0, 199, 300, 1}, {299, 0, 1, 200}};
  int shape = 0;
  for (TestPath& p : shapes()) {
    for (bool evenOdd : {false, true}) {
      const std::vector<uint8_t> whole = fill(p.path(), 0, 0, kW, kH, evenOdd);
      for (const auto& w : windows) {
        const std::vector<uint8_t> part = fill(p.path(), w[0], w[1], w[2], w[3], evenOdd);
        int differing = 0, worst = 0;
        for (int32_t y = 0; y < w[3]; y++) {
          for (int32_t x = 0; x < w[2]; x++) {
            const int32_t px = w[0] + x, py = w[1] + y;
            if (px < 0 || py < 0 || px >= kW || py >= kH) continue;
            const int d = std::abs(part[y * w[2] + x] - whole[py * kW + px]);
            differing += d != 0;
            worst = d > worst ? d : worst;
          }
        }
        EXPECT_EQ(differing, 0) << "shape " << shape << (evenOdd ? " even-odd" : " non-zero") << " window " << w[0]
                                << "," << w[1] << " " << w[2] << "x" << w[3] << ": off by up to " << worst;
      }
    }
    shape++;
  }
}

// A fill that reaches the last row of the target covers it whole, as any
// other row: the bottom border cuts no sub-scanline away.
TEST(ScanConverterShift, LastRowIsCoveredWhole) {
  TestPath p;
  p.add(0, -256, -256), p.add(1, 11 * 256, -256), p.add(1, 11 * 256, 11 * 256), p.add(1, -256, 11 * 256);
  p.add(4, 0, 0);
  for (int32_t h : {1, 2, 10}) {
    const std::vector<uint8_t> m = fill(p.path(), 0, 0, 10, h, false);
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < 10; x++) ASSERT_EQ(m[y * 10 + x], 255) << x << "," << y << " of " << h << " rows";
  }
}

// Per column sums of cover and area.
using Cells = std::map<int32_t, std::pair<int64_t, int64_t>>;

TEST(ScanConverterShift, FoldedWalkKeepsTheCellsOfThePlainWalk) {
  std::mt19937 rng(49);
  std::uniform_int_distribution<int32_t> xs(-3000, 3000), ys(0, 128), small(-300, 300);
  const int32_t limits[] = {1, 3, 17};
  for (int run = 0; run < 20000; run++) {
    int32_t x0 = xs(rng), x1 = run % 3 == 0 ? x0 + small(rng) : xs(rng);
    int32_t y0 = ys(rng), y1 = ys(rng);
    if (run % 7 == 0) x0 &= ~127;  // on a border
    if (run % 11 == 0) x1 &= ~127;
    const int32_t limit = limits[run % 3];
    Cells plain, folded;
    scancells::walkSegment(x0, y0, x1, y1, [&](int32_t column, int32_t cover, int32_t area, int, int32_t) {
      // The fold rule: beyond the columns kept, a vertical on the border.
      if (column < -1) column = -1, area = 256 * cover;
      if (column >= limit) column = limit, area = 256 * cover;
      plain[column].first += cover;
      plain[column].second += area;
    });
    int emitted = 0;
    scancells::walkSegmentFolded(x0, y0, x1, y1, limit, [&](int32_t column, int32_t cover, int32_t area) {
      ASSERT_GE(column, -1);
      ASSERT_LE(column, limit);
      folded[column].first += cover;
      folded[column].second += area;
      emitted++;
    });
    EXPECT_LE(emitted, limit + 3);
    for (Cells* c : {&plain, &folded})
      for (auto it = c->begin(); it != c->end();) it = it->second == std::pair<int64_t, int64_t>{0, 0} ? c->erase(it) : ++it;
    ASSERT_EQ(plain, folded) << x0 << "," << y0 << " - " << x1 << "," << y1 << " limit " << limit;
  }
}

// Pieces billions of pixels long still fold in a few cells.
TEST(ScanConverterShift, FoldedWalkOfHugePieces) {
  const int64_t far = int64_t{1} << 45;
  struct Case {
    int64_t x0, x1;
    int32_t wantLeft, wantRight;  // cover folded onto column -1 and the limit
  } cases[] = {{-far, far, -1, -1}, {far, -far, -1, -1}, {-far, -far + 5, 128, 0}, {far, far - 1000, 0, 128}};
  for (const Case& c : cases) {
    int32_t left = 0, right = 0, total = 0, emitted = 0;
    scancells::walkSegmentFolded(c.x0, 0, c.x1, 128, 10, [&](int32_t column, int32_t cover, int32_t) {
      if (column == -1) left += cover;
      if (column == 10) right += cover;
      total += cover;
      emitted++;
    });
    EXPECT_EQ(total, 128);
    EXPECT_LE(emitted, 13);
    if (c.wantLeft >= 0) {
      EXPECT_EQ(left, c.wantLeft) << c.x0;
    }
    if (c.wantRight >= 0) {
      EXPECT_EQ(right, c.wantRight) << c.x0;
    }
  }
}

}  // namespace
