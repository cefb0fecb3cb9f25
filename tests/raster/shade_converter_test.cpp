// Colour and shade scan converters: Gouraud triangles against barycentric
// interpolation, shared edges, clipping of colours and shades, table fills
// and shade masks.
#include "raster/shade_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "raster/raster16.h"
#include "raster/raster32.h"
#include "raster/raster8.h"

using namespace vex;

namespace {

struct Vertex {
  double x, y;
  uint32_t colour;
};

int32_t to128(double v) { return static_cast<int32_t>(std::floor(v * 128)); }

// The mesh painters' sequence: reset, move, three coloured edges back to
// the start, fill the rows the triangle spans.
void fillTriangle(ColorScanConverter& sc, Raster32& target, const Vertex v[3]) {
  sc.reset(0, 0, target.height);
  sc.moveTo(to128(v[0].x), to128(v[0].y), v[0].colour);
  sc.lineTo(to128(v[1].x), to128(v[1].y), v[1].colour);
  sc.lineTo(to128(v[2].x), to128(v[2].y), v[2].colour);
  sc.lineTo(to128(v[0].x), to128(v[0].y), v[0].colour);
  const double ymin = std::min({v[0].y, v[1].y, v[2].y}), ymax = std::max({v[0].y, v[1].y, v[2].y});
  sc.fillRgba(target, static_cast<int32_t>(std::floor(ymin)), static_cast<int32_t>(std::ceil(ymax)));
}

// Barycentric weights of (px, py); false when outside by more than `margin`
// pixels.
bool barycentric(const Vertex v[3], double px, double py, double w[3], double margin) {
  const double d = (v[1].y - v[2].y) * (v[0].x - v[2].x) + (v[2].x - v[1].x) * (v[0].y - v[2].y);
  w[0] = ((v[1].y - v[2].y) * (px - v[2].x) + (v[2].x - v[1].x) * (py - v[2].y)) / d;
  w[1] = ((v[2].y - v[0].y) * (px - v[2].x) + (v[0].x - v[2].x) * (py - v[2].y)) / d;
  w[2] = 1 - w[0] - w[1];
  // Distance to each edge in pixels is weight times the opposite height.
  for (int i = 0; i < 3; ++i) {
    const Vertex& a = v[(i + 1) % 3];
    const Vertex& b = v[(i + 2) % 3];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const double height = std::fabs(d) / len;
    if (w[i] * height < margin) return false;
  }
  return true;
}

uint32_t cellColourOfRow(ColorScanConverter& sc, int row) {
  ColorScanConverter::prepareRow(sc.rows[row]);
  EXPECT_EQ(1, sc.rows[row].count);
  return sc.rows[row].cells[0].colour;
}

}  // namespace

TEST(ColorScanConverter, GouraudTriangleMatchesBarycentricInterpolation) {
  // Span colours run from the colour of the cell at one edge crossing to
  // that of the other (points on the edges up to a pixel from the row's
  // centre line) and every step truncates, so the error grows with the
  // colour change per pixel. At about half a level per pixel (here) a few
  // pixels reach 3 levels; at a full level per pixel the maximum is about
  // 2.7 before rounding, the mean 1.
  Raster32 img;
  ASSERT_TRUE(img.initZeroed(320, 300, 320 * 4));
  const Vertex tri[3] = {{10.3, 5.6, 0xFF804020}, {310.2, 80.1, 0xFF10A060}, {120.7, 292.9, 0xFF3020C0}};
  ColorScanConverter sc;
  fillTriangle(sc, img, tri);
  int checked = 0, beyondTwo = 0;
  double sum = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      double w[3];
      if (!barycentric(tri, x + 0.5, y + 0.5, w, 2.0)) continue;
      const uint8_t* p = img.rowAt(y) + 4 * x;
      ASSERT_EQ(255, p[3]) << x << "," << y;
      for (int ch = 0; ch < 3; ++ch) {
        double want = 0;
        for (int i = 0; i < 3; ++i) want += w[i] * ((tri[i].colour >> (8 * ch)) & 0xFF);
        const long e = std::abs(p[ch] - std::lround(want));
        ASSERT_LE(e, 3) << x << "," << y << " channel " << ch;
        if (e > 2) ++beyondTwo;
        sum += std::fabs(p[ch] - want);
      }
      ++checked;
    }
  EXPECT_GT(checked, 5000);
  EXPECT_LT(beyondTwo, checked * 3 / 1000);
  EXPECT_LT(sum / (3.0 * checked), 1.25);  // truncation bias: about 1.1
}

