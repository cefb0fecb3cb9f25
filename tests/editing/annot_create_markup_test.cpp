// Text markup annotations made on annot_pages.pdf (rotations 0-270, a
// CropBox off the origin) and on pdf.js's inks.pdf, saved and read back by
// independent tools: qpdf --check; pikepdf for QuadPoints (mapped back
// onto the displayed page by the oracle), C, CA, Rect and the decoded
// appearance with its graphics states; pdftoppm and mutool renders against
// a pycairo drawing of the marks; a Highlight over the page's text line
// darkens it; inks.pdf's own annotations are drawn as before.
#include <gtest/gtest.h>

#include <string>

#include "annot_create_marks_oracle.h"
#include "annots/annot_geometry.h"
#include "editing/annot_create_ink.h"
#include "editing/annot_create_markup.h"
#include "editing/annot_create_note.h"

namespace vex {
namespace {

using namespace annotedit;

// The quadrilateral of a rectangle in QuadPoints order.
std::vector<FixedPoint> quadOf(const FixedRect& r) {
  // The points run row by row, upper-left, upper-right, lower-left, lower-right, and not around
  // the outline. For (100, 700)-(200, 712) that is (100, 712), (200, 712), (100, 700), (200, 700),
  // the same sequence the QuadPage checks below expect.
  return {{r.x0, r.y1}, {r.x1, r.y1}, {r.x0, r.y0}, {r.x1, r.y0}};
}

// Marks one rectangle as one quadrilateral of four points. The colour is ARGB with alpha in the
// top byte. On an open page a successful call leaves the new annotation last in p->annots, which
// is how the tests find its object number.
bool mark(PdfPage* p, const FixedRect& r, uint32_t color, int32_t type) {
  const std::vector<FixedPoint> q = quadOf(r);
  return addAnnotMarkup(p, q.data(), 4, color, type);
}

// A dump line's text as JSON escapes it.
std::string escaped(const std::string& s) {
  // The quotes are part of the result because jsonField returns the raw JSON text of a string
  // field, quotes included.
  std::string out = "\"";
  for (char c : s) {
    // CR and LF are the only characters escaped, which is enough for the content streams expected
    // here. An expected text with a quote or a backslash would need its own branch.
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out + "\"";
}

// All cases are stacked on one page and saved once. The object numbers collected while marking tie
// each case to its line in the dump, so the order of the dump does not matter.
TEST(AnnotCreateMarkup, TypesOverOneRectangle) {
  // Over (100, 700)-(200, 712) on the unrotated page.
  struct Case {
    int32_t type;
    uint32_t color;
    const char* subtype;
    // Expected Rect, and also the appearance's BBox. Underline grows the given box by 1 at the
    // bottom and the top (699 to 713). The bulged Highlight grows it sideways by a quarter of its
    // height, 12 / 4 = 3, giving 97 to 203.
    const char* rect;
    const char* content;  // nullptr: no appearance
    const char* states;
    // Expected CA, which is alpha / 255: 0x80 gives 128 / 255 = 0.502. An empty string means the
    // annotation must have no CA entry.
    const char* ca;
  };
  // The %s takes the graphics state operator, which has to come before the path is painted to
  // affect the stroke. The opaque and the translucent text differ in nothing else.
  const char* const underline =
      "q\r\n1.000 0.000000 0.000000 RG\r\n1.500 w\r\n1 j\r\n1 J\r\n%s100.00 700.00 m\r\n200.00 700.00 l\r\nS\r\nQ\r\n";
  // The texts are kept in named strings because the table below stores their c_str() pointers,
  // which must stay valid until the last comparison.
  const std::string opaqueLine = [&] {
    char t[256];
    std::snprintf(t, sizeof t, underline, "");
    return std::string(t);
  }();
  const std::string alphaLine = [&] {
    char t[256];
    std::snprintf(t, sizeof t, underline, "/gs1 gs\r\n");
    return std::string(t);
  }();
  // 0xFB and 0xFC pin the opacity threshold for Underline: 251 still gets a state and CA 0.9843,
  // while 252 is written as fully opaque with neither. Highlight differs in that its gs1 carries
  // Multiply alone, and a translucent colour shows up in CA only. StrikeOut runs at the middle
  // height, (700 + 712) / 2 = 706. Type 7 is expected to give the same bulged box as type 0.
  const Case cases[] = {
      {1, 0xFFFF0000u, "Underline", "[100.0, 699.0, 200.0, 713.0]", opaqueLine.c_str(), "{}", ""},
      {1, 0x80FF0000u, "Underline", "[100.0, 699.0, 200.0, 713.0]", alphaLine.c_str(),
       "{\"gs1\": {\"CA\": 0.502, \"ca\": 0.502}}", "0.502"},
      {1, 0xFBFF0000u, "Underline", "[100.0, 699.0, 200.0, 713.0]", alphaLine.c_str(),
       "{\"gs1\": {\"CA\": 0.9843, \"ca\": 0.9843}}", "0.9843"},
      {1, 0xFCFF0000u, "Underline", "[100.0, 699.0, 200.0, 713.0]", opaqueLine.c_str(), "{}", ""},
      {2, 0xFF0000FFu, "StrikeOut", "[100.0, 700.0, 200.0, 712.0]",
       "q\r\n0.000000 0.000000 1.000 RG\r\n1.500 w\r\n1 j\r\n1 J\r\n100.00 706.00 m\r\n200.00 706.00 l\r\nS\r\nQ\r\n",
       "{}", ""},
      {3, 0x80FFFF00u, "Highlight", "[100.0, 700.0, 200.0, 712.0]",
       "q\r\n/gs1 gs\r\n1.000 1.000 0.000000 rg\r\n100.00 712.00 m\r\n100.00 700.00 l\r\n200.00 700.00 l\r\n"
       "200.00 712.00 l\r\nh\r\nf\r\nQ\r\n",
       "{\"gs1\": {\"BM\": \"/Multiply\"}}", "0.502"},
      {0, 0xFFFFFF00u, "Highlight", "[97.0, 700.0, 203.0, 712.0]",
       "q\r\n/gs1 gs\r\n1.000 1.000 0.000000 rg\r\n100.00 700.00 m\r\n200.00 700.00 l\r\n"
       "203.00 700.00 203.00 712.00 200.00 712.00 c\r\n100.00 712.00 l\r\n97.00 712.00 97.00 700.00 100.00 700.00 c\r\n"
       "h\r\nf\r\nQ\r\n",
       "{\"gs1\": {\"BM\": \"/Multiply\"}}", ""},
      {7, 0xFFFFFF00u, "Highlight", "[97.0, 700.0, 203.0, 712.0]", nullptr, "{\"gs1\": {\"BM\": \"/Multiply\"}}",
       ""},
      {4, 0xF9008000u, "Squiggly", "[100.0, 700.0, 200.0, 712.0]", nullptr, "", "0.9765"},
  };
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "markup_types.pdf"));
  PdfPage* p = d.page(0);
  std::vector<int32_t> nums;
  for (const Case& c : cases) {
    ASSERT_TRUE(mark(p, rectOf(100, 700, 200, 712), c.color, c.type)) << c.type;
    // Read right after each creation, while the new annotation is still the last in the list.
    nums.push_back(p->annots[p->annotCount - 1]->annotObjNum());
  }
  ASSERT_TRUE(d.save());
  // The structural check comes before the skip, so it still runs on machines without the Python
  // oracle.
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (!haveMarksOracle()) GTEST_SKIP() << "no Debian python3 with pikepdf, numpy, PIL and cairo";
  const std::vector<std::string> lines = dumpAnnots(d.path);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i) + " type " + std::to_string(c.type));
    const std::string line = annotLine(lines, nums[i]);
    // An empty line means the annotation is missing from the saved file. Stopping here avoids a
    // row of misleading field failures.
    ASSERT_NE(line, "");
    EXPECT_EQ(jsonField(line, "subtype"), std::string("\"") + c.subtype + "\"");
    EXPECT_EQ(jsonField(line, "Rect"), c.rect);
    // 4 is the Print flag alone. Unlike notes on rotated pages, markup carries no NoRotate, since
    // it has to turn with the text it covers.
    EXPECT_EQ(jsonField(line, "F"), "4.0");
    EXPECT_EQ(jsonField(line, "CA"), c.ca);
    // The same for every case: the quadrilateral stays the caller's rectangle even where Rect was
    // widened for the drawing.
    EXPECT_EQ(jsonField(line, "QuadPage"), "[100.0, 712.0, 200.0, 712.0, 100.0, 700.0, 200.0, 700.0]");
    if (c.type == 4) {
      // The creator writes no appearance; the Squiggly class draws its own
      // wave (state gs00) once the annotation is in the page's list.
      EXPECT_EQ(jsonField(line, "states").find("gs1"), std::string::npos);
      continue;
    }
    EXPECT_EQ(jsonField(line, "BBox"), c.rect);
    EXPECT_EQ(jsonField(line, "states"), c.states);
    // Null content leaves out just the comparison of the stream text. Type 7 still has its BBox
    // and its Multiply state compared above.
    if (c.content != nullptr) {
      EXPECT_EQ(jsonField(line, "content"), escaped(c.content));
    }
  }
}

