// Ink annotations made on every page of annot_pages.pdf (rotations 0-270, a
// CropBox off the origin), saved and read back by independent tools: qpdf
// --check, pikepdf for InkList (mapped back onto the displayed page by the
// oracle), C, CA, BS and the appearance with its graphics states, and the
// renders of pdftoppm and mutool against a pycairo drawing of the strokes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "annot_create_marks_oracle.h"
#include "annots/annot_geometry.h"
#include "editing/annot_create_ink.h"

namespace vex {
namespace {

using namespace annotedit;

// An open stroke of three points and a closed triangle, in page
// coordinates inside the smallest displayed page (300 x 400).
void twoStrokes(PathData& p) {
  pathMoveTo(p, fromPoints(60), fromPoints(100));
  pathLineTo(p, fromPoints(110), fromPoints(130));
  pathLineTo(p, fromPoints(160), fromPoints(100));
  pathMoveTo(p, fromPoints(200), fromPoints(100));
  pathLineTo(p, fromPoints(250), fromPoints(150));
  pathLineTo(p, fromPoints(200), fromPoints(150));
  pathClose(p);
}

struct Made {
  std::string path;
  std::vector<int32_t> nums;
};

// One ink a page, the alphas 255, 251 and 249 in turn.
Made inkOnEveryPage(const char* name) {
  Made made;
  AnnotEditDoc d;
  EXPECT_TRUE(d.open("annot_pages.pdf", name));
  OwnedPath path;
  twoStrokes(path.p);
  const uint32_t colors[] = {0xFFFF0000u, 0xFB00FF00u, 0xF90000FFu};
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    PdfPage* p = d.page(i);
    EXPECT_TRUE(addAnnotInk(p, path.p, colors[i % 3], fromPoints(2)));
    made.nums.push_back(p->annots[p->annotCount - 1]->annotObjNum());
  }
  EXPECT_TRUE(d.save());
  made.path = d.path;
  return made;
}

TEST(AnnotCreateInk, InkListColourAndStatesOnEveryPage) {
  const Made m = inkOnEveryPage("ink_pages.pdf");
  EXPECT_EQ(qpdfProblems(m.path), "");
  if (!haveMarksOracle()) GTEST_SKIP() << "no Debian python3 with pikepdf, numpy, PIL and cairo";
  const std::vector<std::string> lines = dumpAnnots(m.path);
  struct Want {
    const char* c;
    const char* ca;      // "" when absent
    const char* states;  // the appearance's graphics states
  };
  const Want want[] = {{"[1.0, 0.0, 0.0]", "", "{}"},
                       {"[0.0, 1.0, 0.0]", "0.9843", "{}"},
                       {"[0.0, 0.0, 1.0]", "0.9765", "{\"gs0\": {\"CA\": 0.9765, \"ca\": 0.9765}}"}};
  for (size_t i = 0; i < m.nums.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    const std::string line = annotLine(lines, m.nums[i]);
    ASSERT_NE(line, "");
    const Want& w = want[i % 3];
    EXPECT_EQ(jsonField(line, "subtype"), "\"Ink\"");
    EXPECT_EQ(jsonField(line, "F"), "4.0");
    EXPECT_EQ(jsonField(line, "C"), w.c);
    EXPECT_EQ(jsonField(line, "CA"), w.ca);
    EXPECT_EQ(jsonField(line, "states"), w.states);
    EXPECT_EQ(jsonField(line, "BS"), "{\"S\": \"/S\", \"Type\": \"/Border\", \"W\": 2.0}");
    // One array a subpath, in page coordinates as given; the closed one
    // ends on its first point.
    EXPECT_EQ(jsonField(line, "InkPage"),
              "[[60.0, 100.0, 110.0, 130.0, 160.0, 100.0], [200.0, 100.0, 250.0, 150.0, 200.0, 150.0, 200.0, 100.0]]");
  }
}

TEST(AnnotCreateInk, AppearanceText) {
  // On the unrotated page the content is the strokes as given, round caps
  // and joins, the graphics state named only below alpha 250.
  const char* const body =
      "2.000 w\r\n1 j\r\n1 J\r\n%s60.00 100.00 m\r\n110.00 130.00 l\r\n160.00 100.00 l\r\n200.00 100.00 m\r\n"
      "250.00 150.00 l\r\n200.00 150.00 l\r\nh\r\nS\r\nQ\r\n";
  struct Case {
    uint32_t color;
    const char* rgb;
    const char* gs;
    bool resources;
  };
  const Case cases[] = {{0xFFFF0000u, "1.000 0.000000 0.000000 RG", "", false},
                        {0xFA808080u, "0.5020 0.5020 0.5020 RG", "", false},
                        {0xFB00FF00u, "0.000000 1.000 0.000000 RG", "", false},
                        {0xF90000FFu, "0.000000 0.000000 1.000 RG", "/gs0 gs\r\n", true},
                        {0x00000000u, "0.000000 0.000000 0.000000 RG", "/gs0 gs\r\n", true}};
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "ink_text.pdf"));
  PdfPage* p = d.page(0);
  OwnedPath path;
  twoStrokes(path.p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgb);
    ASSERT_TRUE(addAnnotInk(p, path.p, c.color, fromPoints(2)));
    PdfValue a = d.load(p->annots[p->annotCount - 1]->annotObjNum());
    EXPECT_EQ(rectEntry(a->dict, "Rect"), (std::vector<double>{59, 99, 251, 151}));
    const PdfObject* ap = dictFind(a->dict, "AP");
    ASSERT_NE(ap, nullptr);
    const int32_t form = dictFind(ap->dict, "N")->objNum;
    char want[512];
    std::snprintf(want, sizeof want, body, c.gs);
    EXPECT_EQ(d.decoded(form), std::string("q\r\n") + c.rgb + "\r\n" + want);
    PdfValue f = d.load(form);
    EXPECT_EQ(rectEntry(&f->stream->dict, "BBox"), (std::vector<double>{59, 99, 251, 151}));
    EXPECT_EQ(dictFind(&f->stream->dict, "Resources") != nullptr, c.resources);
  }
}

