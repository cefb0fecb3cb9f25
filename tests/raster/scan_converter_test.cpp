// Scan converter: cell geometry, coverage against an exact polygon-area
// oracle, curves, and hostile geometry (huge and NaN-derived coordinates,
// millions of edges).
#include "raster/scan_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>
#include <tuple>
#include <vector>

#include "base/mem.h"
#include "base/path.h"
#include "coverage_reference.h"
#include "raster/raster8.h"

using namespace vex;

namespace {

// A path whose nodes live in a vector.
struct TestPath {
  std::vector<PathNode> nodes;
  PathData data{};
  void add(int32_t type, Fixed26 x, Fixed26 y) { nodes.push_back({type, x, y}); }
  void addPx(int32_t type, double x, double y) {
    add(type, static_cast<Fixed26>(std::llround(x * 67108864.0)), static_cast<Fixed26>(std::llround(y * 67108864.0)));
  }
  const PathData& path() {
    data.count = static_cast<int32_t>(nodes.size());
    data.capacity = data.count;
    data.nodes = nodes.data();
    return data;
  }
};

TestPath pathOf(const coverage::Rings& rings) {
  TestPath p;
  for (const auto& ring : rings) {
    for (size_t i = 0; i < ring.size(); ++i) p.addPx(i == 0 ? 0 : 1, ring[i].x, ring[i].y);
    p.add(4, 0, 0);
  }
  return p;
}

struct Mask {
  int w, h, stride;
  std::vector<uint8_t> bytes;
  uint8_t at(int x, int y) const { return bytes[static_cast<size_t>(y) * stride + x]; }
};

enum Rule { kNonZero, kEvenOdd };

Mask render(ScanConverter& sc, const PathData& path, int w, int h, Rule rule, bool exact, int originX = 0,
            int originY = 0) {
  Mask m{w, h, (w + 3) & ~3, {}};
  m.bytes.assign(static_cast<size_t>(m.stride) * h, 0xCD);
  sc.clear();
  sc.reset(originX * 128, originY * 128, h);
  sc.setColumnLimit(w);
  sc.exactEdges = exact ? 1 : 0;
  sc.addPath(path, 0);
  Raster8View view(m.bytes.data(), w, h, m.stride);
  if (rule == kEvenOdd)
    sc.renderMaskEvenOdd(view);
  else
    sc.renderMaskNonZero(view);
  return m;
}

Mask render(const PathData& path, int w, int h, Rule rule = kNonZero, bool exact = true) {
  ScanConverter sc;
  return render(sc, path, w, h, rule, exact);
}

// Cells of one row after preparation, for geometry checks.
std::vector<ScanCell> preparedCells(ScanConverter& sc, int row) {
  ScanConverter::prepareRow(sc.rows[row]);
  return std::vector<ScanCell>(sc.rows[row].cells, sc.rows[row].cells + sc.rows[row].count);
}

int64_t cellBytes(const ScanConverter& sc) {
  int64_t total = 0;
  for (int i = 0; i < sc.rowsAllocated; ++i) total += sc.rows[i].capacity;
  return total * static_cast<int64_t>(sizeof(ScanCell));
}

// Random vertex on the 1/128 grid inside [lo, hi): the converter's input
// grid, so the comparison measures the cell arithmetic, not the flooring of
// coordinates to that grid.
double gridCoord(std::mt19937& rng, double lo, double hi) {
  std::uniform_int_distribution<int> d(static_cast<int>(lo * 128), static_cast<int>(hi * 128) - 1);
  return d(rng) / 128.0;
}

coverage::Rings randomPolygon(std::mt19937& rng, int kind, double size) {
  coverage::Rings rings;
  const double lo = 2, hi = size - 2;
  auto pt = [&] { return coverage::Point{gridCoord(rng, lo, hi), gridCoord(rng, lo, hi)}; };
  if (kind == 0) {  // convex: points on an ellipse, by angle
    std::uniform_real_distribution<double> ang(0, 2 * M_PI);
    std::vector<double> a(3 + rng() % 10);
    for (double& v : a) v = ang(rng);
    std::sort(a.begin(), a.end());
    const double cx = size / 2, cy = size / 2, rx = gridCoord(rng, 4, size / 2 - 2.5),
                 ry = gridCoord(rng, 4, size / 2 - 2.5);
    std::vector<coverage::Point> ring;
    for (double v : a)
      ring.push_back(
          {std::floor((cx + rx * std::cos(v)) * 128) / 128, std::floor((cy + ry * std::sin(v)) * 128) / 128});
    rings.push_back(ring);
  } else if (kind == 1) {  // self-intersecting: random order
    std::vector<coverage::Point> ring(4 + rng() % 12);
    for (auto& p : ring) p = pt();
    rings.push_back(ring);
  } else {  // with holes: outer box-ish ring and inner rings both ways
    const double a = gridCoord(rng, lo, size / 3), b = gridCoord(rng, size * 2 / 3, hi);
    rings.push_back({{a, a}, {b, a + 1.5}, {b - 0.75, b}, {a + 0.25, b - 2}});
    const double c = gridCoord(rng, a + 3, size / 2 - 1), d = gridCoord(rng, size / 2 + 1, b - 3);
    std::vector<coverage::Point> hole = {{c, c}, {d, c + 0.5}, {d - 1, d}, {c + 0.3, d - 0.7}};
    if (rng() & 1) std::reverse(hole.begin(), hole.end());
    rings.push_back(hole);
    std::vector<coverage::Point> tri = {pt(), pt(), pt()};
    rings.push_back(tri);
  }
  return rings;
}

}  // namespace

