// Paths: appenders, the close rule, copying, transforms, smoothing, flattening,
// operator text and the growth rule, as tables of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/flatten.h"
#include "base/mem.h"
#include "base/path.h"

using namespace vex;

namespace {

// One unit is 2^26 = 67108864, so fx(0.5) is 33554432 and fx(32) is already 2^31, beyond 32 bits.
// The cast cuts toward zero; the values tested here are binary fractions, so nothing is lost.
constexpr Fixed26 fx(double v) { return static_cast<Fixed26>(v * 67108864.0); }

// Coordinates are in whole units, not fixed point. The exact comparison of doubles is sound
// because expected values such as -0.5 or 4.625 are binary fractions.
struct N {
  int32_t type;
  double x, y;
  bool operator==(const N& o) const { return type == o.type && x == o.x && y == o.y; }
};

std::ostream& operator<<(std::ostream& os, const N& n) {
  return os << "{" << n.type << ", " << n.x << ", " << n.y << "}";
}

struct Box {
  double x0, y0, x1, y1;
};

// The edges are inverted, least at the 32-bit maximum and greatest at the minimum, so the first
// point included sets all four. This is also the box pathInit leaves.
const Box EMPTY = {2147483647.0, 2147483647.0, -2147483648.0, -2147483648.0};

// A path holding these nodes, its box widened by every non-close node (what the
// appenders would have made).
PathData build(const std::vector<N>& nodes) {
  PathData p;
  pathInit(p);
  for (const N& n : nodes) {
    // A close node stores 0, 0 as filler. Including it would pull the origin into the box: the
    // triangle 1,2 to 3,4 would get 0,0,3,4 instead of 1,2,3,4.
    if (n.type != PATH_CLOSE) rectInclude(p.bbox, fx(n.x), fx(n.y));
    // With no input nodes this never runs, so the path has no block and its capacity stays 0;
    // several cases depend on that.
    pathAppendNode(p, n.type, fx(n.x), fx(n.y));
  }
  return p;
}

// Reads just the first p.count nodes, so an operation that lowers the count also narrows what is
// compared.
std::vector<N> nodesOf(const PathData& p) {
  std::vector<N> out;
  for (int32_t i = 0; i < p.count; ++i)
    out.push_back({p.nodes[i].type, p.nodes[i].x / 67108864.0, p.nodes[i].y / 67108864.0});
  return out;
}

void expectBox(const PathData& p, const Box& b, const std::string& what) {
  EXPECT_EQ(p.bbox.x0, fx(b.x0)) << what;
  EXPECT_EQ(p.bbox.y0, fx(b.y0)) << what;
  EXPECT_EQ(p.bbox.x1, fx(b.x1)) << what;
  EXPECT_EQ(p.bbox.y1, fx(b.y1)) << what;
}

// A path with room for n nodes and none in use (box empty).
PathData withRoom(int32_t n) {
  PathData p;
  pathInit(p);
  // The path takes over this block and the caller's pathReset ends its life. Only capacity is
  // raised; count stays 0, so the unset node memory must not be read.
  p.nodes = static_cast<PathNode*>(memAlloc(sizeof(PathNode) * n));
  p.capacity = n;
  return p;
}

// One case: an operation on a path built from `input` (or on `start` when
// given), then the nodes, box and capacity it must leave.
struct Case {
  std::string what;
  std::vector<N> input;
  // May replace the whole path with a prepared one, but then `input` must be empty: otherwise the
  // block that build made would be overwritten and lost.
  std::function<void(PathData&)> op;
  std::vector<N> want;
  Box box;
  int32_t capacity;  // -1: not checked
};

// One auto declaration deduces one type, so the five constants must share it.
const auto M = PATH_MOVE, L = PATH_LINE, Q = PATH_QUAD, C = PATH_CUBIC, H = PATH_CLOSE;

// Failures are reported with EXPECT and the case's label, so a bad case neither hides the later
// ones nor skips the pathReset that frees its block.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    PathData p = build(c.input);
    c.op(p);
    EXPECT_EQ(nodesOf(p), c.want) << c.what;
    expectBox(p, c.box, c.what);
    if (c.capacity >= 0) {
      EXPECT_EQ(p.capacity, c.capacity) << c.what;
    }
    pathReset(p);
  }
}