TEST(AnnotCreateInk, CurvesKeptInAppearanceFlattenedInInkList) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "ink_curve.pdf"));
  PdfPage* p = d.page(0);
  OwnedPath path;
  pathMoveTo(path.p, fromPoints(100), fromPoints(100));
  pathCurveTo(path.p, fromPoints(100), fromPoints(200), fromPoints(200), fromPoints(200), fromPoints(200),
              fromPoints(100));
  ASSERT_TRUE(addAnnotInk(p, path.p, 0xFF000000u, fromPoints(1)));
  PdfValue a = d.load(p->annots[p->annotCount - 1]->annotObjNum());
  const PdfObject* list = dictFind(a->dict, "InkList");
  ASSERT_TRUE(list != nullptr && list->kind == KIND_ARRAY);
  ASSERT_EQ(list->array->count, 1);
  const PdfArray* stroke = list->array->items[0].array;
  // Straight segments only: more points than the curve's two ends, first and
  // last on the ends.
  ASSERT_GT(stroke->count, 4);
  EXPECT_EQ(number(&stroke->items[0]), 100);
  EXPECT_EQ(number(&stroke->items[stroke->count - 2]), 200);
  EXPECT_EQ(number(&stroke->items[stroke->count - 1]), 100);
  const std::string text = d.decoded(dictFind(dictFind(a->dict, "AP")->dict, "N")->objNum);
  EXPECT_NE(text.find("100.00 200.00 200.00 200.00 200.00 100.00 c\r\n"), std::string::npos) << text;
}

TEST(AnnotCreateInk, RefusalsStoreNothing) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "ink_refused.pdf"));
  PdfPage* open = d.page(0);
  PdfPage* closed = d.page(3, false);
  OwnedPath path;
  twoStrokes(path.p);
  OwnedPath empty;
  // A path claiming more nodes than its content text could hold: refused
  // on its count, before a node is read.
  PathNode one = {PATH_MOVE, 0, 0};
  PathData huge = path.p;
  huge.nodes = &one;
  huge.count = 30000000;
  struct Case {
    const char* what;
    PdfPage* page;
    const PathData* path;
  };
  const Case cases[] = {{"page not open", closed, &path.p},
                        {"empty path", open, &empty.p},
                        {"count past 2 GiB of text", open, &huge}};
  const int32_t stored = d.doc()->changed.size();
  const int32_t before = open->annotCount;
  for (const Case& c : cases) {
    EXPECT_FALSE(addAnnotInk(c.page, *c.path, 0xFF000000u, fromPoints(1))) << c.what;
    EXPECT_EQ(d.doc()->changed.size(), stored) << c.what;
  }
  EXPECT_EQ(open->annotCount, before);
}

TEST(AnnotCreateInk, RendersAgreeWithCairo) {
  if (!haveMarksOracle() || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracle tools";
  const Made m = inkOnEveryPage("ink_render.pdf");
  const std::string original = testsupport::fixturePath("editing/annot_pages.pdf");
  const std::string shapes =
      "{\"strokes\": [{\"points\": [[60, 100], [110, 130], [160, 100]], \"width\": 2},"
      " {\"points\": [[200, 100], [250, 150], [200, 150]], \"closed\": true, \"width\": 2}],"
      " \"clip\": [40, 80, 270, 170]}";
  for (int32_t page : {0, 1}) {
    SCOPED_TRACE("page " + std::to_string(page));
    const std::string r = renderAgreement(original, m.path, page, shapes);
    ASSERT_NE(r, "");
    for (const char* pair : {"p-m", "p-c", "m-c"}) {
      EXPECT_GT(jsonNumber(r, {pair, "area"}), 500) << r;
      EXPECT_EQ(jsonNumber(r, {pair, "out"}), 0) << pair << " " << r;
    }
  }
}

}  // namespace
}  // namespace vex