TEST(ColorScanConverter, SharedEdgeLeavesNoAlphaSeam) {
  Raster32 img;
  ASSERT_TRUE(img.initZeroed(64, 64, 64 * 4));
  const uint32_t c = 0xFF336699;
  const Vertex a{4.2, 3.3, c}, b{60.1, 6.7, c}, cc{55.5, 59.9, c}, d{6.6, 58.2, c};
  const Vertex t1[3] = {a, b, cc}, t2[3] = {a, cc, d};
  ColorScanConverter sc;
  fillTriangle(sc, img, t1);
  fillTriangle(sc, img, t2);
  // Pixels on the shared diagonal a-c, away from the outer edges.
  int onEdge = 0;
  for (int y = 10; y < 54; ++y) {
    const double t = (y + 0.5 - a.y) / (cc.y - a.y);
    const int x = static_cast<int>(std::floor(a.x + t * (cc.x - a.x)));
    for (int dx = -1; dx <= 1; ++dx) {
      const uint8_t* p = img.rowAt(y) + 4 * (x + dx);
      EXPECT_EQ(255, p[3]) << x + dx << "," << y;
      ++onEdge;
    }
  }
  EXPECT_GT(onEdge, 100);
}

TEST(ColorScanConverter, ClippedEdgeColours) {
  // From y = -64 to y = 192 with black to blue: the edge starts at y = 0 with
  // blue 64, reaches the row border y = 128 with blue 191 and ends with 255.
  // A vertical edge keeps each row's piece in one column: its cell holds the
  // mean of the piece's two end colours.
  ColorScanConverter sc;
  sc.reset(0, 0, 4);
  sc.moveTo(10, -64, 0xFF000000);
  sc.lineTo(10, 192, 0xFF0000FF);
  EXPECT_EQ((64u + 191u) >> 1, cellColourOfRow(sc, 0) & 0xFF);
  EXPECT_EQ((191u + 255u) >> 1, cellColourOfRow(sc, 1) & 0xFF);
}

TEST(ColorScanConverter, CellColoursAcrossColumns) {
  ColorScanConverter sc;
  sc.reset(0, 0, 1);
  // Inside one column: the byte-wise mean.
  ASSERT_TRUE(sc.addSegment(sc.rows[0], 10, 0, 100, 100, 0xFF000010, 0x80FF0030));
  ASSERT_EQ(1, sc.rows[0].count);
  EXPECT_EQ(0xBF7F0020u, sc.rows[0].cells[0].colour);
  // Across three columns: cells at the borders weighted by the height left
  // to the end, the last cell colour1 exactly.
  sc.reset(0, 0, 1);
  sc.rows[0].count = 0;
  ASSERT_TRUE(sc.addSegment(sc.rows[0], 64, 0, 320, 128, 0xFF000000, 0xFF0000FF));
  ASSERT_EQ(3, sc.rows[0].count);
  const ColorCell* cells = sc.rows[0].cells;
  EXPECT_EQ(0xFF0000FFu, cells[2].colour);
  // Border x = 128 at y = 32: weight of colour0 (4096 * 96) / 128 = 3072.
  EXPECT_EQ(static_cast<uint32_t>((255 * (4096 - 3072)) >> 12), cells[0].colour & 0xFF);
  EXPECT_LT(cells[0].colour & 0xFF, cells[1].colour & 0xFF);
}