// A curve is stored as its control points under the curve type and its end point as a line node,
// and the box takes in control points too: the quad with control 4,-2 gives y0 = -2. A close is
// dropped when the path has fewer than three nodes or already ends in a close.
TEST(Path, AppendersAndCloseRule) {
  const std::vector<Case> cases = {
      {"rect on empty path", {}, [](PathData& p) { appendRectToPath(p, {fx(1), fx(2), fx(3), fx(4)}); },
       {{M, 1, 4}, {L, 1, 2}, {L, 3, 2}, {L, 3, 4}, {H, 0, 0}}, {1, 2, 3, 4}, 256},
      {"curve on empty path", {}, [](PathData& p) { pathCurveTo(p, fx(2), fx(3), fx(4), fx(-1), fx(5), fx(6)); },
       {{C, 2, 3}, {C, 4, -1}, {L, 5, 6}}, {2, -1, 5, 6}, 256},
      {"quad", {{M, 0, 0}}, [](PathData& p) { pathQuadTo(p, fx(4), fx(-2), fx(1), fx(1)); },
       {{M, 0, 0}, {Q, 4, -2}, {L, 1, 1}}, {0, -2, 4, 1}, 256},
      {"close on two nodes", {{M, 0, 0}, {L, 1, 0}}, [](PathData& p) { pathClose(p); },
       {{M, 0, 0}, {L, 1, 0}}, {0, 0, 1, 0}, 256},
      {"close after close", {{M, 0, 0}, {L, 1, 0}, {L, 1, 1}, {H, 0, 0}}, [](PathData& p) { pathClose(p); },
       {{M, 0, 0}, {L, 1, 0}, {L, 1, 1}, {H, 0, 0}}, {0, 0, 1, 1}, 256},
      {"close without block", {}, [](PathData& p) { pathClose(p); }, {}, EMPTY, 0},
      {"curveToV from the current point", {{M, 1, 1}},
       [](PathData& p) { pathCurveToV(p, fx(2), fx(3), fx(4), fx(-1)); },
       {{M, 1, 1}, {C, 1, 1}, {C, 2, 3}, {L, 4, -1}}, {1, -1, 4, 3}, 256},
      // No current point: dropped without reading before the block.
      {"curveToV on a path without block", {}, [](PathData& p) { pathCurveToV(p, fx(2), fx(3), fx(4), fx(-1)); },
       {}, EMPTY, 0},
      {"curveToV on a path with a block but no nodes", {},
       [](PathData& p) {
         // Here the block exists but holds no node, so testing the pointer alone would not reveal
         // that there is no current point. Capacity 10 afterwards shows that nothing was grown.
         p = withRoom(10);
         pathCurveToV(p, fx(2), fx(3), fx(4), fx(-1));
       },
       {}, EMPTY, 10},
  };
  runCases(cases);
}

// The corner becomes a quad's control point, and the curve ends at the midpoint of the last side:
// corner 4,0 between 0,0 and 4,4 gives 2,0 and 4,2. After a move a line to the first midpoint is
// added; after a line the curve starts at that node itself. The midpoints lie inside the old box,
// so it does not change.
TEST(Path, SmoothTail) {
  const auto smooth = [](PathData& p) { smoothPathTail(p); };
  const std::vector<Case> cases = {
      {"after a move", {{M, 0, 0}, {L, 4, 0}, {L, 4, 4}}, smooth,
       {{M, 0, 0}, {L, 2, 0}, {Q, 4, 0}, {L, 4, 2}, {L, 4, 4}}, {0, 0, 4, 4}, 256},
      {"after a line", {{L, 0, 0}, {L, 4, 0}, {L, 4, 4}}, smooth,
       {{L, 0, 0}, {Q, 4, 0}, {L, 4, 2}, {L, 4, 4}}, {0, 0, 4, 4}, 256},
      {"third-last is a curve node", {{M, 0, 0}, {Q, 1, 1}, {L, 4, 0}, {L, 4, 4}}, smooth,
       {{M, 0, 0}, {Q, 1, 1}, {L, 4, 0}, {L, 4, 4}}, {0, 0, 4, 4}, 256},
      {"two nodes", {{M, 0, 0}, {L, 4, 0}}, smooth, {{M, 0, 0}, {L, 4, 0}}, {0, 0, 4, 0}, 256},
      {"odd midpoints floor", {{M, -1, 0}, {L, 0, 0}, {L, 1, 0}}, smooth,
       {{M, -1, 0}, {L, -0.5, 0}, {Q, 0, 0}, {L, 0.5, 0}, {L, 1, 0}}, {-1, 0, 1, 0}, 256},
  };
  runCases(cases);
}