// ---- cell geometry ----

TEST(ScanConverterCells, EdgesAndBorders) {
  ScanConverter sc;
  sc.reset(0, 0, 4);
  // Horizontal edge: no cell.
  sc.lineTo(10, 10);
  sc.lineTo(500, 10);
  EXPECT_EQ(0, sc.rows[0].count);
  // Full-height downward vertical edge on the left border of pixel 2.
  sc.clear();
  sc.reset(0, 0, 4);
  sc.lineTo(256, 128);
  sc.lineTo(256, 256);
  auto cells = preparedCells(sc, 1);
  ASSERT_EQ(1u, cells.size());
  EXPECT_EQ(2, cells[0].column);
  EXPECT_EQ(128, cells[0].cover);
  EXPECT_EQ(32768, cells[0].area);
  // Rightwards, ending exactly on a border: nothing in the next column.
  sc.clear();
  sc.reset(0, 0, 4);
  sc.lineTo(100, 0);
  sc.lineTo(256, 100);
  cells = preparedCells(sc, 0);
  for (const ScanCell& c : cells) EXPECT_LT(c.column, 2);
  // Leftwards, starting exactly on a border: nothing in that border's column.
  sc.clear();
  sc.reset(0, 0, 4);
  sc.lineTo(256, 0);
  sc.lineTo(100, 100);
  cells = preparedCells(sc, 0);
  for (const ScanCell& c : cells) EXPECT_LT(c.column, 2);
  int cover = 0;
  for (const ScanCell& c : cells) cover += c.cover;
  EXPECT_EQ(100, cover);
}

// An edge ending on the bottom border of the last row covers that row to its
// bottom: the pixel is as full as the rows above it.
TEST(ScanConverterCells, LastRowIsCoveredToItsBottomBorder) {
  TestPath p;
  p.addPx(0, 1, 0);
  p.addPx(1, 3, 0);
  p.addPx(1, 3, 2);
  p.addPx(1, 1, 2);
  ScanConverter sc;
  sc.reset(0, 0, 2);
  sc.addPath(p.path(), 0);
  auto cells = preparedCells(sc, 1);
  ASSERT_EQ(2u, cells.size());
  EXPECT_EQ(128, std::abs(cells[0].cover));
  Mask m = render(p.path(), 4, 2);
  EXPECT_EQ(255, m.at(1, 0));
  EXPECT_EQ(255, m.at(1, 1));
}

