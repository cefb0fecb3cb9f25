// The handwriting canvas: the pen-event rules as a table, masks of recorded
// strokes against a cairo rendering of the same discs and hulls, hostile
// sizes and coordinates, and the bounds and path given for export.
#include "viewer/hwriting_canvas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/path.h"
#include "test_support.h"

namespace vex {

// Lives in vex, not in the unnamed namespace below, because comparing two std::vector of points
// finds this operator by argument-dependent lookup, which searches only the namespace of
// HandwritingPoint itself.
bool operator==(const HandwritingPoint& a, const HandwritingPoint& b) {
  return a.x == b.x && a.y == b.y && a.halfWidth == b.halfWidth;
}
// gtest finds this by the same lookup and uses it to show points as {x,y,halfWidth} in failure
// messages instead of raw bytes.
void PrintTo(const HandwritingPoint& p, std::ostream* os) { *os << "{" << p.x << "," << p.y << "," << p.halfWidth << "}"; }

namespace {

using Canvas = std::unique_ptr<HWritingCanvas>;

// Holds null when create refuses the arguments, so the size tests can compare the result directly.
// Tests that draw rely on sizes that are accepted.
Canvas make(int32_t w = 200, int32_t h = 150, float minW = 2.0f, float maxW = 8.0f) {
  return Canvas(HWritingCanvas::create(w, h, minW, maxW, 10, 20, 30));
}

std::vector<HandwritingPoint> pointsOf(const HWritingCanvas& c) {
  return std::vector<HandwritingPoint>(c.points(), c.points() + c.pointCount());
}


TEST(HWritingCanvas, CreateRefusesUnusableSizes) {
  EXPECT_EQ(make(0, 10), nullptr);
  EXPECT_EQ(make(10, 0), nullptr);
  EXPECT_EQ(make(-5, 10), nullptr);
  EXPECT_EQ(make(10, -5), nullptr);
  EXPECT_EQ(make(100000, 100000), nullptr);  // a 10 GB mask
  // The other side is 1, so the mask would be small and only the limit on a single side can refuse
  // it.
  EXPECT_EQ(make(HWritingCanvas::kMaxSide + 1, 1), nullptr);
  Canvas c = make(3, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->mask().width, 3);
  // Rows are padded: 3 pixels of one byte each take 4 bytes, so pixels must be reached through the
  // stride and not the width.
  EXPECT_EQ(c->mask().stride, 4);
  // The components 10, 20, 30 are 0A, 14, 1E in hex, below an opaque alpha of FF.
  EXPECT_EQ(c->colour(), 0xFF0A141Eu);  // c1 is red
  // Half of the width 2 is 1 pixel, or 128 units of 1/128 pixel. Likewise 8 gives 4 * 128 = 512.
  EXPECT_EQ(c->halfMinWidth(), 128);
  EXPECT_EQ(c->halfMaxWidth(), 512);
}

TEST(HWritingCanvas, EventRules) {
  enum Kind { Down, Move, Up };
  struct Event {
    Kind kind;
    float x, y;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;
    // The whole expected list in 1/128 pixel, so 10 becomes 1280. An up records its position and
    // then an end marker, the same position with half-width 0. In the threshold row one axis
    // reaching 256 is enough: x goes from 1280 to 1536, and y is stored as 1025 although it moved
    // only 255.
    std::vector<HandwritingPoint> points;
  };
  // Pen widths 2 and 8: half-widths 128 and 512 (1/128 pixel).
  const Case cases[] = {
      {"tap", {{Down, 10, 10}, {Up, 10, 10}}, {{1280, 1280, 128}, {1280, 1280, 128}, {1280, 1280, 0}}},
      {"a third identical point in a row is not added",
       {{Down, 10, 10}, {Down, 10, 10}, {Up, 10, 10}},
       {{1280, 1280, 128}, {1280, 1280, 128}, {1280, 1280, 0}}},
      {"a third identical point widens the last (here an end marker)",
       {{Down, 10, 10}, {Up, 10, 10}, {Down, 10, 10}},
       {{1280, 1280, 128}, {1280, 1280, 128}, {1280, 1280, 128}}},
      {"255/128 pixel is ignored, 256/128 recorded",
       {{Down, 10, 10}, {Move, 10 + 255.0f / 128, 10}, {Move, 10 + 256.0f / 128, 10 - 255.0f / 128}},
       {{1280, 1280, 128}, {1536, 1025, 490}}},
      {"a move before any down is a down", {{Move, 5, 6}}, {{640, 768, 128}}},
      {"fast moves get the minimum width",
       {{Down, 0, 0}, {Move, 60, 0}, {Move, 60, 80}},
       {{0, 0, 128}, {7680, 0, 128}, {7680, 10240, 128}}},
      {"an up alone leaves a dot", {{Up, 3, 4}}, {{384, 512, 128}, {384, 512, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new canvas for each row, since points accumulate over strokes and would carry over into
    // the next comparison.
    Canvas canvas = make();
    for (const Event& e : c.events) {
      if (e.kind == Down) canvas->onDown(e.x, e.y);
      if (e.kind == Move) canvas->onMove(e.x, e.y);
      if (e.kind == Up) canvas->onUp(e.x, e.y);
    }
    EXPECT_EQ(pointsOf(*canvas), c.points);
  }
}

// Coverage of mask row y, column x.
int at(const HWritingCanvas& c, int x, int y) { return c.mask().rowAt(y)[x]; }

TEST(HWritingCanvas, ATapIsARoundDotOfTheMinimumWidth) {
  Canvas c = make(40, 40, 10.0f, 30.0f);  // radius 5
  c->onDown(20, 20);
  c->onUp(20, 20);
  EXPECT_EQ(at(*c, 20, 20), 255);
  // Pixel 23 spans x 23 to 24, so its farthest corner (24, 21) is about 4.1 from the centre,
  // within the radius 5, and coverage is full.
  EXPECT_EQ(at(*c, 23, 20), 255);
  EXPECT_EQ(at(*c, 26, 20), 0);
  EXPECT_EQ(at(*c, 20, 26), 0);
  // The pixel's nearest corner is sqrt(32), about 5.66, from the centre, although it is only 4
  // away on each axis.
  EXPECT_EQ(at(*c, 24, 24), 0);  // outside the circle, inside its box
  EXPECT_EQ(at(*c, 13, 20), 0);
}

TEST(HWritingCanvas, ASlowCircleHoldingTheLastOneIsDrawnAlone) {
  Canvas c = make(200, 100, 2.0f, 40.0f);
  c->onDown(20, 50);
  c->onMove(90, 50);  // fast: the minimum width
  // Two pixels are 256/128, just enough for the move to be recorded.
  c->onMove(92, 50);  // nearly standing: a large circle around (92, 50)
  const auto pts = pointsOf(*c);
  ASSERT_EQ(pts.size(), 3u);
  // The centres are 256 units apart, so a half-width larger by at least 256 means the new circle
  // contains the previous one. The further 128 asks for a full pixel of margin.
  EXPECT_GE(pts[2].halfWidth, pts[1].halfWidth + 256 + 128);
  // The big circle reaches back past the previous point.
  EXPECT_EQ(at(*c, 80, 50), 255);
  // Ten pixels above the stroke, where the thin line of half-width 1 cannot reach; only the large
  // circle covers this pixel.
  EXPECT_EQ(at(*c, 92, 40), 255);
}

TEST(HWritingCanvas, CoordinatesFarOutsideAreClamped) {
  Canvas c = make(50, 50);
  const float inf = std::numeric_limits<float>::infinity();
  c->onDown(1e30f, -1e30f);
  c->onMove(-inf, inf);
  c->onMove(std::nanf(""), 3);
  c->onUp(1e12f, 1e12f);
  const auto pts = pointsOf(*c);
  // Only a lower bound, as the test does not fix how many points the NaN move and the far up add.
  // The first two points are checked exactly.
  ASSERT_GE(pts.size(), 3u);
  EXPECT_EQ(pts[0].x, INT32_MAX);
  EXPECT_EQ(pts[0].y, INT32_MIN);
  EXPECT_EQ(pts[1].x, INT32_MIN);
  EXPECT_EQ(pts[1].y, INT32_MAX);
  // Huge pen widths are held within range too.
  Canvas wide(HWritingCanvas::create(20, 20, 1e20f, inf, 0, 0, 0));
  ASSERT_NE(wide, nullptr);
  wide->onDown(10, 10);
  wide->onMove(12, 12);
  // The pen is far wider than the 20 x 20 canvas, so even the corner pixel is fully covered.
  EXPECT_EQ(at(*wide, 0, 0), 255);
}

TEST(HWritingCanvas, BoundsAndPath) {
  Canvas c = make();
  int32_t box[4];
  handwritingBounds(*c, box);
  // With no points the box is inverted, minimum above maximum, which callers can recognise as
  // empty.
  EXPECT_EQ(box[0], INT32_MAX);
  EXPECT_EQ(box[1], INT32_MAX);
  EXPECT_EQ(box[2], INT32_MIN);
  EXPECT_EQ(box[3], INT32_MIN);
  PathData path;
  pathInit(path);
  handwritingToPath(*c, path);
  EXPECT_EQ(path.count, 0);

  // One tap: a move and a line to the same place, the box x +- w, y +- w.
  c->onDown(10, 20);
  c->onUp(10, 20);
  handwritingBounds(*c, box);
  // The end marker has the same position and half-width 0, so it leaves the box of the 128-wide
  // point unchanged.
  EXPECT_EQ(box[0], 1280 - 128);
  EXPECT_EQ(box[1], 2560 - 128);
  EXPECT_EQ(box[2], 1280 + 128);
  EXPECT_EQ(box[3], 2560 + 128);
  handwritingToPath(*c, path);
  // Three stored points give two nodes: the end marker closes the stroke and adds no node of its
  // own.
  ASSERT_EQ(path.count, 2);
  EXPECT_EQ(path.nodes[0].type, 0);
  EXPECT_EQ(path.nodes[1].type, 1);
  EXPECT_EQ(path.nodes[0].x, fixedFromInt(10));
  EXPECT_EQ(path.nodes[1].y, fixedFromInt(20));

  // A second stroke: a second subpath starting with a move.
  c->onDown(30, 40);
  c->onMove(60, 40);
  c->onUp(60, 40);
  pathReset(path);
  handwritingToPath(*c, path);
  // Two nodes from the tap, then three from this stroke: the down, the move, and the up, which
  // repeats (60, 40).
  ASSERT_EQ(path.count, 5);
  EXPECT_EQ(path.nodes[2].type, 0);
  EXPECT_EQ(path.nodes[3].type, 1);
  EXPECT_EQ(path.nodes[3].x, fixedFromInt(60));
  pathReset(path);
}

TEST(HWritingCanvas, ALonePointBeforeAnEndMarkerBecomesAShortLine) {
  // A down at the edge of a move threshold, then an up elsewhere after a
  // stroke of one recorded point: (x, y, w) then (x, y, 0).
  Canvas c = make();
  c->onUp(7, 9);  // points (7, 9, w), (7, 9, 0)
  PathData path;
  pathInit(path);
  handwritingToPath(*c, path);
  ASSERT_EQ(path.count, 2);
  EXPECT_EQ(path.nodes[1].type, 1);
  EXPECT_EQ(path.nodes[1].x, fixedFromInt(7));
  // A tap stores its position twice and gets a line of no length, but here there is no second
  // point, so the line's end is made up. With 26 fraction bits, 2^21 is 2^21 / 2^26 = 1/32.
  EXPECT_EQ(path.nodes[1].y, fixedFromInt(9) + (1 << 21));  // 1/32 pixel below
  pathReset(path);
}

// Recorded touch sequences (pixels) with their pen widths.
struct Recording {
  const char* what;
  float minW, maxW;
  // One inner list per stroke. None may be empty, because the replay reads the first and last
  // position of each.
  std::vector<std::vector<std::pair<float, float>>> strokes;
};

std::vector<Recording> recordings() {
  std::vector<Recording> out;
  {
    // The inner braces create one empty stroke, so strokes[0] exists for the loop to fill.
    Recording r{"spiral", 1.5f, 9.0f, {{}}};
    for (int i = 0; i < 120; ++i) {
      // The radius grows from 8 to 79.4 around (110, 80), which keeps the spiral inside the 220 x
      // 170 canvas.
      const float a = i * 0.15f, rad = 8 + i * 0.6f;
      r.strokes[0].emplace_back(110 + rad * std::cos(a), 80 + rad * std::sin(a) * 0.8f);
    }
    out.push_back(r);
  }
  {
    Recording r{"zigzag with speed changes", 2.0f, 16.0f, {{}}};
    float x = 10;
    for (int i = 0; i < 40; ++i) {
      // Every seventh step jumps 30 and the others 2.5 to 4.5. The sum ends at 308, drawn at about
      // 277, so the stroke also runs off the right edge and tests clipping.
      x += (i % 7 == 0) ? 30.0f : 2.5f + static_cast<float>(i % 3);
      r.strokes[0].emplace_back(x * 0.9f, i % 2 ? 40.0f : 120.0f - static_cast<float>(i));
    }
    out.push_back(r);
  }
  {
    Recording r{"several strokes and taps", 3.0f, 6.0f, {}};
    r.strokes.push_back({{20, 20}, {60, 30}, {100, 30}, {140, 60}});
    r.strokes.push_back({{50, 100}});
    r.strokes.push_back({{150, 120}, {151, 121}, {153, 125}, {160, 140}, {190, 140}});
    out.push_back(r);
  }
  return out;
}

TEST(HWritingCanvas, MasksMatchACairoRenderingOfTheSameDiscsAndHulls) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  const int32_t W = 220, H = 170;
  for (const Recording& rec : recordings()) {
    SCOPED_TRACE(rec.what);
    Canvas c = make(W, H, rec.minW, rec.maxW);
    for (const auto& stroke : rec.strokes) {
      c->onDown(stroke[0].first, stroke[0].second);
      for (size_t i = 1; i < stroke.size(); ++i) c->onMove(stroke[i].first, stroke[i].second);
      c->onUp(stroke.back().first, stroke.back().second);
    }
    const std::string pointsFile = testsupport::scratchDir() + "/hw_points.txt";
    {
      // The enclosing block destroys the stream, which flushes and closes the file before the
      // script reads it.
      std::ofstream f(pointsFile);
      f << W << " " << H << "\n";
      for (const HandwritingPoint& p : pointsOf(*c)) f << p.x << " " << p.y << " " << p.halfWidth << "\n";
    }
    std::string ref;
    ASSERT_EQ(testsupport::runCommand("/usr/bin/python3 " +
                                          testsupport::shellQuote(testsupport::fixturePath("hwriting_cairo.py")) + " " +
                                          testsupport::shellQuote(pointsFile),
                                      &ref),
              0);
    // The script returns one byte per pixel without row padding. A short output must stop the test
    // here, as the loop below indexes it by y * W + x.
    ASSERT_EQ(ref.size(), static_cast<size_t>(W) * H);
    double inked = 0, diff = 0;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        // The cast matters where char is signed: a coverage of 200 would otherwise read as -56.
        const int a = at(*c, x, y), b = static_cast<uint8_t>(ref[static_cast<size_t>(y) * W + x]);
        inked += b / 255.0;
        diff += std::abs(a - b) / 255.0;
      }
    // Rejects a nearly blank reference, which would make the ratio below meaningless or divide by
    // zero.
    ASSERT_GT(inked, 100.0);
    // Absolute differences are summed, so too much ink in one place cannot cancel too little in
    // another. For 1000 inked pixels the total must stay below 20.
    EXPECT_LT(diff / inked, 0.02) << "difference " << diff << " of " << inked;
    RecordProperty(rec.what, std::to_string(diff / inked));
  }
}

}  // namespace
}  // namespace vex