TEST(Path, CopyPath) {
  // Both final moves must go, not just the last. The built box reaches 1,-3 to 9,9 because of
  // them, so the expected 1,1,5,1 shows it is computed anew.
  const std::vector<N> src1 = {{M, 1, 1}, {L, 5, 1}, {H, 0, 0}, {M, 9, 9}, {M, 8, -3}};
  const std::vector<Case> cases = {
      {"trailing moves dropped, box rebuilt", {},
       [&](PathData& p) {
         PathData s = build(src1);
         copyPath(s, p);
         pathReset(s);
       },
       {{M, 1, 1}, {L, 5, 1}, {H, 0, 0}}, {1, 1, 5, 1}, 256},
      {"into a block with room", {},
       [](PathData& p) {
         PathData s = build({{L, 1, 1}, {M, 5, 1}});
         // Room for 300 nodes is enough, so this block is kept and its capacity is not cut to 256.
         p = withRoom(300);
         copyPath(s, p);
         pathReset(s);
       },
       {{L, 1, 1}}, {1, 1, 1, 1}, 300},
      {"empty source, destination without block keeps its box", {},
       [](PathData& p) {
         PathData s = build({});
         // This box matches no node, which tells a copied box from one left alone or rebuilt. The
         // source has no block, so it needs no pathReset.
         s.bbox = {fx(7), fx(7), fx(8), fx(8)};
         p.bbox = {fx(1), fx(2), fx(3), fx(4)};
         copyPath(s, p);
       },
       {}, {1, 2, 3, 4}, 0},
      {"empty source, destination with block takes its box", {{M, 1, 1}, {L, 2, 2}},
       [](PathData& p) {
         PathData s = build({});
         s.bbox = {fx(7), fx(7), fx(8), fx(8)};
         copyPath(s, p);
       },
       {}, {7, 7, 8, 8}, 256},
      {"300 nodes into room for 10", {},
       [](PathData& p) {
         std::vector<N> many;
         for (int i = 0; i < 300; ++i) many.push_back({L, double(i), 0});
         PathData s = build(many);
         // Ten slots are too few; the result has 512, the same capacity that appending 300 nodes
         // to an empty path reaches (0, 256, 512).
         p = withRoom(10);
         copyPath(s, p);
         EXPECT_EQ(p.count, 300);
         pathReset(s);
         // The box, still reaching 299, vouches for the nodes left out of the comparison.
         p.count = 1;  // compare the first node only
       },
       {{L, 0, 0}}, {0, 0, 299, 0}, 512},
  };
  runCases(cases);
}