TEST(ScanConverterCells, CurveDepthFollowsControlBox) {
  EXPECT_EQ(1, ScanConverter::curveDepth(383));
  EXPECT_EQ(2, ScanConverter::curveDepth(384));
  EXPECT_EQ(6, ScanConverter::curveDepth(25599));
  EXPECT_EQ(7, ScanConverter::curveDepth(25600));
  // A quadratic with width plus height 383 becomes 2 lines, 384 becomes 4.
  // The curve stays in pixel column 0 and crosses rows 0 to 2, so every line
  // piece in a row is one cell: 2 lines give 4 cells, 4 lines 6, plus 3 for
  // the closing vertical edge.
  for (int s : {383, 384}) {
    TestPath p;
    const int height = s - 100;
    p.add(0, 0, 0);
    p.add(2, 100LL << 19, static_cast<Fixed26>(height / 2) << 19);
    p.add(1, 0, static_cast<Fixed26>(height) << 19);
    ScanConverter sc;
    sc.reset(0, 0, 4);
    sc.addPath(p.path(), 0);
    int cells = 0;
    for (int r = 0; r < 4; ++r) cells += sc.rows[r].count;
    EXPECT_EQ(s == 383 ? 7 : 9, cells) << s;
  }
}

TEST(ScanConverterCells, MovesOnlyAndImplicitClose) {
  TestPath moves;
  moves.addPx(0, 1, 1);
  moves.addPx(0, 5, 5);
  moves.addPx(0, 2, 7);
  ScanConverter sc;
  sc.reset(0, 0, 8);
  sc.addPath(moves.path(), 0);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(0, sc.rows[r].count);
  // An open triangle is closed by the next move and at the end of the path.
  TestPath open;
  open.addPx(0, 1, 1);
  open.addPx(1, 7, 1);
  open.addPx(1, 7, 7);
  open.addPx(0, 9, 1);
  open.addPx(1, 15, 1);
  open.addPx(1, 15, 7);
  Mask m = render(open.path(), 16, 8);
  EXPECT_EQ(255, m.at(6, 2));
  EXPECT_EQ(255, m.at(14, 2));
  EXPECT_EQ(0, m.at(2, 6));
}

TEST(ScanConverterCells, EqualColumnsMerge) {
  ScanRow row{nullptr, 0, 0, 256, 0};
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(row.appendCell(i % 2 ? 3 : 3, i + 1, 100 * (i + 1)));
  ASSERT_TRUE(row.appendCell(1, 5, 5));
  ScanConverter::prepareRow(row);
  ASSERT_EQ(2, row.count);
  EXPECT_EQ(1, row.cells[0].column);
  EXPECT_EQ(3, row.cells[1].column);
  EXPECT_EQ(45, row.cells[1].cover);
  EXPECT_EQ(4500, row.cells[1].area);
  row.freeCells();
}

TEST(ScanConverterCells, SortHandlesEveryLength) {
  std::mt19937 rng(5);
  for (int n = 0; n < 300; n += (n < 20 ? 1 : 37)) {
    ScanRow row{nullptr, 0, 0, 256, 0};
    for (int i = 0; i < n; ++i) ASSERT_TRUE(row.appendCell(static_cast<int>(rng() % 23) - 3, 1, 1));
    sortCells(row);
    for (int i = 1; i < n; ++i) ASSERT_LE(row.cells[i - 1].column, row.cells[i].column) << n;
    row.freeCells();
  }
}

