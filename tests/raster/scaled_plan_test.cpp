// The span tables of the scaled-draw plan, and degenerate rectangles.
#include <gtest/gtest.h>

#include <vector>

#include "base/mem.h"
#include "raster/raster8.h"
#include "raster/scaled_plan.h"

using namespace vex;

namespace {

// Checks the column and row tables that planScaledDraw builds for drawing a source raster into a
// rectangle of a destination raster. Rectangles are given in 26-bit fixed point, while each span
// is a start and length in source pixels with 16 fraction bits. The tests plan a draw, read the
// tables or feed them to spanCoverage and spanCentre, and only then call releaseScaledPlan. Exact
// tables are compared for small scales, and bounds alone for extreme rectangles.
constexpr Fixed26 kOne = Fixed26(1) << 26;

// Rounds to the nearest unit, halves away from zero: the cast truncates toward zero, so the half
// added must carry the sign of v.
Fixed26 fx(double v) { return static_cast<Fixed26>(v * 67108864.0 + (v < 0 ? -0.5 : 0.5)); }

// The defaulted equality is what lets EXPECT_EQ compare whole vectors of spans.
struct Span {
  int64_t start, length;
  bool operator==(const Span&) const = default;
};

std::vector<Span> columnsOf(const ScaledDrawPlan& p) {
  std::vector<Span> v;
  for (int32_t k = 0; k < p.columnCount; ++k) v.push_back({p.columns[k].start, p.columns[k].length});
  return v;
}

// x0 greater than x1 asks for a mirrored draw; spans are listed by destination column, left to
// right.
struct PlanCase {
  const char* name;
  int32_t srcW;
  double x0, x1;
  int32_t firstColumn;
  std::vector<Span> spans;
};

TEST(ScaledPlan, ColumnTablesOfTheExamples) {
  // For scale 1.6, a destination pixel spans 2 / 3.2 = 0.625 source pixels, 0xA000. The edge at
  // 0.5 leaves half of that, 0x5000, in the first column, and the edge at 3.7 leaves 0.7 of it,
  // 0x7000, in the last; the lengths add up to 0x20000, the two source pixels.
  const PlanCase cases[] = {
      {"2 px onto 0..4", 2, 0, 4, 0, {{0, 0x8000}, {0x8000, 0x8000}, {0x10000, 0x8000}, {0x18000, 0x8000}}},
      {"mirrored 4..0", 2, 4, 0, 0, {{0x18000, 0x8000}, {0x10000, 0x8000}, {0x8000, 0x8000}, {0, 0x8000}}},
      {"scale 1.6", 2, 0.5, 3.7, 0, {{0, 0x5000}, {0x5000, 0xA000}, {0xF000, 0xA000}, {0x19000, 0x7000}}},
      {"left of the destination", 2, -1.5, 2.5, 0, {{0xC000, 0x8000}, {0x14000, 0x8000}, {0x1C000, 0x4000}}},
  };
  Raster8 dest;
  ASSERT_TRUE(dest.init(16, 16));
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    Raster8 src;
    ASSERT_TRUE(src.init(c.srcW, 2));
    ScaledDrawPlan p;
    ASSERT_TRUE(planScaledDraw(p, FixedRect{fx(c.x0), 0, fx(c.x1), 4 * kOne}, src, dest));
    EXPECT_EQ(p.firstColumn(), c.firstColumn);
    EXPECT_EQ(columnsOf(p), c.spans);
    releaseScaledPlan(p);
  }
}

TEST(ScaledPlan, TwoByTwoOntoFourByFourCoversWholePixels) {
  Raster8 src, dest;
  ASSERT_TRUE(src.init(2, 2));
  ASSERT_TRUE(dest.init(4, 4));
  ScaledDrawPlan p;
  ASSERT_TRUE(planScaledDraw(p, FixedRect{0, 0, 4 * kOne, 4 * kOne}, src, dest));
  // The loop below indexes rows 0 to 3, so a shorter table has to stop the test here.
  ASSERT_EQ(p.rowCount, 4);
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(spanCoverage(p.stepX16, p.columns[k]), 0x10000u);
    EXPECT_EQ(spanCoverage(p.stepY16, p.rows[k]), 0x10000u);
    // Destination pixels 0 and 1 take source pixel 0, pixels 2 and 3 take source pixel 1.
    EXPECT_EQ(spanCentre(p.columns[k], 2), k >> 1);
    EXPECT_EQ(spanCentre(p.rows[k], 2), k >> 1);
  }
  releaseScaledPlan(p);
}