TEST(Path, Transforms) {
  const std::vector<N> tri = {{M, 1, 2}, {L, 3, 4}, {H, 0, 0}};
  // The matrix is captured by value because the returned function runs after tf has returned. Its
  // order is a, b, c, d, e, f with x' = ax + cy + e and y' = bx + dy + f: 1,2 under the rotation
  // gives -2,1. Close nodes keep their 0, 0.
  auto tf = [](Matrix m) { return [m](PathData& p) { transformPath(p, m); }; };
  const std::vector<Case> cases = {
      {"rotation rebuilds the box", tri, tf({0, fx(1), fx(-1), 0, 0, 0}),
       {{M, -2, 1}, {L, -4, 3}, {H, 0, 0}}, {-4, 1, -2, 3}, 256},
      {"identity leaves even a stale box", tri,
       [](PathData& p) {
         // A deliberately wrong box: if the identity still rebuilt it, the result would be
         // 1,2,3,4.
         p.bbox = {fx(9), fx(9), fx(9), fx(9)};
         transformPath(p, MATRIX_IDENTITY);
       },
       {{M, 1, 2}, {L, 3, 4}, {H, 0, 0}}, {9, 9, 9, 9}, 256},
      {"mirror", {{M, 1, 2}, {L, 3, 4}}, tf({fx(-1), 0, 0, fx(1), 0, 0}), {{M, -1, 2}, {L, -3, 4}}, {-3, 2, -1, 4},
       256},
      {"translation shifts the box", tri, tf({fx(1), 0, 0, fx(1), fx(10), fx(-1)}),
       {{M, 11, 1}, {L, 13, 3}, {H, 0, 0}}, {11, 1, 13, 3}, 256},
      {"scale and translate", tri, tf({fx(2), 0, 0, fx(-0.5), fx(1), fx(1)}),
       {{M, 3, 0}, {L, 7, -1}, {H, 0, 0}}, {3, -1, 7, 0}, 256},
      {"scalePath negative", tri, [](PathData& p) { scalePath(p, fx(-2), fx(3)); },
       {{M, -2, 6}, {L, -6, 12}, {H, 0, 0}}, {-6, 6, -2, 12}, 256},
  };
  runCases(cases);
}

// At depth 1 each curve is cut at its middle. The quad 0,0 4,0 4,4 passes (0 + 8 + 4) / 4 = 3 and
// (0 + 0 + 4) / 4 = 1; the cubic passes 1,6. In the close case the first close comes after two
// nodes and is dropped, the second after five is kept, and the third follows a close and is
// dropped.
TEST(Path, FlattenCopy) {
  const std::vector<N> curves = {{M, 0, 0}, {Q, 4, 0}, {L, 4, 4}, {C, 0, 4}, {C, 0, 8}, {L, 4, 8}, {H, 0, 0}};
  auto fl = [](std::vector<N> src, int depth) {
    return [src, depth](PathData& p) {
      PathData s = build(src);
      flattenPathCopy(s, p, depth);
      // The source is released before the result is compared, so the flattened path must own its
      // nodes.
      pathReset(s);
    };
  };
  const std::vector<Case> cases = {
      {"depth 1", {}, fl(curves, 1), {{M, 0, 0}, {L, 3, 1}, {L, 4, 4}, {L, 1, 6}, {L, 4, 8}, {H, 0, 0}},
       {0, 0, 4, 8}, 256},
      {"depth 0", {}, fl(curves, 0), {{M, 0, 0}, {L, 4, 4}, {L, 4, 8}, {H, 0, 0}}, {0, 0, 4, 8}, 256},
      {"negative depth", {}, fl(curves, -5), {{M, 0, 0}, {L, 4, 4}, {L, 4, 8}, {H, 0, 0}}, {0, 0, 4, 8}, 256},
      {"depth 2",
       {},
       fl(curves, 2),
       {{M, 0, 0}, {L, 1.75, 0.25}, {L, 3, 1}, {L, 3.75, 2.25}, {L, 4, 4}, {L, 1.75, 4.625}, {L, 1, 6},
        {L, 1.75, 7.375}, {L, 4, 8}, {H, 0, 0}},
       {0, 0, 4, 8},
       256},
      {"close rule counts the whole path", {},
       fl({{M, 0, 0}, {L, 4, 0}, {H, 0, 0}, {M, 1, 1}, {L, 2, 2}, {L, 3, 1}, {H, 0, 0}, {H, 0, 0}}, 1),
       {{M, 0, 0}, {L, 4, 0}, {M, 1, 1}, {L, 2, 2}, {L, 3, 1}, {H, 0, 0}}, {0, 0, 4, 2}, 256},
      {"curve before any move starts at the origin", {}, fl({{Q, 4, 0}, {L, 4, 4}}, 1), {{L, 3, 1}, {L, 4, 4}},
       {3, 1, 4, 4}, 256},
      {"destination block reused", {{L, 9, 9}, {L, 9, 9}}, fl({{M, 1, 1}, {L, 2, 2}}, 1), {{M, 1, 1}, {L, 2, 2}},
       {1, 1, 2, 2}, 256},
      // A curve whose trailing nodes are missing is not read past the count.
      {"cut-short cubic", {}, fl({{M, 0, 0}, {L, 1, 1}, {C, 5, 5}}, 3), {{M, 0, 0}, {L, 1, 1}}, {0, 0, 1, 1}, 256},
  };
  runCases(cases);
}