// Long rows go through the counting sort when their columns span less than
// 65536, through the quicksort otherwise: either way the row comes out in
// column order holding the very cells it held.
TEST(ScanConverterCells, SortKeepsEveryCellAtEverySpan) {
  struct Case {
    int n;
    int32_t low;
    int64_t span;  // columns drawn from [low, low + span)
  } cases[] = {{63, -5, 40},           {64, -5, 40},      {65, 0, 1},        {300, 0, 256},
               {300, -1000, 257},     {1000, 7, 65535},  {1000, 7, 65536},  {1000, -70000, 140000},
               {2000, INT32_MIN, 3},  {2000, INT32_MAX - 300, 301}, {5000, 100, 1300}};
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    ScanRow row{nullptr, 0, 0, 256, 0};
    std::vector<std::tuple<int32_t, int32_t, int32_t>> want;
    for (int i = 0; i < c.n; ++i) {
      const int32_t column = static_cast<int32_t>(c.low + static_cast<int64_t>(rng() % c.span));
      const int32_t cover = static_cast<int32_t>(rng() % 512) - 256, area = static_cast<int32_t>(rng());
      // Below the merging length: appendCell keeps every cell as given.
      row.cells = static_cast<ScanCell*>(memRealloc(row.cells, sizeof(ScanCell) * (c.n + 1)));
      ASSERT_NE(row.cells, nullptr);
      row.cells[row.count++] = ScanCell{column, cover, area};
      want.emplace_back(column, cover, area);
    }
    row.capacity = c.n;
    sortCells(row);
    std::vector<std::tuple<int32_t, int32_t, int32_t>> got;
    for (int i = 0; i < c.n; ++i) {
      if (i > 0) ASSERT_LE(row.cells[i - 1].column, row.cells[i].column) << c.n << " cells over " << c.span;
      got.emplace_back(row.cells[i].column, row.cells[i].cover, row.cells[i].area);
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_TRUE(want == got) << c.n << " cells over " << c.span;
    row.freeCells();
  }
}

// ---- coverage against the exact oracle ----

TEST(ScanConverterCoverage, RandomPolygonsAgainstExactArea) {
  std::mt19937 rng(2024);
  const int size = 40;
  for (int kind = 0; kind < 3; ++kind) {
    for (Rule rule : {kNonZero, kEvenOdd}) {
      double sumErr = 0;
      int counted = 0, crossing = 0;
      for (int n = 0; n < 40; ++n) {
        coverage::Rings rings = randomPolygon(rng, kind, size);
        TestPath p = pathOf(rings);
        Mask m = render(p.path(), size, size, rule, true);
        std::vector<uint8_t> simple;
        std::vector<double> ref = coverage::exactCoverage(rings, size, size, rule == kEvenOdd, &simple);
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x) {
            const double want = std::min(1.0, ref[y * size + x]) * 255;
            const int got = m.at(x, y);
            if (want == 0 && got == 0) continue;
            // Summing signed cell areas is exact where the winding inside a
            // pixel takes at most two neighbouring values; pixels holding a
            // crossing of edges (or two edges of one direction) are not.
            if (!simple[y * size + x]) {
              ++crossing;
              continue;
            }
            sumErr += std::fabs(got - want);
            ++counted;
            // Levels: the exact value rounded to the nearest level.
            ASSERT_LE(std::abs(got - std::lround(want)), 3) << "kind " << kind << " rule " << rule << " polygon " << n
                                                            << " pixel " << x << "," << y << " want " << want;
          }
      }
      EXPECT_LT(sumErr / counted, 0.5) << "kind " << kind << " rule " << rule;
    }
  }
}

TEST(ScanConverterCoverage, SeamRuleOnConvexShapesAndFans) {
  // The seam rule only changes edge pixels where the winding changes sign or
  // a cell adds no cover inside a covered run (hole tips and crossings are
  // filled). Convex polygons, whole or cut into a fan of triangles in one
  // path, keep the accuracy of the area formula.
  std::mt19937 rng(99);
  const int size = 40;
  double sumErr = 0;
  int counted = 0;
  for (int n = 0; n < 40; ++n) {
    coverage::Rings rings = randomPolygon(rng, 0, size);
    coverage::Rings fan;
    const auto& ring = rings[0];
    for (size_t i = 1; i + 1 < ring.size(); ++i) fan.push_back({ring[0], ring[i], ring[i + 1]});
    for (const coverage::Rings* shape : {&rings, &fan}) {
      TestPath p = pathOf(*shape);
      Mask m = render(p.path(), size, size, kNonZero, false);
      std::vector<double> ref = coverage::exactCoverage(rings, size, size, false);
      for (int i = 0; i < size * size; ++i) {
        const double want = std::min(1.0, ref[i]) * 255;
        const int got = m.at(i % size, i / size);
        if (want == 0 && got == 0) continue;
        sumErr += std::fabs(got - want);
        ++counted;
        ASSERT_LE(std::abs(got - std::lround(want)), 3) << "polygon " << n << " pixel " << i;
      }
    }
  }
  EXPECT_LT(sumErr / counted, 0.5);
}

