// Flattening, stroking and dashing on small paths whose results can be worked
// out by hand: node counts, piece end points, areas of outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/flatten.h"
#include "outline_mask.h"
#include "render/stroke/dash.h"
#include "render/stroke/flatten_path.h"
#include "render/stroke/stroker.h"

namespace vex {
namespace {

Fixed26 fx(double v) { return static_cast<Fixed26>(v * 67108864.0); }
double dbl(Fixed26 v) { return static_cast<double>(v) / 67108864.0; }

struct Path {
  PathData p;
  Path() { pathInit(p); }
  ~Path() { pathReset(p); }
  Path& m(double x, double y) { pathMoveTo(p, fx(x), fx(y)); return *this; }
  Path& l(double x, double y) { pathLineTo(p, fx(x), fx(y)); return *this; }
  Path& c(double a, double b, double cc, double d, double e, double f) {
    pathCurveTo(p, fx(a), fx(b), fx(cc), fx(d), fx(e), fx(f));
    return *this;
  }
  Path& h() { pathClose(p); return *this; }
};

// ---- flattening ----

TEST(FlattenPath, StraightPathsAreCopiedNodeForNode) {
  Path src, out;
  src.m(1, 2).l(5, 2).l(5, 7).h();
  const Fixed26 scale = FIXED26_ONE;
  flattenPath(src.p, out.p, &scale);
  ASSERT_EQ(4, out.p.count);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(src.p.nodes[i].type, out.p.nodes[i].type);
    EXPECT_EQ(src.p.nodes[i].x, out.p.nodes[i].x);
  }
  EXPECT_EQ(fx(1), out.p.bbox.x0);
  EXPECT_EQ(fx(7), out.p.bbox.y1);
}

TEST(FlattenPath, DepthFollowsDeviceSize) {
  struct Case {
    double span;  // width plus height of the control polygon, device pixels
    int lines;
  } table[] = {{3.9, 1}, {4.0, 2}, {5.99, 2}, {6.0, 4}, {19.9, 8}, {39, 16}, {79, 32}, {199, 64}, {1000, 128}};
  for (const Case& c : table) {
    Path src, out;
    // A cubic whose box is span wide and 0 high.
    src.m(0, 0).c(c.span / 3, 0, 2 * c.span / 3, 0, c.span, 0);
    const Fixed26 scale = FIXED26_ONE;
    flattenPath(src.p, out.p, &scale);
    EXPECT_EQ(1 + c.lines, out.p.count) << c.span;
    EXPECT_EQ(fx(c.span), out.p.nodes[out.p.count - 1].x);
  }
  // The scale multiplies the user size: 2 units at scale 2 are 4 pixels.
  EXPECT_EQ(1, quadSubdivisionDepth({0, 0}, {fx(1), 0}, {fx(2), 0}, fx(2)));
  EXPECT_EQ(0, cubicSubdivisionDepth({0, 0}, {fx(1), 0}, {fx(1), 0}, {fx(2), 0}, FIXED26_ONE));
  EXPECT_EQ(0, quadSubdivisionDepth({fx(9), 0}, {0, 0}, {0, 0}, -FIXED26_ONE));  // negative size
}

TEST(FlattenPath, ClosesAndBoxes) {
  const Fixed26 scale = FIXED26_ONE;
  {  // move, line, close: the close is dropped (fewer than 3 nodes)
    Path src, out;
    src.m(0, 0).l(4, 0);
    pathAppendNode(src.p, PATH_CLOSE, 0, 0);
    flattenPath(src.p, out.p, &scale);
    EXPECT_EQ(2, out.p.count);
  }
  {  // two closes in a row give one
    Path src, out;
    src.m(0, 0).l(4, 0).l(4, 4);
    pathAppendNode(src.p, PATH_CLOSE, 0, 0);
    pathAppendNode(src.p, PATH_CLOSE, 0, 0);
    flattenPath(src.p, out.p, &scale);
    ASSERT_EQ(4, out.p.count);
    EXPECT_EQ(PATH_CLOSE, out.p.nodes[3].type);
  }
  {  // a curve after a close starts from the last point; controls do not widen the box
    Path src, out;
    src.m(0, 0).l(10, 0).l(10, 10).h().c(20, 50, 30, 50, 40, 10);
    flattenPath(src.p, out.p, &scale);
    ASSERT_GT(out.p.count, 5);
    EXPECT_GT(out.p.nodes[4].x, fx(10));
    EXPECT_LT(out.p.nodes[4].x, fx(20));
    EXPECT_LT(out.p.bbox.y1, fx(50));
    EXPECT_GT(out.p.bbox.y1, fx(30));
  }
  {  // depth 0 or below: one line to the end point
    Path out;
    pathMoveTo(out.p, 0, 0);
    flattenCubic({0, 0}, {fx(1), fx(5)}, {fx(2), fx(5)}, {fx(3), 0}, out.p, -3);
    flattenQuad({fx(3), 0}, {fx(4), fx(4)}, {fx(5), 0}, out.p, 0);
    ASSERT_EQ(3, out.p.count);
    EXPECT_EQ(fx(5), out.p.nodes[2].x);
  }
}

TEST(FlattenPath, StaysWithinAQuarterPixelOfTheCurve) {
  // A large arc at several scales: every chord midpoint is within 0.25 device
  // pixels of the true curve.
  for (double scale : {0.5, 1.0, 3.0, 10.0, 40.0}) {
    Path src, out;
    const double p[8] = {0, 0, 0, 55.2, 44.8, 100, 100, 100};
    src.m(p[0], p[1]).c(p[2], p[3], p[4], p[5], p[6], p[7]);
    const Fixed26 s = fx(scale);
    flattenPath(src.p, out.p, &s);
    auto bez = [&](double t, double* x, double* y) {
      const double u = 1 - t;
      *x = u * u * u * p[0] + 3 * u * u * t * p[2] + 3 * u * t * t * p[4] + t * t * t * p[6];
      *y = u * u * u * p[1] + 3 * u * u * t * p[3] + 3 * u * t * t * p[5] + t * t * t * p[7];
    };
    const int n = out.p.count - 1;
    double worst = 0;
    for (int i = 0; i < n; i++) {
      // The chord from node i to i+1 spans t in [i/n, (i+1)/n].
      for (int k = 0; k <= 8; k++) {
        const double t = (i + k / 8.0) / n;
        double x, y;
        bez(t, &x, &y);
        const double ax = dbl(out.p.nodes[i].x), ay = dbl(out.p.nodes[i].y);
        const double bx = dbl(out.p.nodes[i + 1].x), by = dbl(out.p.nodes[i + 1].y);
        const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
        const double dist = std::fabs((x - ax) * dy - (y - ay) * dx) / len;
        worst = std::max(worst, dist * scale);
      }
    }
    EXPECT_LT(worst, 0.25) << scale;
    RecordProperty("flatten_error_scale_" + std::to_string(int(scale * 10)), std::to_string(worst));
  }
}

// ---- stroking ----

double outlineArea(const PathData& p, int ppu = 8, int side = 800) { return maskArea(outlineMask(p, ppu, side, side)) / (ppu * ppu); }

TEST(Stroke, HorizontalLineGivesTwoSidesWithButtCaps) {
  Path src, out;
  src.m(0, 0).l(10, 0);
  strokeToOutline(src.p, fx(2), FIXED26_ONE, CAP_BUTT, JOIN_MITER, fx(10), out.p);
  ASSERT_EQ(6, out.p.count);
  const double want[6][3] = {{0, 0, -1}, {1, 0, 1}, {1, 10, 1}, {0, 10, 1}, {1, 10, -1}, {1, 0, -1}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(int(want[i][0]), out.p.nodes[i].type) << i;
    EXPECT_NEAR(want[i][1], dbl(out.p.nodes[i].x), 1e-6) << i;
    EXPECT_NEAR(want[i][2], dbl(out.p.nodes[i].y), 1e-6) << i;
  }
}

TEST(Stroke, LonePointsAreDotsWhateverTheCap) {
  for (int cap : {CAP_BUTT, CAP_ROUND, CAP_SQUARE}) {
    Path src, out;
    src.m(20, 20).l(20, 20);
    strokeToOutline(src.p, fx(10), FIXED26_ONE, cap, JOIN_MITER, fx(10), out.p);
    EXPECT_NEAR(M_PI * 25, outlineArea(out.p), 0.5) << cap;
  }
  Path single, out;
  single.m(3, 3);
  strokeToOutline(single.p, fx(2), FIXED26_ONE, CAP_BUTT, JOIN_MITER, fx(10), out.p);
  EXPECT_EQ(0, out.p.count);
}

TEST(Stroke, ClosingAndCaps) {
  {  // two points closed by a close node: an open line with caps at both ends
    Path src, out;
    src.m(10, 10).l(30, 10);
    pathAppendNode(src.p, PATH_CLOSE, 0, 0);
    strokeToOutline(src.p, fx(4), FIXED26_ONE, CAP_SQUARE, JOIN_MITER, fx(10), out.p);
    EXPECT_NEAR(24 * 4, outlineArea(out.p), 0.3);
  }
  {  // a triangle whose last point repeats the first is closed: no caps
    Path closed, open, o1, o2;
    closed.m(10, 10).l(50, 10).l(30, 40).l(10, 10);
    open.m(10, 10).l(50, 10).l(30, 40);
    strokeToOutline(closed.p, fx(2), FIXED26_ONE, CAP_BUTT, JOIN_BEVEL, fx(10), o1.p);
    strokeToOutline(open.p, fx(2), FIXED26_ONE, CAP_BUTT, JOIN_BEVEL, fx(10), o2.p);
    EXPECT_EQ(PATH_CLOSE, o1.p.nodes[o1.p.count - 1].type);
    EXPECT_NE(PATH_CLOSE, o2.p.nodes[o2.p.count - 1].type);
  }
}

TEST(Stroke, RoundStepsFollowTheDeviceRadiusAndAreCapped) {
  struct Case {
    double hs;  // half width times scale
    int joinPoints;  // of a 90 degree turn
  } table[] = {{10, 6}, {2, 4}};
  for (const Case& c : table) {
    Path out;
    roundJoin(out.p, {0, 0}, fx(c.hs), FIXED26_ONE, 0.0f, 1.5707964f);
    EXPECT_EQ(c.joinPoints, out.p.count) << c.hs;
  }
  struct CapCase {
    double hs;
    int steps;
  } caps[] = {{2.4, 3}, {10.6, 11}, {1e6, kMaxRoundSteps}};
  for (const CapCase& c : caps) {
    Path out;
    roundCap(out.p, {0, 0}, fx(1), fx(c.hs), 0.0f);
    EXPECT_EQ(c.steps + 1, out.p.count) << c.hs;
  }
  // A huge round join at a huge zoom: steps bounded, not billions of nodes.
  Path huge;
  roundJoin(huge.p, {0, 0}, fx(1e5), fx(1e5), 0.0f, 3.0f);
  EXPECT_EQ(kMaxRoundSteps + 1, huge.p.count);
}

TEST(Stroke, MiterLimits) {
  // 90 degree corner: the tip is h * sqrt 2 from the vertex; limit 1 bevels.
  Path tip, bevel;
  miterJoin(tip.p, {0, 0}, fx(1), fx(10), 0.0f, 4.712389f);
  ASSERT_EQ(1, tip.p.count);
  EXPECT_NEAR(std::sqrt(2.0), std::hypot(dbl(tip.p.nodes[0].x), dbl(tip.p.nodes[0].y)), 1e-5);
  miterJoin(bevel.p, {0, 0}, fx(1), fx(1), 0.0f, 4.712389f);
  EXPECT_EQ(2, bevel.p.count);
  // Limit 10: a turn of 170 degrees is bevelled, of 160 degrees mitred.
  const float deg = 3.1415927f / 180.0f;
  Path t170, t160;
  miterJoin(t170.p, {0, 0}, fx(1), fx(10), 0.0f, 6.2831855f - 170 * deg);
  miterJoin(t160.p, {0, 0}, fx(1), fx(10), 0.0f, 6.2831855f - 160 * deg);
  EXPECT_EQ(2, t170.p.count);
  EXPECT_EQ(1, t160.p.count);
}

TEST(Stroke, RectangleUnderAWidePenFillsSolid) {
  Path src, wide, narrow;
  src.m(20, 20).l(30, 20).l(30, 24).l(20, 24).h();
  strokeToOutline(src.p, fx(12), FIXED26_ONE, CAP_BUTT, JOIN_MITER, fx(10), wide.p);
  EXPECT_NEAR(22 * 16, outlineArea(wide.p), 0.5);
  strokeToOutline(src.p, fx(3), FIXED26_ONE, CAP_BUTT, JOIN_MITER, fx(10), narrow.p);
  EXPECT_NEAR(13 * 7 - 7 * 1, outlineArea(narrow.p), 0.5);
}

TEST(Stroke, ZeroWidthEnclosesNothing) {
  Path src, out;
  src.m(10, 10).l(40, 30).l(60, 10);
  strokeToOutline(src.p, 0, FIXED26_ONE, CAP_ROUND, JOIN_ROUND, fx(10), out.p);
  EXPECT_GT(out.p.count, 0);
  EXPECT_LT(outlineArea(out.p), 0.01);
}

TEST(Stroke, ReversePathKeepsCurvesAndCloses) {
  Path src, rev;
  src.m(0, 0).l(1, 0).c(2, 1, 3, 1, 4, 0).h();
  reversePath(src.p, rev.p);
  ASSERT_EQ(6, rev.p.count);
  EXPECT_EQ(PATH_MOVE, rev.p.nodes[0].type);
  EXPECT_EQ(fx(4), rev.p.nodes[0].x);
  EXPECT_EQ(fx(3), rev.p.nodes[1].x);  // second control first
  EXPECT_EQ(fx(2), rev.p.nodes[2].x);
  EXPECT_EQ(fx(1), rev.p.nodes[3].x);
  EXPECT_EQ(PATH_LINE, rev.p.nodes[4].type);
  EXPECT_EQ(0, rev.p.nodes[4].x);
  EXPECT_EQ(PATH_CLOSE, rev.p.nodes[5].type);
}

// ---- dashing ----

// The pieces of dashPath on a path as (start, end) x ranges along a
// horizontal line, or start points for others.
std::vector<std::pair<double, double>> pieces(const PathData& p) {
  std::vector<std::pair<double, double>> v;
  for (int i = 0; i < p.count; i++) {
    if (p.nodes[i].type == PATH_MOVE) {
      if (i + 1 < p.count && p.nodes[i + 1].type == PATH_LINE) v.push_back({dbl(p.nodes[i].x), dbl(p.nodes[i].x)});
    } else if (p.nodes[i].type == PATH_LINE && !v.empty()) {
      v.back().second = dbl(p.nodes[i].x);
    }
  }
  return v;
}

TEST(Dash, PiecesAlongALine) {
  struct Case {
    std::vector<double> dash;
    double phase;
    double length;
    std::vector<std::pair<double, double>> want;
  } table[] = {
      {{3, 2}, 0, 10, {{0, 3}, {5, 8}}},
      {{3, 2}, 4, 10, {{1, 4}, {6, 9}}},
      {{3, 2}, -1, 10, {{1, 4}, {6, 9}}},
      {{3, 2}, 4 + 5e6, 10, {{1, 4}, {6, 9}}},   // a phase of a million periods: taken modulo
      {{3, 2}, -1 - 5e6, 10, {{1, 4}, {6, 9}}},
      {{2}, 0, 7, {{0, 2}, {4, 6}}},
      {{2}, 4e6, 7, {{0, 2}, {4, 6}}},
      {{10, 5}, 0, 10, {{0, 10}}},
      {{5, 5}, 5, 10, {{5, 10}}},
      {{1, 0, 2}, 0, 10, {}},
      {{1, -1}, 0, 10, {}},
  };
  for (const auto& c : table) {
    Path src, out;
    src.m(0, 0).l(c.length, 0);
    std::vector<Fixed26> d;
    for (double e : c.dash) d.push_back(fx(e));
    Fixed26 phase = fx(c.phase);
    dashPath(src.p, d.data(), static_cast<int32_t>(d.size()), phase, out.p);
    const auto got = pieces(out.p);
    ASSERT_EQ(c.want.size(), got.size()) << c.dash.size() << " " << c.phase;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_NEAR(c.want[i].first, got[i].first, 1e-5);
      EXPECT_NEAR(c.want[i].second, got[i].second, 1e-5);
    }
  }
}