TEST(Path, FlattenersAppendExactlyTwoToTheDepthLines) {
  struct {
    int depth;
    int32_t lines;
  } rows[] = {{-1, 1}, {0, 1}, {1, 2}, {3, 8}, {7, 128}};
  for (const auto& r : rows) {
    PathData p;
    pathInit(p);
    // The start point is not appended, only the ends of the lines, so depth 0 gives one node at
    // 20,0.
    flattenQuad({0, 0}, {fx(10), fx(20)}, {fx(20), 0}, p, r.depth);
    EXPECT_EQ(p.count, r.lines) << "quad depth " << r.depth;
    EXPECT_EQ(nodesOf(p).back(), (N{L, 20, 0}));
    // Control points sticking out do not widen the box: the curve peaks at 10.
    EXPECT_LE(p.bbox.y1, fx(10)) << r.depth;
    // Goes on from where the quad ended, in the same path, hence twice the line count.
    flattenCubic({fx(20), 0}, {fx(20), fx(-30)}, {0, fx(-30)}, {0, 0}, p, r.depth);
    EXPECT_EQ(p.count, 2 * r.lines) << "cubic depth " << r.depth;
    EXPECT_EQ(nodesOf(p).back(), (N{L, 0, 0}));
    EXPECT_GE(p.bbox.y0, fx(-22.5)) << r.depth;  // the cubic's lowest point
    pathReset(p);
  }
}

TEST(Path, OperatorText) {
  struct {
    std::vector<N> nodes;
    // A path without nodes yields a null pointer, not an empty string.
    const char* want;  // null: no text
  } rows[] = {
      {{{M, 1, 2}, {L, 3, 4}, {H, 0, 0}}, "1.000 2.000 m\r\n3.000 4.000 l\r\nh\r\n"},
      {{{M, 0, 0}, {Q, 4, 0}, {L, 4, 4}}, "0.000000 0.000000 m\r\n4.000 0.000000 4.000 4.000 v\r\n"},
      {{{M, -0.5, 12.25}, {C, 1, 2}, {C, 3, 4}, {L, 5, 6}, {7, 0, 0}},
       "-0.5000 12.25 m\r\n1.000 2.000 3.000 4.000 5.000 6.000 c\r\nh\r\n"},
      {{{M, 1, 1}, {C, 2, 2}}, "1.000 1.000 m\r\n"},  // cut-short curve is not written
      {{}, nullptr},
  };
  for (const auto& r : rows) {
    PathData p = build(r.nodes);
    char* text = pathToOperators(p);
    if (!r.want) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, r.want);
    }
    // For the row without nodes this passes null, which memFree has to accept.
    memFree(text);
    pathReset(p);
  }
  // The text block size is computed in 64 bits: 2^31 - 1 nodes need about 200 GB.
  EXPECT_EQ(pathOperatorTextSize(INT32_MAX), size_t(214748364800));
  // Both sizes equal 100 * (count + 1): 4 * 100 here, and 2^31 * 100 for the largest count.
  EXPECT_EQ(pathOperatorTextSize(3), size_t(400));
}

