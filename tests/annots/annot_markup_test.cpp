// Text-markup annotations (tests/fixtures/annots/markup.pdf, made by
// make_markup.py): QuadPoints reading (whole groups of eight numbers,
// references, items that are no numbers), the generated content of each
// class on one quadrilateral, the graphics state and its naming on every
// colour change, an appearance of the file's own kept, and the Squiggly wave
// on horizontal, vertical and degenerate edges (bounded however small the
// amplitude).
#include <gtest/gtest.h>

#include <string>

#include "annot_test_content.h"
#include "annot_test_page.h"
#include "annots/annot_markup.h"
#include "base/path.h"
#include "base/pdf_value.h"

namespace vex {
namespace {

using annottest::contentOf;
using annottest::gstateOf;

constexpr uint32_t kHalfRed = 0x80FF0000u;

int countOf(const std::string& s, const std::string& part) {
  int n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

Fixed26 real(double v) { return static_cast<Fixed26>(v * FIXED26_ONE); }

TEST(AnnotMarkup, QuadPointsReading) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/markup.pdf", 1));
  struct Case {
    const char* nm;
    int32_t quads;
  } cases[] = {{"h", 1}, {"n7", 0}, {"n12", 1}, {"n16", 2}, {"ref", 1}, {"junk", 1}, {"keep", 1}};
  for (const Case& c : cases) {
    auto* a = static_cast<AnnotTextMarkup*>(page.named(c.nm));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->quadCount(), c.quads) << c.nm;
    ASSERT_EQ(a->pointCount, 4 * c.quads) << c.nm;
    if (c.quads == 0) continue;
    EXPECT_EQ(a->quadPoint(0, 0).x, 0) << c.nm;
    EXPECT_EQ(a->quadPoint(0, 1).x, real(100)) << c.nm;
    EXPECT_EQ(a->quadPoint(0, 1).y, real(10)) << c.nm;
    EXPECT_EQ(a->quadPoint(0, 3).x, real(100)) << c.nm;
  }
  auto* junk = static_cast<AnnotTextMarkup*>(page.named("junk"));
  EXPECT_EQ(junk->quadPoint(0, 0).y, 0);  // a string counts as 0
  auto* n16 = static_cast<AnnotTextMarkup*>(page.named("n16"));
  EXPECT_EQ(n16->quadPoint(1, 0).y, real(30));
  EXPECT_EQ(n16->quadPoint(1, 3).y, real(20));
  // Reloading reads them again.
  n16->reload();
  EXPECT_EQ(n16->quadCount(), 2);
}

TEST(AnnotMarkup, GeneratedContentOfEachClass) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/markup.pdf", 1));
  const std::string highlight =
      "q\r\n/gs00 gs\r\n1.000 0.000000 0.000000 rg\r\n0.000000 0.000000 m\r\n100.00 0.000000 l\r\n"
      "102.50 0.000000 102.50 10.00 100.00 10.00 c\r\n0.000000 10.00 l\r\n-2.500 10.00 -2.500 0.000000 0.000000 0.000000 c\r\nh\r\n"
      "f\r\nQ\r\n";
  struct Case {
    const char* nm;
    std::string content;
  } cases[] = {
      {"h", highlight},
      {"u", "q\r\n1.000 0.000000 0.000000 RG\r\n1.500 w\r\n1 j\r\n1 J\r\n/gs00 gs\r\n0.000000 0.000000 m\r\n100.00 0.000000 l\r\nS\r\nQ\r\n"},
      {"s", "q\r\n1.000 0.000000 0.000000 RG\r\n1.500 w\r\n1 j\r\n1 J\r\n/gs00 gs\r\n0.000000 5.000 m\r\n100.00 5.000 l\r\nS\r\nQ\r\n"},
  };
  for (const Case& c : cases) {
    PdfAnnot* a = page.named(c.nm);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(contentOf(page.doc(), a), c.content) << c.nm;
    EXPECT_EQ(a->colorWord >> 24, 128u) << c.nm;
    PdfValue gs = gstateOf(page.doc(), a, "gs00");
    ASSERT_EQ(gs->kind, KIND_DICT) << c.nm;
    EXPECT_EQ(dictFind(gs->dict, "ca")->real, 33686018) << c.nm;
    EXPECT_EQ(dictFind(gs->dict, "CA")->real, 33686018) << c.nm;
    const PdfObject* bm = dictFind(gs->dict, "BM");
    EXPECT_EQ(bm != nullptr && bm->kind == KIND_NAME && std::string(bm->name) == "Multiply", a->type == ANNOT_HIGHLIGHT)
        << c.nm;
  }
  // The Squiggly: width 0.625, from (0, 1.25) down to (1.7675, -1.25), 57
  // segments.
  const std::string q = contentOf(page.doc(), page.named("q"));
  EXPECT_EQ(q.rfind("q\r\n1.000 0.000000 0.000000 RG\r\n0.6250 w\r\n1 j\r\n1 J\r\n/gs00 gs\r\n0.000000 1.250 m\r\n1.768 -1.250 l\r\n", 0),
            0u)
      << q;
  EXPECT_EQ(countOf(q, " l\r\n"), 57);
  // Sixteen numbers: one block a quadrilateral.
  const std::string n16 = contentOf(page.doc(), page.named("n16"));
  EXPECT_EQ(countOf(n16, "q\r\n"), 2);
  EXPECT_EQ(countOf(n16, "Q\r\n"), 2);
}