TEST(ScanConverterCoverage, CircleOfFourCubics) {
  const double r = 40, cx = 50.3, cy = 49.7, k = 0.5522847498 * r;
  TestPath p;
  p.addPx(0, cx + r, cy);
  p.addPx(3, cx + r, cy + k);
  p.addPx(3, cx + k, cy + r);
  p.addPx(1, cx, cy + r);
  p.addPx(3, cx - k, cy + r);
  p.addPx(3, cx - r, cy + k);
  p.addPx(1, cx - r, cy);
  p.addPx(3, cx - r, cy - k);
  p.addPx(3, cx - k, cy - r);
  p.addPx(1, cx, cy - r);
  p.addPx(3, cx + k, cy - r);
  p.addPx(3, cx + r, cy - k);
  p.addPx(1, cx + r, cy);
  for (bool exact : {true, false}) {
    Mask m = render(p.path(), 100, 100, kNonZero, exact);
    double sum = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) sum += m.at(x, y) / 255.0;
    EXPECT_NEAR(1.0, sum / (M_PI * r * r), 0.002) << exact;
  }
}

TEST(ScanConverterCoverage, AbuttingRectanglesLeaveNoSeam) {
  // Two rectangles sharing the vertical x = 5.5 inside pixel column 5.
  TestPath p;
  for (auto [x0, x1] : {std::pair{2.0, 5.5}, std::pair{5.5, 9.0}}) {
    p.addPx(0, x0, 1);
    p.addPx(1, x1, 1);
    p.addPx(1, x1, 6);
    p.addPx(1, x0, 6);
    p.add(4, 0, 0);
  }
  Mask seam = render(p.path(), 12, 8, kNonZero, false);
  for (int y = 1; y < 6; ++y) EXPECT_EQ(255, seam.at(5, y)) << y;
  // The area formula alone also gives the full pixel here (one path).
  Mask exact = render(p.path(), 12, 8, kNonZero, true);
  EXPECT_EQ(255, exact.at(5, 3));
  // Half a pixel cut by a vertical edge at its centre: 127.
  TestPath half;
  half.addPx(0, 0, 0);
  half.addPx(1, 3.5, 0);
  half.addPx(1, 3.5, 4);
  half.addPx(1, 0, 4);
  Mask h = render(half.path(), 8, 4);
  EXPECT_EQ(127, h.at(3, 1));
}

TEST(ScanConverterCoverage, OverlapNonZeroAndEvenOdd) {
  TestPath p;
  for (double o : {1.0, 3.0}) {
    p.addPx(0, o, o);
    p.addPx(1, o + 4, o);
    p.addPx(1, o + 4, o + 4);
    p.addPx(1, o, o + 4);
    p.add(4, 0, 0);
  }
  Mask nz = render(p.path(), 10, 10, kNonZero);
  Mask eo = render(p.path(), 10, 10, kEvenOdd);
  EXPECT_EQ(255, nz.at(4, 4));
  EXPECT_EQ(0, eo.at(4, 4));
  EXPECT_EQ(255, eo.at(2, 2));
  EXPECT_EQ(255, eo.at(6, 6));
}

// ---- hostile geometry ----