TEST(ScaledPlan, EdgeJustPastAPixelBoundaryDropsTheEmptyColumn) {
  Raster8 src, dest;
  ASSERT_TRUE(src.init(2, 1));
  ASSERT_TRUE(dest.init(10, 1));
  ScaledDrawPlan p;
  // The extra 100 units are 100 / 2^26 of a pixel, about 0.05 of a span unit at this scale, so the
  // fifth column's length comes to zero.
  ASSERT_TRUE(planScaledDraw(p, FixedRect{0, 0, 4 * kOne + 100, kOne}, src, dest));
  EXPECT_EQ(p.colFromX1 - p.colFromX0, 5);  // counted first ...
  EXPECT_EQ(p.columnCount, 4);              // ... then dropped
  releaseScaledPlan(p);
}

TEST(ScaledPlan, ScaleThreeGivesCoverageFFFE) {
  Raster8 src, dest;
  ASSERT_TRUE(src.init(3, 3));
  ASSERT_TRUE(dest.init(9, 9));
  ScaledDrawPlan p;
  ASSERT_TRUE(planScaledDraw(p, FixedRect{0, 0, 9 * kOne, 9 * kOne}, src, dest));
  const uint32_t covX = spanCoverage(p.stepX16, p.columns[4]);
  const uint32_t covY = spanCoverage(p.stepY16, p.rows[4]);
  // A third of a source pixel truncates to 0x5555, and three times that is 0xFFFF, one short of
  // full coverage. Multiplying both axes loses one more: 0xFFFF * 0xFFFF >> 16 = 0xFFFE.
  EXPECT_EQ(covX, 0xFFFFu);
  EXPECT_EQ((uint64_t(covX) * covY) >> 16, 0xFFFEu);
  releaseScaledPlan(p);
}

// Rectangles that give no scale, lie outside, or are absurdly large plan
// nothing; a source of 40000 columns forms its extent in 64 bits.
TEST(ScaledPlan, DegenerateRectanglesPlanNothingOrStayInsideTheSource) {
  Raster8 src, wide, dest;
  ASSERT_TRUE(src.init(100, 100));
  ASSERT_TRUE(wide.init(40000, 1));
  ASSERT_TRUE(dest.init(50, 50));
  // Coordinates without kOne are raw units, so 50 is a tiny fraction of a pixel.
  struct Case {
    const char* name;
    const Raster* source;
    FixedRect rect;
    bool empty;
  } cases[] = {
      {"scale 0", &src, FixedRect{0, 0, 50, 50}, true},
      {"zero width", &src, FixedRect{kOne, 0, kOne, 10 * kOne}, true},
      {"right of the destination", &src, FixedRect{60 * kOne, 0, 70 * kOne, kOne}, true},
      {"beyond 2^30 pixels", &src, FixedRect{0, 0, Fixed26(1) << 60, kOne}, true},
      {"huge, negative", &src, FixedRect{-(Fixed26(1) << 55), -(Fixed26(1) << 55), Fixed26(1) << 55, Fixed26(1) << 55}, false},
      {"40000 wide", &wide, FixedRect{0, 0, 50 * kOne, 50 * kOne}, false},
      {"40000 wide mirrored", &wide, FixedRect{50 * kOne, 0, 0, 50 * kOne}, false},
      {"1000 onto 10", &src, FixedRect{0, 0, kOne / 10, kOne / 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScaledDrawPlan p;
    // An empty plan still counts as success; emptiness is reported separately by empty().
    ASSERT_TRUE(planScaledDraw(p, c.rect, *c.source, dest));
    EXPECT_EQ(p.empty(), c.empty);
    // Widen before shifting: 40000 << 16 is 2621440000, more than a signed 32-bit integer holds.
    const int64_t qx = int64_t(c.source->width) << 16, qy = int64_t(c.source->height) << 16;
    for (int32_t k = 0; k < p.columnCount; ++k) {
      EXPECT_GE(p.columns[k].length, 0);
      EXPECT_LT(spanCentre(p.columns[k], c.source->width), c.source->width);
      EXPECT_LE(p.columns[k].start, qx);
    }
    for (int32_t k = 0; k < p.rowCount; ++k) EXPECT_LE(p.rows[k].start, qy);
    releaseScaledPlan(p);
  }
  // Never initialised, so it stands for a source without pixels.
  Raster8 none;
  ScaledDrawPlan p;
  ASSERT_TRUE(planScaledDraw(p, FixedRect{0, 0, kOne, kOne}, none, dest));
  EXPECT_TRUE(p.empty());
}

}  // namespace
