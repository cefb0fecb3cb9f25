// Line endings: the nodes of every style against an independent model
// (tests/fixtures/annots/make_line_endings_cases.py), the names, the styles
// that draw nothing, paths that already hold nodes and a path that cannot grow.
#include "annots/line_endings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/mem.h"

namespace vex {
namespace {

struct Node {
  int32_t type;
  int64_t x;
  int64_t y;
};

struct EndingCase {
  const char* label;
  int32_t style;
  int64_t width;
  int64_t ex, ey, qx, qy;
  int64_t movedX, movedY;
  std::vector<Node> outline;
  std::vector<Node> interior;
};

const EndingCase kCases[] = {
#include "line_endings_cases.inc"
};

// With glibc's single-precision sine, cosine and arc tangent (correctly
// rounded, as the model's) the nodes agree to the bit; the few units left
// are room for another math library.
int64_t tolerance(int64_t) { return 4; }

struct OwnedPath {
  PathData p;
  OwnedPath() { pathInit(p); }
  ~OwnedPath() { pathReset(p); }
};

void expectNodes(const PathData& path, int32_t from, const std::vector<Node>& want, int64_t tol, const char* what,
                 const char* label) {
  ASSERT_EQ(path.count - from, static_cast<int32_t>(want.size())) << label << " " << what;
  for (size_t i = 0; i < want.size(); ++i) {
    const PathNode& n = path.nodes[from + static_cast<int32_t>(i)];
    EXPECT_EQ(n.type, want[i].type) << label << " " << what << " node " << i;
    EXPECT_NEAR(static_cast<double>(n.x), static_cast<double>(want[i].x), static_cast<double>(tol))
        << label << " " << what << " node " << i << " x";
    EXPECT_NEAR(static_cast<double>(n.y), static_cast<double>(want[i].y), static_cast<double>(tol))
        << label << " " << what << " node " << i << " y";
  }
}

// The box of the nodes appended (close nodes excluded), as the model gives them.
void expectBox(const PathData& path, const std::vector<Node>& want, int64_t tol, const char* label) {
  FixedRect box;
  rectSetEmpty(box);
  for (const Node& n : want) {
    if (n.type != PATH_CLOSE) rectInclude(box, n.x, n.y);
  }
  EXPECT_NEAR(static_cast<double>(path.bbox.x0), static_cast<double>(box.x0), static_cast<double>(tol)) << label;
  EXPECT_NEAR(static_cast<double>(path.bbox.y0), static_cast<double>(box.y0), static_cast<double>(tol)) << label;
  EXPECT_NEAR(static_cast<double>(path.bbox.x1), static_cast<double>(box.x1), static_cast<double>(tol)) << label;
  EXPECT_NEAR(static_cast<double>(path.bbox.y1), static_cast<double>(box.y1), static_cast<double>(tol)) << label;
}

TEST(LineEndings, NodesOfEveryStyleMatchTheModel) {
  for (const EndingCase& c : kCases) {
    OwnedPath outline, interior;
    FixedPoint end = {c.ex, c.ey};
    const FixedPoint toward = {c.qx, c.qy};
    const Fixed26 width = c.width;
    ASSERT_EQ(buildLineEnding(outline.p, interior.p, end, toward, c.style, width), Status::ok) << c.label;
    const int64_t tol = tolerance(c.width);
    EXPECT_NEAR(static_cast<double>(end.x), static_cast<double>(c.movedX), static_cast<double>(tol)) << c.label;
    EXPECT_NEAR(static_cast<double>(end.y), static_cast<double>(c.movedY), static_cast<double>(tol)) << c.label;
    expectNodes(outline.p, 0, c.outline, tol, "outline", c.label);
    expectNodes(interior.p, 0, c.interior, tol, "interior", c.label);
    if (!c.outline.empty()) expectBox(outline.p, c.outline, tol, c.label);
    if (!c.interior.empty()) expectBox(interior.p, c.interior, tol, c.label);
    if (c.outline.empty()) {
      EXPECT_EQ(outline.p.bbox.x0, RECT_EMPTY_MIN) << c.label;
      EXPECT_EQ(outline.p.bbox.x1, RECT_EMPTY_MAX) << c.label;
    }
  }
}

TEST(LineEndings, WorkedValuesAtZeroDegrees) {
  // The readable values of the 0-degree line from (0, 0) toward (100, 0).
  struct Want {
    int32_t style;
    int32_t node;
    double x, y;
  };
  const Want wants[] = {
      {LINE_END_OPEN_ARROW, 0, 9.7942, 4.5},    {LINE_END_OPEN_ARROW, 1, 2, 0},
      {LINE_END_CLOSED_ARROW, 2, 9.7942, -4.5}, {LINE_END_SQUARE, 0, -2, -3},
      {LINE_END_CIRCLE, 1, -2, -1.6554},        {LINE_END_CIRCLE, 2, -0.6554, -3},
      {LINE_END_BUTT, 0, 0, 3},                 {LINE_END_BUTT, 1, 0, -3},
      {LINE_END_DIAMOND, 1, 1, -3},             {LINE_END_R_OPEN_ARROW, 0, -8.7942, -4.5},
      {LINE_END_SLASH, 0, 4.5, 7.7942},         {LINE_END_SLASH, 1, -4.5, -7.7942},
  };
  for (const Want& w : wants) {
    OwnedPath outline, interior;
    FixedPoint end = {0, 0};
    const Fixed26 width = FIXED26_ONE;
    ASSERT_EQ(buildLineEnding(outline.p, interior.p, end, {100 * FIXED26_ONE, 0}, w.style, width), Status::ok);
    ASSERT_GT(outline.p.count, w.node);
    EXPECT_NEAR(fixedToFloat(outline.p.nodes[w.node].x), w.x, 0.00006) << lineEndingName(w.style);
    EXPECT_NEAR(fixedToFloat(outline.p.nodes[w.node].y), w.y, 0.00006) << lineEndingName(w.style);
  }
}

TEST(LineEndings, EqualPointsDrawAsIfTheOtherPointLayToTheRight) {
  for (int32_t style = 1; style <= 9; ++style) {
    OwnedPath a1, a2, b1, b2;
    FixedPoint ea = {5 * FIXED26_ONE, 7 * FIXED26_ONE};
    FixedPoint eb = ea;
    const Fixed26 w = 2 * FIXED26_ONE;
    ASSERT_EQ(buildLineEnding(a1.p, a2.p, ea, ea, style, w), Status::ok);
    ASSERT_EQ(buildLineEnding(b1.p, b2.p, eb, {6 * FIXED26_ONE, 7 * FIXED26_ONE}, style, w), Status::ok);
    EXPECT_EQ(ea.x, eb.x) << style;
    EXPECT_EQ(ea.y, eb.y) << style;
    ASSERT_EQ(a1.p.count, b1.p.count) << style;
    ASSERT_EQ(a2.p.count, b2.p.count) << style;
    for (int32_t i = 0; i < a1.p.count; ++i) {
      EXPECT_EQ(a1.p.nodes[i].x, b1.p.nodes[i].x) << style << " node " << i;
      EXPECT_EQ(a1.p.nodes[i].y, b1.p.nodes[i].y) << style << " node " << i;
    }
  }
}

TEST(LineEndings, StylesOutsideTheTableDrawNothing) {
  for (int32_t style : {0, -1, 10, 11, INT32_MIN, INT32_MAX}) {
    OwnedPath outline, interior;
    FixedPoint end = {3 * FIXED26_ONE, 4 * FIXED26_ONE};
    const Fixed26 w = FIXED26_ONE;
    ASSERT_EQ(buildLineEnding(outline.p, interior.p, end, {0, 0}, style, w), Status::ok);
    EXPECT_EQ(outline.p.count, 0) << style;
    EXPECT_EQ(interior.p.count, 0) << style;
    EXPECT_EQ(outline.p.nodes, nullptr) << style;
    EXPECT_EQ(end.x, 3 * FIXED26_ONE) << style;
    EXPECT_EQ(end.y, 4 * FIXED26_ONE) << style;
  }
}

TEST(LineEndings, WidthZeroPutsEveryNodeOnTheEndPoint) {
  OwnedPath outline, interior;
  FixedPoint end = {3 * FIXED26_ONE, 4 * FIXED26_ONE};
  const Fixed26 w = 0;
  ASSERT_EQ(buildLineEnding(outline.p, interior.p, end, {50 * FIXED26_ONE, 4 * FIXED26_ONE}, LINE_END_CLOSED_ARROW, w),
            Status::ok);
  for (const PathData* p : {&outline.p, &interior.p}) {
    ASSERT_EQ(p->count, 4);
    const int32_t types[] = {PATH_MOVE, PATH_LINE, PATH_LINE, PATH_CLOSE};
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(p->nodes[i].type, types[i]);
      EXPECT_EQ(p->nodes[i].x, 3 * FIXED26_ONE);
      EXPECT_EQ(p->nodes[i].y, 4 * FIXED26_ONE);
    }
    EXPECT_EQ(p->nodes[3].type, PATH_CLOSE);
  }
  EXPECT_EQ(end.x, 3 * FIXED26_ONE);
  EXPECT_EQ(end.y, 4 * FIXED26_ONE);
}

TEST(LineEndings, NodesAlreadyInThePathsStay) {
  // The Line's outline holds the line itself before its two endings.
  OwnedPath outline, interior;
  pathMoveTo(outline.p, 10 * FIXED26_ONE, 10 * FIXED26_ONE);
  pathLineTo(outline.p, 110 * FIXED26_ONE, 10 * FIXED26_ONE);
  pathMoveTo(interior.p, -50 * FIXED26_ONE, 0);
  FixedPoint s = {10 * FIXED26_ONE, 10 * FIXED26_ONE};
  FixedPoint t = {110 * FIXED26_ONE, 10 * FIXED26_ONE};
  const Fixed26 w = FIXED26_ONE;
  ASSERT_EQ(buildLineEnding(outline.p, interior.p, s, t, LINE_END_CLOSED_ARROW, w), Status::ok);
  ASSERT_EQ(buildLineEnding(outline.p, interior.p, t, s, LINE_END_SQUARE, w), Status::ok);
  ASSERT_EQ(outline.p.count, 2 + 4 + 5);
  EXPECT_EQ(outline.p.nodes[0].type, PATH_MOVE);
  EXPECT_EQ(outline.p.nodes[0].x, 10 * FIXED26_ONE);
  EXPECT_EQ(outline.p.nodes[1].x, 110 * FIXED26_ONE);
  EXPECT_EQ(outline.p.nodes[5].type, PATH_CLOSE);
  EXPECT_EQ(outline.p.nodes[10].type, PATH_CLOSE);
  // The interior's first node counts toward the close rule and stays first.
  ASSERT_EQ(interior.p.count, 1 + 4 + 5);
  EXPECT_EQ(interior.p.nodes[0].x, -50 * FIXED26_ONE);
  EXPECT_EQ(interior.p.bbox.x0, -50 * FIXED26_ONE);
  // The second call took its direction from the start as the first call moved it.
  EXPECT_EQ(s.x, 11 * FIXED26_ONE);
  EXPECT_EQ(t.x, 109 * FIXED26_ONE);
  EXPECT_EQ(outline.p.bbox.x0, 10 * FIXED26_ONE);
  EXPECT_EQ(outline.p.bbox.x1, 112 * FIXED26_ONE);
}

TEST(LineEndings, AShortLineTurnsTheSecondEnding) {
  // A start ending moves the start past the end of a line shorter than w: the
  // second call then points the other way.
  OwnedPath outline, interior;
  FixedPoint s = {0, 0};
  FixedPoint t = {FIXED26_ONE / 2, 0};
  const Fixed26 w = FIXED26_ONE;
  ASSERT_EQ(buildLineEnding(outline.p, interior.p, s, t, LINE_END_SQUARE, w), Status::ok);
  EXPECT_EQ(s.x, FIXED26_ONE);
  ASSERT_EQ(buildLineEnding(outline.p, interior.p, t, s, LINE_END_OPEN_ARROW, w), Status::ok);
  EXPECT_EQ(t.x, FIXED26_ONE / 2 + FIXED26_ONE);  // moved by w toward the moved start, to +x
}

TEST(LineEndings, APathThatCannotGrowKeepsNothingAndIsReported) {
  // A path whose block is at the largest count a path can hold: the next
  // node cannot be stored. Nothing is appended after the failure, so no
  // later node starts a fresh block without the ones before it.
  OwnedPath outline, interior;
  outline.p.nodes = static_cast<PathNode*>(memAlloc(4 * sizeof(PathNode)));
  ASSERT_NE(outline.p.nodes, nullptr);
  outline.p.count = INT32_MAX;
  outline.p.capacity = INT32_MAX;
  FixedPoint end = {0, 0};
  const Fixed26 w = FIXED26_ONE;
  EXPECT_EQ(buildLineEnding(outline.p, interior.p, end, {100 * FIXED26_ONE, 0}, LINE_END_CIRCLE, w),
            Status::noMemory);
  EXPECT_EQ(outline.p.count, 0);
  EXPECT_EQ(outline.p.capacity, 0);
  EXPECT_EQ(outline.p.nodes, nullptr);
}

TEST(LineEndings, Names) {
  struct {
    const char* name;
    int32_t style;
  } const names[] = {
      {"None", 0},      {"OpenArrow", 1},   {"ClosedArrow", 2},  {"Square", 3},       {"Circle", 4},
      {"Butt", 5},      {"Diamond", 6},     {"ROpenArrow", 7},   {"RClosedArrow", 8}, {"Slash", 9},
      {"openarrow", 0}, {"slash", 0},       {"", 0},             {"OpenArrowX", 0},   {"Open", 0},
  };
  for (const auto& n : names) EXPECT_EQ(lineEndingFromName(n.name), n.style) << n.name;
  EXPECT_EQ(lineEndingFromName(nullptr), 0);
  for (int32_t i = 0; i < LINE_END_STYLE_COUNT; ++i) {
    EXPECT_STREQ(lineEndingName(i), lineEndingNames[i]);
    EXPECT_EQ(lineEndingFromName(lineEndingName(i)), i);
  }
  EXPECT_STREQ(lineEndingName(10), "None");
  EXPECT_STREQ(lineEndingName(-1), "None");
  EXPECT_STREQ(lineEndingName(INT32_MIN), "None");
}

}  // namespace
}  // namespace vex