TEST(ShadeScanConverter, ClippedShadeAndTableFill) {
  ShadeScanConverter sc;
  sc.reset(0, 0, 2);
  sc.moveTo(10, -64, 0);
  sc.lineTo(10, 64, 100);  // cut at y = 0 with shade 50
  ShadeScanConverter::prepareRow(sc.rows[0]);
  ASSERT_EQ(1, sc.rows[0].count);
  EXPECT_EQ((50 + 100) >> 1, sc.rows[0].cells[0].shade);

  // A square with shade 0 on the left and 255 on the right edge, filled
  // from a table: every covered pixel takes table[shade].
  ShadeScanConverter q;
  q.reset(0, 0, 4);
  q.moveTo(0, 0, 0);
  q.lineTo(8 * 128, 0, 255);
  q.lineTo(8 * 128, 3 * 128, 255);
  q.lineTo(0, 3 * 128, 0);
  q.lineTo(0, 0, 0);
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | static_cast<uint32_t>(i);
  Raster32 img;
  ASSERT_TRUE(img.initZeroed(8, 4, 32));
  q.fillRgbaFromTable(img, table);
  int last = -1;
  for (int x = 1; x < 7; ++x) {
    const uint8_t* p = img.rowAt(1) + 4 * x;
    EXPECT_EQ(255, p[3]);
    EXPECT_GT(p[0], last);
    last = p[0];
  }
  // Out-of-range shades are limited to the table.
  ShadeScanConverter h;
  h.reset(0, 0, 2);
  h.moveTo(0, 0, -500);
  h.lineTo(4 * 128, 0, 9999);
  h.lineTo(4 * 128, 128, 9999);
  h.lineTo(0, 128, -500);
  h.lineTo(0, 0, -500);
  Raster32 img2;
  ASSERT_TRUE(img2.initZeroed(4, 2, 16));
  h.fillRgbaFromTable(img2, table);
  EXPECT_EQ(255, img2.rowAt(0)[3]);
}

TEST(ShadeScanConverter, ShadeMaskNeverLowersAndHonoursTheLimit) {
  ShadeScanConverter sc;
  sc.reset(0, 0, 4);
  sc.moveTo(0, 0, 200);
  sc.lineTo(6 * 128, 0, 200);
  sc.lineTo(6 * 128, 3 * 128, 200);
  sc.lineTo(0, 3 * 128, 200);
  sc.lineTo(0, 0, 200);
  std::vector<uint8_t> m(8 * 4, 220), z(8 * 4, 0);
  for (int i = 0; i < 8; ++i) m[8 + i] = 10;
  Raster8View mask(m.data(), 8, 4, 8), limit(z.data(), 8, 4, 8);
  sc.fillShadeMask(mask, nullptr);
  EXPECT_EQ(220, m[0]);           // higher byte kept
  EXPECT_NEAR(200, m[8 + 2], 1);  // raised to the shade (border shades truncate)
  std::vector<uint8_t> before = m;
  sc.fillShadeMask(mask, &limit);  // a zero limit changes nothing
  EXPECT_EQ(before, m);
}

TEST(ShadeScanConverter, GrayTableFill) {
  ShadeScanConverter sc;
  sc.reset(0, 0, 3);
  sc.moveTo(0, 0, 0);
  sc.lineTo(4 * 128, 0, 0);
  sc.lineTo(4 * 128, 2 * 128, 0);
  sc.lineTo(0, 2 * 128, 0);
  sc.lineTo(0, 0, 0);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(90);
  Raster16 g;
  ASSERT_TRUE(g.initZeroed(4, 3));
  sc.fillGrayFromTable(g, table);
  EXPECT_EQ(90, g.rowAt(1)[2]);
  EXPECT_EQ(255, g.rowAt(1)[3]);
  EXPECT_EQ(0, g.rowAt(2)[3]);
}

TEST(ShadeScanConverter, HugeCoordinatesStayBounded) {
  ShadeScanConverter sc;
  sc.reset(0, 0, 8);
  sc.moveTo(INT32_MIN + 1, -5, 0);
  sc.lineTo(INT32_MAX, 3 * 128, 255);
  sc.lineTo(INT32_MIN + 1, 6 * 128, 255);
  sc.lineTo(INT32_MIN + 1, -5, 0);
  int64_t cells = 0;
  for (int r = 0; r < sc.rowsUsed; ++r) cells += sc.rows[r].count;
  EXPECT_LT(cells, 8 * 2 * (2 * kWideMaxX / 128 + 4));
  Raster32 img;
  ASSERT_TRUE(img.initZeroed(16, 8, 64));
  uint32_t table[256] = {};
  sc.fillRgbaFromTable(img, table);
}