TEST(AnnotMarkup, ColourChangesNameNewStates) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/markup.pdf", 1));
  auto* u = page.named<AnnotUnderline>("u", ANNOT_UNDERLINE);
  ASSERT_NE(u, nullptr);
  const uint32_t blue = 0xFF0000FFu, green = 0x4000FF00u;
  u->setColor(&blue);
  std::string content = contentOf(page.doc(), u);
  EXPECT_NE(content.find("0.000000 0.000000 1.000 RG\r\n"), std::string::npos) << content;
  EXPECT_NE(content.find("/gs01 gs\r\n"), std::string::npos) << content;
  PdfValue gs1 = gstateOf(page.doc(), u, "gs01");
  ASSERT_EQ(gs1->kind, KIND_DICT);
  EXPECT_EQ(dictFind(gs1->dict, "CA")->real, FIXED26_ONE);  // opaque, still a state
  u->setColor(&green);
  content = contentOf(page.doc(), u);
  EXPECT_NE(content.find("/gs02 gs\r\n"), std::string::npos) << content;
  EXPECT_EQ(u->colorWord, green);
  EXPECT_EQ(gstateOf(page.doc(), u, "gs00")->kind, KIND_DICT);  // the earlier ones stay

  // Without quadrilaterals: the state is made, the placeholder content stays.
  // A state of the values a change needs that the resources hold already
  // (gs00, opaque, from the load) is taken again rather than named anew.
  auto* n7 = page.named<AnnotHighlight>("n7", ANNOT_HIGHLIGHT);
  ASSERT_NE(n7, nullptr);
  EXPECT_EQ(contentOf(page.doc(), n7), "%empty\r\n");
  EXPECT_EQ(gstateOf(page.doc(), n7, "gs00")->kind, KIND_DICT);
  n7->setColor(&blue);
  EXPECT_EQ(gstateOf(page.doc(), n7, "gs01")->kind, KIND_NULL);
  EXPECT_EQ(n7->colorWord, blue);
  n7->setColor(&green);
  EXPECT_EQ(gstateOf(page.doc(), n7, "gs01")->kind, KIND_DICT);
  EXPECT_EQ(n7->colorWord, green);

  // An appearance of the file's own is kept at load and replaced on a change.
  auto* keep = page.named<AnnotHighlight>("keep", ANNOT_HIGHLIGHT);
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(contentOf(page.doc(), keep), "0 0 1 rg 0 0 10 10 re f");
  keep->setColor(&blue);
  EXPECT_EQ(contentOf(page.doc(), keep).rfind("q\r\n/gs00 gs\r\n0.000000 0.000000 1.000 rg\r\n", 0), 0u);
}

// The wave's nodes: count, first and last point.
struct Wave {
  int32_t nodes;
  FixedPoint first, last;
  Fixed26 width;
};

Wave waveOf(FixedPoint p3, FixedPoint p4, Fixed26 h, bool vertical) {
  PathData path;
  pathInit(path);
  Wave w{};
  appendSquigglyWave(path, p3, p4, h, vertical, &w.width);
  w.nodes = path.count;
  if (path.count > 0) {
    w.first = {path.nodes[0].x, path.nodes[0].y};
    w.last = {path.nodes[path.count - 1].x, path.nodes[path.count - 1].y};
  }
  pathReset(path);
  return w;
}