TEST(ScanConverterHostile, HugeAndNaNDerivedCoordinates) {
  const Fixed26 big = static_cast<Fixed26>(1e9 * 67108864.0);
  struct Case {
    Fixed26 pts[4][2];
  } cases[] = {
      {{{-big, -big}, {big, -big}, {big, big}, {-big, big}}},  // covers all
      {{{INT64_MIN, INT64_MIN}, {INT64_MAX, INT64_MIN}, {INT64_MAX, INT64_MAX}, {INT64_MIN, INT64_MAX}}},
      {{{INT64_MIN, 5LL << 26}, {20LL << 26, 5LL << 26}, {20LL << 26, 10LL << 26}, {INT64_MIN, 10LL << 26}}},
      {{{-big, 0}, {big, 32LL << 26}, {big, 33LL << 26}, {-big, 1LL << 26}}},  // thin sliver
  };
  for (const Case& c : cases) {
    TestPath p;
    for (int i = 0; i < 4; ++i) p.add(i == 0 ? 0 : 1, c.pts[i][0], c.pts[i][1]);
    ScanConverter sc;
    Mask m = render(sc, p.path(), 64, 40, kNonZero, false, 3, 2);
    EXPECT_LT(cellBytes(sc), 40 * 4096 * 12);
  }
  // The whole-page rectangle covers everything but the last sub-scanline.
  TestPath p;
  for (int i = 0; i < 4; ++i) p.add(i == 0 ? 0 : 1, cases[0].pts[i][0], cases[0].pts[i][1]);
  Mask m = render(p.path(), 64, 40);
  EXPECT_EQ(255, m.at(0, 0));
  EXPECT_EQ(255, m.at(63, 38));
  // A left edge far outside still winds every row: pixels 0..19 of rows 5..9.
  TestPath q;
  for (int i = 0; i < 4; ++i) q.add(i == 0 ? 0 : 1, cases[2].pts[i][0], cases[2].pts[i][1]);
  Mask mq = render(q.path(), 64, 40);
  EXPECT_EQ(255, mq.at(0, 7));
  EXPECT_EQ(255, mq.at(19, 7));
  EXPECT_EQ(0, mq.at(20, 7));
  EXPECT_EQ(0, mq.at(5, 4));
}

TEST(ScanConverterHostile, PathWithoutLeadingMove) {
  TestPath p;
  p.addPx(1, 2, 2);
  p.addPx(1, 6, 2);
  p.addPx(1, 6, 6);
  p.addPx(1, 2, 6);
  Mask m = render(p.path(), 8, 8);
  EXPECT_EQ(255, m.at(3, 3));
  EXPECT_EQ(0, m.at(7, 7));
  EXPECT_EQ(0, m.at(0, 0));
}

TEST(ScanConverterMemory, RowsGetRoomByWhatTheyHold) {
  // A page-tall triangle leaves a few cells per row; a comb of 300 teeth
  // leaves about 600 in each of its rows. Rows keep room near what they
  // held, not a fixed block per touched row.
  const int w = 400, h = 2000;
  TestPath tri;
  tri.addPx(0, 10, 0);
  tri.addPx(1, 390, 1000);
  tri.addPx(1, 10, 2000);
  ScanConverter sc;
  Mask m = render(sc, tri.path(), w, h, kNonZero, true);
  EXPECT_EQ(255, m.at(20, 1000));
  EXPECT_EQ(0, m.at(395, 1000));
  EXPECT_LT(cellBytes(sc), static_cast<int64_t>(h) * 32 * 12);
  TestPath comb;
  for (int i = 0; i < 300; ++i) {
    comb.addPx(0, i + 0.25, 0);
    comb.addPx(1, i + 0.75, 0);
    comb.addPx(1, i + 0.75, 8);
    comb.addPx(1, i + 0.25, 8);
  }
  ScanConverter sc2;
  Mask c = render(sc2, comb.path(), w, 8, kNonZero, true);
  EXPECT_NEAR(128, c.at(7, 3), 1);
  EXPECT_EQ(0, c.at(350, 3));
  EXPECT_LT(cellBytes(sc2), static_cast<int64_t>(8) * 1024 * 12);
}