TEST(Dash, ClosedSquares) {
  Fixed26 d1[2] = {fx(10), fx(10)};
  Path sq, out;
  sq.m(0, 0).l(10, 0).l(10, 10).l(0, 10).h();
  Fixed26 phase = 0;
  dashPath(sq.p, d1, 2, phase, out.p);
  // Pieces along the first and third sides.
  int moves = 0;
  for (int i = 0; i < out.p.count; i++) moves += out.p.nodes[i].type == PATH_MOVE && i + 1 < out.p.count &&
                                                 out.p.nodes[i + 1].type == PATH_LINE;
  EXPECT_EQ(2, moves);
  // [15 10]: the last piece ends exactly at the first corner, separate from the first.
  Fixed26 d2[2] = {fx(15), fx(10)};
  Path out2;
  phase = 0;
  dashPath(sq.p, d2, 2, phase, out2.p);
  const PathNode& last = out2.p.nodes[out2.p.count - 1];
  EXPECT_EQ(PATH_LINE, last.type);
  EXPECT_EQ(0, last.x);
  EXPECT_EQ(0, last.y);
  EXPECT_EQ(PATH_MOVE, out2.p.nodes[0].type);
}

TEST(Dash, DotsOfZeroLengthDashes) {
  struct Case {
    double phase;
    std::vector<double> at;
  } table[] = {{0, {0, 4, 8}}, {2, {2, 6}}};
  for (const auto& c : table) {
    Path src, out;
    src.m(0, 0).l(10, 0);
    Fixed26 d[2] = {0, fx(4)};
    dashPathDots(src.p, d, 2, fx(c.phase), fx(1), FIXED26_ONE, out.p);
    std::vector<double> centres;
    for (int i = 0; i < out.p.count; i++)
      if (out.p.nodes[i].type == PATH_MOVE) centres.push_back(dbl(out.p.nodes[i].x) + 0.5);
    ASSERT_EQ(c.at.size(), centres.size()) << c.phase;
    for (size_t i = 0; i < centres.size(); i++) EXPECT_NEAR(c.at[i], centres[i], 1e-5);
  }
}