TEST(AnnotMarkup, SquigglyWave) {
  // Horizontal: amplitude 1.25, step 1.7675 (the constant 1.414 raw).
  Wave w = waveOf({0, 0}, {real(100), 0}, real(10), false);
  EXPECT_EQ(w.nodes, 58);
  EXPECT_EQ(w.width, real(0.625));
  EXPECT_EQ(w.first.x, 0);
  EXPECT_EQ(w.first.y, real(1.25));
  EXPECT_EQ(w.last.x, 57 * fixedMul(real(1.25), 94891936));
  EXPECT_NEAR(fixedToFloat(w.last.x), 100.7475, 1e-4);
  EXPECT_EQ(w.last.y, -real(1.25));  // 57 segments: the odd ones go down
  // Right to left gives the same wave.
  Wave back = waveOf({real(100), 0}, {0, 0}, real(10), false);
  EXPECT_EQ(back.nodes, 58);
  // Vertical: x zigzags around x3 with a step of 3.0 in y.
  Wave v = waveOf({real(50), real(90)}, {real(50), real(0)}, real(16), true);
  EXPECT_EQ(v.first.x, real(52));
  EXPECT_EQ(v.first.y, 0);
  EXPECT_EQ(v.nodes, 31);  // 0, 3, ..., 90
  EXPECT_EQ(v.last.y, real(90));
  EXPECT_EQ(v.last.x, real(52));  // 30 segments: the even ones go up
  EXPECT_EQ(v.width, real(1));
  // Amplitude 0, tiny and huge: the wave ends, within the segment cap.
  struct Bound {
    FixedPoint p3, p4;
    Fixed26 h;
  } bounds[] = {
      {{0, 0}, {real(600), 0}, 0},
      {{0, 0}, {real(1000000), 0}, 7},
      {{INT64_MIN, 0}, {INT64_MAX, 0}, 1},
      {{0, INT64_MIN}, {0, INT64_MAX}, 1},
      {{0, 0}, {0, 0}, real(10)},
  };
  for (const Bound& b : bounds) {
    const bool vertical = b.p3.y != b.p4.y;
    Wave d = waveOf(b.p3, b.p4, b.h, vertical);
    EXPECT_GE(d.nodes, 1);
    EXPECT_LE(d.nodes, SQUIGGLY_MAX_SEGMENTS + 1);
  }
  // Zero amplitude: the minimum step, then the cap.
  EXPECT_EQ(waveOf({0, 0}, {real(200), 0}, 0, false).nodes, 200 * 16 + 1);
  EXPECT_EQ(waveOf({0, 0}, {real(600), 0}, 0, false).nodes, SQUIGGLY_MAX_SEGMENTS + 1);
}

TEST(AnnotMarkup, SquigglyOnOtherEdges) {
  annottest::NamedAnnots page;
  ASSERT_TRUE(page.openPage("annots/markup.pdf", 0));
  // The skewed quadrilateral: one straight line from p3 to p4, width 1.5.
  const std::string skew = contentOf(page.doc(), page.named("sqs"));
  EXPECT_NE(skew.find("1.500 w\r\n"), std::string::npos) << skew;
  EXPECT_NE(skew.find("230.00 100.00 m\r\n340.00 130.00 l\r\nS\r\n"), std::string::npos) << skew;
  // The turned one zigzags in x around 283.
  const std::string turned = contentOf(page.doc(), page.named("sqv"));
  EXPECT_NE(turned.find("285.12 60.00 m\r\n280.88 63.00 l\r\n285.12 66.00 l\r\n"), std::string::npos) << turned;
  ASSERT_TRUE(page.openPage("annots/markup.pdf", 1));
  for (const char* nm : {"flat", "thin", "huge"}) {
    const std::string c = contentOf(page.doc(), page.named(nm));
    EXPECT_EQ(c.rfind("q\r\n", 0), 0u) << nm;
    EXPECT_LE(countOf(c, " l\r\n"), SQUIGGLY_MAX_SEGMENTS) << nm;
  }
}

}  // namespace
}  // namespace vex