TEST(ScanConverterHostile, MillionEdgePathsStayBounded) {
  const int w = 256, h = 256;
  // A zigzag of 10^6 edges between random points of a 32 x 32 corner, over
  // and over the same pixels: the rows merge their cells as they grow.
  TestPath p;
  p.nodes.reserve(1000002);
  std::mt19937 rng(3);
  p.add(0, 0, 0);
  for (int i = 0; i < 1000000; ++i) {
    Fixed26 x = static_cast<Fixed26>(rng() % (32 * 128)) << 19;
    Fixed26 y = static_cast<Fixed26>(rng() % (32 * 128)) << 19;
    p.add(1, x, y);
  }
  ScanConverter sc;
  // Processor time: on a busy machine the wall clock also counts the waits
  // for a core, which say nothing of the converter.
  const std::clock_t t0 = std::clock();
  Mask m = render(sc, p.path(), w, h, kNonZero, false);
  const double secs = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  // Merged rows hold about one cell per column; growth is bounded by that.
  EXPECT_LT(cellBytes(sc), static_cast<int64_t>(h) * 2 * 4096 * 12);
  EXPECT_LT(secs, 20.0);
  // Many small edges: a polygon with 10^6 vertices on a circle.
  TestPath c;
  c.nodes.reserve(1000001);
  for (int i = 0; i < 1000000; ++i) {
    const double a = 2 * M_PI * i / 1000000;
    c.addPx(i == 0 ? 0 : 1, 128 + 100 * std::cos(a), 128 + 100 * std::sin(a));
  }
  Mask mc = render(sc, c.path(), w, h, kNonZero, false);
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) sum += mc.at(x, y) / 255.0;
  EXPECT_NEAR(1.0, sum / (M_PI * 100 * 100), 0.002);
}

TEST(ScanConverterHostile, TooManyRowsLeavesAnEmptyConverter) {
  ScanConverter sc;
  sc.reset(0, 0, ScanConverter::kMaxRows + 1);
  EXPECT_EQ(0, sc.rowsUsed);
  sc.lineTo(0, 0);
  sc.lineTo(100, 100000);  // no rows: nothing is stored
  EXPECT_EQ(nullptr, sc.rows);
}

// A window of rows and columns (setRowWindow, renderMaskWindow) gives the
// bytes of the whole mask there exactly, for random polygons and a curve, both
// fill rules, with and without exact edges, and windows at every edge.
TEST(ScanConverterCoverage, WindowsMatchTheWholeMask) {
  std::mt19937 rng(77);
  const int w = 48, h = 40;
  std::vector<TestPath> paths;
  for (int kind = 0; kind < 3; ++kind)
    for (int n = 0; n < 6; ++n) {
      coverage::Rings rings = randomPolygon(rng, kind, w);
      paths.push_back(pathOf(rings));
    }
  TestPath curve;
  curve.addPx(0, 2.3, 35.5);
  curve.addPx(2, 60.0, -20.0);
  curve.addPx(2, -15.0, 10.0);
  curve.addPx(2, 40.7, 38.2);
  curve.add(4, 0, 0);
  paths.push_back(curve);
  const int windows[][4] = {{0, 0, w, h}, {5, 7, 20, 11}, {0, 0, 1, 1}, {w - 3, h - 2, 3, 2}, {17, 0, 9, h},
                            {0, 21, w, 1}, {31, 13, 17, 27}};
  for (size_t k = 0; k < paths.size(); ++k)
    for (Rule rule : {kNonZero, kEvenOdd})
      for (bool exact : {false, true}) {
        ScanConverter sc;
        const Mask whole = render(sc, paths[k].path(), w, h, rule, exact, 3, -2);
        for (const auto& win : windows) {
          const int x0 = win[0], y0 = win[1], ww = win[2], wh = win[3];
          sc.clear();
          sc.reset(3 * 128, -2 * 128, h);
          sc.setColumnLimit(w);
          sc.exactEdges = exact ? 1 : 0;
          sc.setRowWindow(y0, y0 + wh);
          sc.addPath(paths[k].path(), 0);
          Mask part{ww, wh, (ww + 3) & ~3, {}};
          part.bytes.assign(static_cast<size_t>(part.stride) * wh, 0xCD);
          Raster8View view(part.bytes.data(), ww, wh, part.stride);
          sc.renderMaskWindow(view, y0, x0, rule == kEvenOdd);
          for (int y = 0; y < wh; ++y)
            for (int x = 0; x < ww; ++x)
              ASSERT_EQ(part.at(x, y), whole.at(x0 + x, y0 + y))
                  << "path " << k << " rule " << rule << " exact " << exact << " window " << x0 << "," << y0
                  << " at " << x << "," << y;
        }
      }
}