// The same five marks go on each page in displayed coordinates. The oracle maps the stored points
// back, so one expected rectangle serves every rotation and CropBox.
TEST(AnnotCreateMarkup, QuadPointsOnEveryPage) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "markup_pages.pdf"));
  std::vector<int32_t> nums;
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    PdfPage* p = d.page(i);
    for (int32_t type : {0, 1, 2, 3, 4}) {
      // Each type is 30 units above the one before, so the marks do not overlap and a mixed-up
      // pair shows in the y values: type 3 lies at 190 to 202.
      ASSERT_TRUE(mark(p, rectOf(60, 100 + 30 * type, 160, 112 + 30 * type), 0xFFFF8000u, type));
      nums.push_back(p->annots[p->annotCount - 1]->annotObjNum());
    }
  }
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (!haveMarksOracle()) GTEST_SKIP() << "no Debian python3 with pikepdf, numpy, PIL and cairo";
  const std::vector<std::string> lines = dumpAnnots(d.path);
  for (size_t k = 0; k < nums.size(); ++k) {
    // This relies on the creation loop pushing exactly five numbers per page in type order. Entry
    // 13, for example, is page 2, type 3.
    const int32_t type = static_cast<int32_t>(k % 5);
    SCOPED_TRACE("page " + std::to_string(k / 5) + " type " + std::to_string(type));
    const std::string line = annotLine(lines, nums[k]);
    char want[128];
    std::snprintf(want, sizeof want, "[60.0, %d.0, 160.0, %d.0, 60.0, %d.0, 160.0, %d.0]", 112 + 30 * type,
                  112 + 30 * type, 100 + 30 * type, 100 + 30 * type);
    EXPECT_EQ(jsonField(line, "QuadPage"), want);
  }
}