// The step is 256 below 16384, 512 below 32768, 1024 below 65536, and from there half the
// capacity: 65536 + 32768 = 98304. Results are capped at INT32_MAX, and 0 means no growth is
// possible.
TEST(Path, GrowthRule) {
  struct {
    int32_t from;
    int64_t to;
  } rows[] = {{0, 256},        {256, 512},       {16383, 16639},  {16384, 16896},
              {32767, 33279},  {32768, 33792},   {65535, 66559},  {65536, 98304},
              {1 << 20, 3 << 19}, {INT32_MAX - 1024, INT32_MAX}, {INT32_MAX - 1023, INT32_MAX}, {INT32_MAX, 0}};
  for (const auto& r : rows) EXPECT_EQ(pathGrownCapacity(r.from), r.to) << r.from;

  PathData p;
  pathInit(p);
  std::vector<std::pair<int32_t, int32_t>> seen;  // (count before append, capacity after)
  // Runs past 32768, where the step becomes 1024, and stops before 33792, so that is the last
  // growth seen.
  for (int32_t i = 0; i < 33000; ++i) {
    const int32_t before = p.capacity;
    pathLineTo(p, fx(i), 0);
    if (p.capacity != before) seen.push_back({i, p.capacity});
  }
  EXPECT_EQ(seen.front(), (std::pair<int32_t, int32_t>(0, 256)));
  EXPECT_EQ(seen[1], (std::pair<int32_t, int32_t>(256, 512)));
  EXPECT_EQ(seen.back(), (std::pair<int32_t, int32_t>(32768, 33792)));
  EXPECT_EQ(p.count, 33000);
  EXPECT_EQ(p.nodes[32999].x, fx(32999));
  pathReset(p);
  EXPECT_EQ(p.nodes, nullptr);
  EXPECT_EQ(p.capacity, 0);
}

// A path whose block is full at the largest node count: the next growth cannot
// be counted in 32 bits and is refused, by the growth-failure rule.
PathData fullAtLimit() {
  PathData p;
  pathInit(p);
  // The memory holds a single node although count and capacity claim INT32_MAX. Only operations
  // that are refused before touching a later node may use this path.
  p.nodes = static_cast<PathNode*>(memAlloc(sizeof(PathNode)));
  p.nodes[0] = {PATH_MOVE, 0, 0};
  p.count = INT32_MAX;
  p.capacity = INT32_MAX;
  rectInclude(p.bbox, 0, 0);
  return p;
}

// A refused growth drops the old block and its nodes but keeps the box, which is still widened by
// the points given: 0,0 with 2,3 4,-1 5,6 becomes 0,-1,5,6. The rectangle loses its opening move,
// then its three lines start a new block and are enough for the close to be accepted.
TEST(Path, GrowthFailure) {
  const std::vector<Case> cases = {
      {"curve dropped whole; next line starts a new block", {},
       [](PathData& p) {
         p = fullAtLimit();
         pathCurveTo(p, fx(2), fx(3), fx(4), fx(-1), fx(5), fx(6));
         EXPECT_EQ(p.count, 0);
         EXPECT_EQ(p.capacity, 0);
         EXPECT_EQ(p.nodes, nullptr);
         pathLineTo(p, fx(1), fx(1));
       },
       {{L, 1, 1}}, {0, -1, 5, 6}, 256},
      {"quad dropped whole", {},
       [](PathData& p) {
         p = fullAtLimit();
         pathQuadTo(p, fx(2), fx(3), fx(4), fx(5));
       },
       {}, {0, 0, 4, 5}, 0},
      {"rectangle goes on with its lines", {},
       [](PathData& p) {
         p = fullAtLimit();
         appendRectToPath(p, {fx(1), fx(2), fx(3), fx(4)});
       },
       {{L, 1, 2}, {L, 3, 2}, {L, 3, 4}, {H, 0, 0}}, {0, 0, 3, 4}, 256},
      {"copy of a path too large to count leaves the destination empty", {{M, 1, 1}, {L, 2, 2}},
       [](PathData& p) {
         // The copy has to be refused on the count alone, before any node past the first is read.
         PathData s = fullAtLimit();
         copyPath(s, p);
         pathReset(s);
       },
       {}, EMPTY, 0},
  };
  runCases(cases);
}

}  // namespace