TEST(Dash, DriverShortcuts) {
  Path curve, out, solid;
  curve.m(0, 0).c(10, 20, 30, 20, 40, 0);
  const Fixed26 w = fx(2);
  {  // [3 0] with phase 5 strokes solid, curves flattened
    Fixed26 d[2] = {fx(3), 0};
    strokeDashed(curve.p, d, 2, fx(5), w, FIXED26_ONE, CAP_BUTT, JOIN_MITER, fx(10), out.p);
    Path flat;
    const Fixed26 one = FIXED26_ONE;
    flattenPath(curve.p, flat.p, &one);
    strokeToOutline(flat.p, w, one, CAP_BUTT, JOIN_MITER, fx(10), solid.p);
    ASSERT_EQ(solid.p.count, out.p.count);
  }
  {  // a period under 0.1 device pixel strokes solid instead of cutting millions of pieces
    Fixed26 d[2] = {fx(0.01), fx(0.01)};
    Path tiny;
    strokeDashed(curve.p, d, 2, 0, w, fx(2), CAP_BUTT, JOIN_MITER, fx(10), tiny.p);
    EXPECT_LT(tiny.p.count, 2000);
    EXPECT_NEAR(outlineArea(solid.p), outlineArea(tiny.p), 1.0);
  }
  {  // a negative element is rejected: nothing is painted
    Fixed26 d[2] = {fx(3), fx(-1)};
    Path neg;
    strokeDashed(curve.p, d, 2, 0, w, FIXED26_ONE, CAP_BUTT, JOIN_MITER, fx(10), neg.p);
    EXPECT_EQ(0, neg.p.count);
  }
  {  // single-point subpaths get a dot with every array
    Path pt, dot;
    pt.m(5, 5).l(5, 5);
    Fixed26 d[2] = {fx(3), fx(2)};
    strokeDashed(pt.p, d, 2, 0, fx(4), FIXED26_ONE, CAP_BUTT, JOIN_MITER, fx(10), dot.p);
    EXPECT_NEAR(M_PI * 4, outlineArea(dot.p), 0.3);
  }
  {  // a long path with a fine (but visible) pattern: the node count is bounded
    Path longLine, many;
    longLine.m(0, 0).l(1e6, 0);
    Fixed26 d[2] = {fx(0.06), fx(0.06)};
    Fixed26 phase = 0;
    dashPath(longLine.p, d, 2, phase, many.p);
    EXPECT_GE(many.p.count, kMaxDashNodes);
    EXPECT_LE(many.p.count, kMaxDashNodes + 2);
  }
}

}  // namespace
}  // namespace vex
