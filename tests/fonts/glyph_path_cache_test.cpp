// The glyph path cache: recorded steps replayed at an origin give the nodes
// and box of the walk made at that origin (into an empty path and after
// other glyphs), its keying, and its bounds.
#include <gtest/gtest.h>

#include <vector>

#include "fonts/face/font_face.h"
#include "fonts/outline/glyph_path.h"
#include "fonts/outline/glyph_path_cache.h"
#include "test_outline.h"

namespace vex {
namespace {

using namespace outlinetest;

// A one-point and a two-point contour first (whose closes depend on what
// the path already holds), then a square with a quadratic and a cubic
// contour.
Outline sample() {
  Outline o;
  o.points = {7777, 3333,                                      // lone point
              100, 200, 300, 400,                              // two points
              0, 0, 5000, -300, 9000, 0, 9000, 9000, 0, 9000,  // square, one quad
              1000, 1000, 2000, 4000, 5000, 4000, 6000, 1000};  // cubic
  o.tags = {ON, ON, ON, ON, QUAD, ON, ON, ON, ON, CUBIC, CUBIC, ON};
  o.ends = {0, 2, 7, 11};
  return o;
}

struct PathHolder {
  PathData p;
  PathHolder() { pathInit(p); }
  ~PathHolder() { pathReset(p); }
};

void walk(Outline& o, Fixed26 sx, Fixed26 sy, Fixed26 x, Fixed26 y, bool record, PathData& into) {
  GlyphPathBuilder b;
  b.scaleX = sx;
  b.scaleY = sy;
  b.offsetX = x;
  b.offsetY = y;
  b.recordCloses = record;
  std::swap(b.path, into);
  GlyphOutline g = o.view();
  outlineToPath(&g, &b);
  std::swap(b.path, into);
}

void expectSame(const PathData& a, const PathData& b) {
  ASSERT_EQ(a.count, b.count);
  EXPECT_EQ(a.bbox.x0, b.bbox.x0);
  EXPECT_EQ(a.bbox.y0, b.bbox.y0);
  EXPECT_EQ(a.bbox.x1, b.bbox.x1);
  EXPECT_EQ(a.bbox.y1, b.bbox.y1);
  for (int32_t i = 0; i < a.count; ++i) {
    EXPECT_EQ(a.nodes[i].type, b.nodes[i].type) << i;
    EXPECT_EQ(a.nodes[i].x, b.nodes[i].x) << i;
    EXPECT_EQ(a.nodes[i].y, b.nodes[i].y) << i;
  }
}

TEST(GlyphPathCache, ReplayedStepsEqualTheWalkAtEveryOrigin) {
  struct Case {
    Fixed26 sx, sy, x, y;
    bool afterOther;  // the path already holds another glyph
  } cases[] = {
      {fixedFromInt(12), fixedFromInt(12), 0, 0, false},
      {fixedFromInt(12), fixedFromInt(12), 0x12345, -0x6789, false},
      {0x1234567, 0x7654321, fixedFromInt(300) + 17, fixedFromInt(-40) - 3, true},
      {-fixedFromInt(9), fixedFromInt(9), FIXED26_MAX - 5, FIXED26_MIN + 7, true},  // wraps
      {fixedFromInt(1), -fixedFromInt(2), -1, 1, true},
  };
  for (const Case& c : cases) {
    Outline o = sample();
    PathHolder direct, replayed, steps;
    if (c.afterOther) {
      appendRectToPath(direct.p, FixedRect{0, 0, fixedFromInt(3), fixedFromInt(3)});
      appendRectToPath(replayed.p, FixedRect{0, 0, fixedFromInt(3), fixedFromInt(3)});
    }
    walk(o, c.sx, c.sy, c.x, c.y, false, direct.p);
    walk(o, c.sx, c.sy, 0, 0, true, steps.p);
    placeGlyphSteps(steps.p.nodes, steps.p.count, c.x, c.y, replayed.p);
    expectSame(direct.p, replayed.p);
    // The same through the cache, placed twice.
    GlyphPathCache cache;
    const GlyphPathKey key{65, 65, c.sx, c.sy, 0};
    cache.store(key, steps.p);
    PathHolder viaCache;
    if (c.afterOther) appendRectToPath(viaCache.p, FixedRect{0, 0, fixedFromInt(3), fixedFromInt(3)});
    ASSERT_TRUE(cache.place(key, c.x, c.y, viaCache.p));
    expectSame(direct.p, viaCache.p);
  }
}

TEST(GlyphPathCache, KeyedByEveryField) {
  Outline o = sample();
  PathHolder steps;
  walk(o, fixedFromInt(10), fixedFromInt(10), 0, 0, true, steps.p);
  GlyphPathCache cache;
  const GlyphPathKey key{7, 65, fixedFromInt(10), fixedFromInt(10), 4};
  cache.store(key, steps.p);
  const GlyphPathKey others[] = {
      {8, 65, fixedFromInt(10), fixedFromInt(10), 4},      {7, 66, fixedFromInt(10), fixedFromInt(10), 4},
      {7, 65, fixedFromInt(10) + 1, fixedFromInt(10), 4},  {7, 65, fixedFromInt(10), fixedFromInt(11), 4},
      {7, 65, fixedFromInt(10), fixedFromInt(10), 5},
      {7, 65, fixedFromInt(10) + (int64_t{1} << 32), fixedFromInt(10), 4},  // high bits of the scale
  };
  PathHolder out;
  for (const GlyphPathKey& k : others) EXPECT_FALSE(cache.place(k, 0, 0, out.p));
  EXPECT_EQ(out.p.count, 0);
  EXPECT_TRUE(cache.place(key, 0, 0, out.p));
  PathHolder direct;
  walk(o, fixedFromInt(10), fixedFromInt(10), 0, 0, false, direct.p);
  expectSame(direct.p, out.p);
  // Stored again: kept once.
  cache.store(key, steps.p);
  EXPECT_EQ(cache.glyphCount(), 1);
  cache.clear();
  EXPECT_FALSE(cache.place(key, 0, 0, out.p));
}

TEST(GlyphPathCache, StaysWithinItsBounds) {
  Outline o = sample();
  PathHolder steps;
  walk(o, fixedFromInt(10), fixedFromInt(10), 0, 0, true, steps.p);
  PathHolder direct;
  walk(o, fixedFromInt(10), fixedFromInt(10), 0, 0, false, direct.p);
  GlyphPathCache cache;
  for (int32_t code = 0; code < 5 * GlyphPathCache::kMaxGlyphs; ++code) {
    cache.store(GlyphPathKey{code, 0, fixedFromInt(10), fixedFromInt(10), 0}, steps.p);
    ASSERT_LE(cache.glyphCount(), GlyphPathCache::kMaxGlyphs);
    ASSERT_LE(cache.nodeCount(), GlyphPathCache::kMaxNodes);
    // The glyph just stored is always there.
    PathHolder out;
    ASSERT_TRUE(cache.place(GlyphPathKey{code, 0, fixedFromInt(10), fixedFromInt(10), 0}, 0, 0, out.p));
    expectSame(direct.p, out.p);
  }
  // A glyph of more nodes than the whole bound is not kept.
  PathHolder big;
  for (int32_t i = 0; i <= GlyphPathCache::kMaxNodes; ++i) pathLineTo(big.p, i, i);
  cache.store(GlyphPathKey{-1, 0, 1, 1, 0}, big.p);
  PathHolder out;
  EXPECT_FALSE(cache.place(GlyphPathKey{-1, 0, 1, 1, 0}, 0, 0, out.p));
  EXPECT_LE(cache.nodeCount(), GlyphPathCache::kMaxNodes);
}

}  // namespace
}  // namespace vex