TEST(AnnotCreateMarkup, PointCounts) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "markup_counts.pdf"));
  PdfPage* p = d.page(0);
  // The second argument leaves the page's content unloaded, which is the state the creator has to
  // refuse.
  PdfPage* closed = d.page(3, false);
  std::vector<FixedPoint> pts = quadOf(rectOf(100, 700, 200, 712));
  const std::vector<FixedPoint> second = quadOf(rectOf(100, 600, 200, 612));
  // Four points of the first rectangle plus three of the second. The incomplete second
  // quadrilateral must be dropped, since 7 / 4 = 1.
  pts.insert(pts.end(), second.begin(), second.begin() + 3);  // 7 points
  struct Case {
    const char* what;
    PdfPage* page;
    int64_t count;
    int32_t quads;  // -1: refused
  };
  const Case cases[] = {{"seven points", p, 7, 1},
                        {"four points", p, 4, 1},
                        {"three points", p, 3, -1},
                        {"no points", p, 0, -1},
                        {"negative count", p, -4, -1},
                        {"page not open", closed, 4, -1},
                        // More quadrilaterals than 2 GiB of text: refused on the
                        // count, before a point is read.
                        {"count past 2 GiB", p, int64_t{1} << 40, -1}};
  for (const Case& c : cases) {
    // The baselines are taken anew for each case because the accepted ones add objects and
    // annotations of their own.
    const int32_t stored = d.doc()->changed.size();
    const int32_t before = p->annotCount;
    const bool made = addAnnotMarkup(c.page, pts.data(), c.count, 0xFF000000u, 1);
    EXPECT_EQ(made, c.quads >= 0) << c.what;
    if (!made) {
      // A refusal must leave the document untouched: no object stored and no entry in the page's
      // list.
      EXPECT_EQ(d.doc()->changed.size(), stored) << c.what;
      EXPECT_EQ(p->annotCount, before) << c.what;
      continue;
    }
    PdfValue a = d.load(p->annots[p->annotCount - 1]->annotObjNum());
    // Each quadrilateral is stored as four x, y pairs, so one quadrilateral makes 8 numbers.
    EXPECT_EQ(dictFind(a->dict, "QuadPoints")->array->count, 8 * c.quads) << c.what;
  }
}

TEST(AnnotCreateMarkup, RendersAgreeWithCairo) {
  // Without the tools there is nothing left to check here, so the skip comes first, unlike in the
  // tests that also run qpdf.
  if (!haveMarksOracle() || !testsupport::haveTool("mutool")) GTEST_SKIP() << "no oracle tools";
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "markup_render.pdf"));
  for (int32_t i : {0, 1}) {
    PdfPage* p = d.page(i);
    ASSERT_TRUE(mark(p, rectOf(60, 100, 160, 112), 0xFF0000FFu, 1));
    ASSERT_TRUE(mark(p, rectOf(60, 130, 160, 142), 0xFF0000FFu, 2));
    ASSERT_TRUE(mark(p, rectOf(60, 160, 160, 200), 0xFF0000FFu, 3));
    // The box is 40 high, so its ends bulge 10 to each side, from 50 to 170. That stays within the
    // clip of 40 to 180 used for the fills.
    ASSERT_TRUE(mark(p, rectOf(60, 220, 160, 260), 0xFF0000FFu, 0));
  }
  ASSERT_TRUE(d.save());
  const std::string original = testsupport::fixturePath("editing/annot_pages.pdf");
  // The page-coordinate geometry: Underline and StrikeOut lines 1.5 wide
  // (strokes: every pixel within 1 of the other drawing), Highlight's box
  // and the bulged bar with ends a quarter of its height out (fills: also a
  // symmetric difference under 1% of the area).
  const std::string strokes =
      "{\"strokes\": [{\"points\": [[60, 100], [160, 100]], \"width\": 1.5},"
      " {\"points\": [[60, 136], [160, 136]], \"width\": 1.5}], \"clip\": [40, 90, 180, 150]}";
  const std::string fills =
      "{\"fills\": [[[60, 160], [160, 160], [160, 200], [60, 200]]], \"bars\": [[60, 220, 160, 260]],"
      " \"clip\": [40, 150, 180, 270]}";
  for (int32_t page : {0, 1}) {
    SCOPED_TRACE("page " + std::to_string(page));
    // Strokes and fills are compared in separate clips because they have different tolerances and
    // minimum areas.
    for (const std::string* shapes : {&strokes, &fills}) {
      const std::string r = renderAgreement(original, d.path, page, *shapes);
      ASSERT_NE(r, "");
      for (const char* pair : {"p-m", "p-c", "m-c"}) {
        // The lower bound on the area keeps blank drawings, which would agree perfectly, from
        // passing.
        EXPECT_GT(jsonNumber(r, {pair, "area"}), shapes == &fills ? 20000 : 1000) << r;
        EXPECT_EQ(jsonNumber(r, {pair, "out"}), 0) << pair << " " << r;
        if (shapes == &fills) {
          EXPECT_LT(jsonNumber(r, {pair, "sym"}), 0.01) << pair << " " << r;
        }
      }
    }
  }
}

TEST(AnnotCreateMarkup, HighlightOverTextDarkensIt) {
  if (!haveMarksOracle()) GTEST_SKIP() << "no oracle tools";
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "markup_text.pdf"));
  // The fixture's text line "Page text" at (20, 762), 12 points.
  const FixedRect line = rectOf(18, 758, 80, 774);
  // Both Highlight forms lie over each other on the same text, so the glyphs must survive being
  // multiplied twice.
  for (int32_t type : {0, 3}) ASSERT_TRUE(mark(d.page(0), line, 0xFFFFFF00u, type));
  ASSERT_TRUE(d.save());
  auto darkness = [](const std::string& path) {
    std::string out;
    // The measured box, 20 to 78 by 760 to 772, lies 2 units inside the marked one, so the edges
    // of the marks do not enter the figures. The exit status is not looked at here; empty output
    // is caught by the caller.
    testsupport::runCommand(std::string(kDebianPython) + " " + testsupport::shellQuote(marksOracle()) +
                                " darkness " + testsupport::shellQuote(path) + " 0 20,760,78,772",
                            &out);
    return out;
  };
  const std::string before = darkness(testsupport::fixturePath("editing/annot_pages.pdf"));
  const std::string after = darkness(d.path);
  ASSERT_NE(before, "");
  ASSERT_NE(after, "");
  // Darker overall, and the glyphs stay as dark as they were (Multiply).
  EXPECT_LT(jsonNumber(after, {"mean"}), jsonNumber(before, {"mean"}) - 20) << before << after;
  // Lower numbers are darker. Multiply leaves black black, whereas a plain yellow fill would cover
  // the glyphs and raise the minimum. The 2 allows for rendering noise.
  EXPECT_LE(jsonNumber(after, {"min"}), jsonNumber(before, {"min"}) + 2) << before << after;
}

TEST(AnnotCreateMarkup, InksPdfKeepsItsOwnAnnotationsDrawn) {
  const std::string corpus = testsupport::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::string inks = corpus + "/pdfjs/inks.pdf";
  if (!haveMarksOracle()) GTEST_SKIP() << "no oracle tools";
  AnnotEditDoc d;
  // The input is given as a full path here rather than as a fixture name, which goes with the
  // extra true argument.
  ASSERT_TRUE(d.open(inks, "inks_marked.pdf", true));
  PdfPage* p = d.page(0);
  OwnedPath path;
  pathMoveTo(path.p, fromPoints(60), fromPoints(100));
  pathLineTo(path.p, fromPoints(160), fromPoints(150));
  ASSERT_TRUE(addAnnotInk(p, path.p, 0xFF00FF00u, fromPoints(3)));
  ASSERT_TRUE(addAnnotText(p, {fromPoints(300), fromPoints(120)}));
  // The parent is taken as the last annotation in the list, so this call has to follow the note's
  // creation directly.
  ASSERT_TRUE(addAnnotPopup(p, p->annots[p->annotCount - 1], rectOf(320, 60, 420, 110), true));
  for (int32_t type : {0, 1, 2, 3, 4})
    ASSERT_TRUE(mark(p, rectOf(60, 200 + 30 * type, 160, 212 + 30 * type), 0xFF0000FFu, type));
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  std::string out;
  // One box for each thing added, with a small margin. The note at (300, 120) covers 290 to 310 by
  // 110 to 130 and is masked 2 units wider, the popup likewise. The last box holds all five
  // markups, which span y 200 to 332.
  const std::string rects =
      "[[55, 95, 165, 155], [288, 108, 312, 132], [318, 58, 422, 112], [50, 195, 170, 335]]";
  ASSERT_EQ(testsupport::runCommand(std::string(kDebianPython) + " " + testsupport::shellQuote(marksOracle()) +
                                        " outside " + testsupport::shellQuote(inks) + " " +
                                        testsupport::shellQuote(d.path) + " 0 " + testsupport::shellQuote(rects),
                                    &out),
            0);
  // The output must be exactly zero: inside the boxes the page may change, and everywhere else it
  // must look as it did in the input.
  EXPECT_EQ(out, "0\n");
}

}  // namespace
}  // namespace vex
