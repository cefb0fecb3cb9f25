// Square, Circle and glyph annotations made on the pages of annot_pages.pdf
// (rotations 0-270, a CropBox off the origin), saved and read back by
// independent tools: qpdf (check, decoded appearance streams), pikepdf
// (entries), mutool (rectangles on the displayed page), and pdftoppm and
// mutool draw against a pycairo drawing of the same geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annot_create_shapes_test.h"
#include "annot_edit_doc.h"
#include "annots/annot_geometry.h"
#include "editing/annot_create_freetext.h"
#include "editing/annot_create_lines.h"
#include "editing/annot_create_shapes.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::haveTool;
using testsupport::runCommand;
using testsupport::shellQuote;

constexpr uint32_t kBlue = 0xFF0000FF;

// The object number of the normal appearance of annotation i of the page.
int32_t formOf(AnnotEditDoc& d, PdfPage* p, int32_t i) {
  PdfValue a = d.load(p->annots[i]->annotObjNum());
  const PdfObject* ap = dictFind(a->dict, "AP");
  if (ap == nullptr || ap->kind != KIND_DICT) return 0;
  const PdfObject* n = dictFind(ap->dict, "N");
  return n != nullptr && n->kind == KIND_REF ? n->objNum : 0;
}

const char kSquareText[] =
    "q\r\n0.000000 0.000000 1.000 rg\r\n"
    "100.00 100.00 m\r\n200.00 100.00 l\r\n200.00 150.00 l\r\n100.00 150.00 l\r\nh\r\n"
    "102.00 102.00 m\r\n102.00 148.00 l\r\n198.00 148.00 l\r\n198.00 102.00 l\r\nh\r\n"
    "f\r\nQ\r\n";

TEST(AnnotCreateShapes, SquareOfTheExample) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "square.pdf"));
  PdfPage* p = d.page(0);
  ASSERT_TRUE(addAnnotRect(p, rectOf(100, 100, 200, 150), fromPoints(2), kBlue, 0));
  const int32_t form = formOf(d, p, p->annotCount - 1);
  ASSERT_NE(form, 0);
  EXPECT_EQ(d.decoded(form), kSquareText);
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (haveTool("qpdf")) {
    EXPECT_EQ(qpdfStream(d.path, form), kSquareText);
  }
  if (!haveShapeOracles()) GTEST_SKIP() << "no pikepdf";
  const std::string line = dumpLine(d.path, 0, p->annotCount - 1);
  EXPECT_EQ(line.substr(0, 8), "/Square ") << line;
  EXPECT_EQ(entry(line, "Rect"), "[100 100 200 150]");
  EXPECT_EQ(entry(line, "BBox"), "[100 100 200 150]");
  EXPECT_EQ(entry(line, "BS"), "<<W=2>>");
  EXPECT_EQ(entry(line, "C"), "[0 0 1]");
  EXPECT_EQ(entry(line, "F"), "4");
  EXPECT_EQ(entry(line, "IC"), "");
  EXPECT_EQ(entry(line, "CA"), "");
  EXPECT_EQ(entry(line, "Res"), "none");
}

// The alpha rules of the three kinds as one table: CA from 251 down, the
// gs0 state (ca = CA = alpha / 255) below 250; IC and the fill text only
// with a fill alpha above 0.
TEST(AnnotCreateShapes, AlphaAndFillRules) {
  if (!haveShapeOracles()) GTEST_SKIP() << "no pikepdf";
  struct Case {
    char kind;  // 'S'quare, 'C'ircle, 'G'lyph
    uint32_t stroke;
    uint32_t fill;
    const char* ca;
    const char* res;
    bool ic;
  };
  const Case cases[] = {
      {'S', 0xFF336699, 0, "", "none", false},
      {'S', 0xFB336699, 0x01FF0000, "0.9843", "none", true},
      {'S', 0xF9336699, 0xFFFF0000, "0.9765", "gs0:0.9765/0.9765", true},
      {'C', 0xFF336699, 0x00FF0000, "", "none", false},
      {'C', 0xFB336699, 0, "0.9843", "none", false},
      {'C', 0xF9336699, 0x80FF0000, "0.9765", "gs0:0.9765/0.9765", true},
      {'G', 0xFF336699, 0, "", "none", false},
      {'G', 0xFB336699, 0, "0.9843", "none", false},
      {'G', 0xF9336699, 0, "0.9765", "gs0:0.9765/0.9765", false},
  };
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "alpha.pdf"));
  PdfPage* p = d.page(0);
  const int32_t first = p->annotCount;
  OwnedPath glyph;
  pathMoveTo(glyph.p, fromPoints(300), fromPoints(300));
  pathLineTo(glyph.p, fromPoints(350), fromPoints(300));
  pathLineTo(glyph.p, fromPoints(325), fromPoints(340));
  pathClose(glyph.p);
  for (const Case& c : cases) {
    const FixedRect r = rectOf(100, 100, 200, 150);
    const bool made = c.kind == 'S'   ? addAnnotRect(p, r, fromPoints(2), c.stroke, c.fill)
                      : c.kind == 'C' ? addAnnotEllipse(p, r, fromPoints(2), c.stroke, c.fill)
                                      : addAnnotGlyph(p, glyph.p, c.stroke, true);
    ASSERT_TRUE(made) << c.kind;
  }
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  const std::vector<std::string> lines = commandLines(shapeOracle() + " dump " + shellQuote(d.path));
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    const std::string head = "0 " + std::to_string(first + static_cast<int32_t>(i)) + " ";
    std::string line;
    for (const std::string& l : lines)
      if (l.rfind(head, 0) == 0) line = l;
    SCOPED_TRACE(line);
    EXPECT_EQ(entry(line, "CA"), c.ca);
    EXPECT_EQ(entry(line, "Res"), c.res);
    EXPECT_EQ(!entry(line, "IC").empty(), c.ic);
    const std::string text = entry(line, "Text");
    const bool state = std::string(c.res) != "none";
    // Square and glyph fill (rg, f); the Circle strokes (RG, S) with round
    // caps and joins, then fills.
    const std::string colour = c.kind == 'C' ? "0.2000 0.4000 0.6000 RG" : "0.2000 0.4000 0.6000 rg";
    EXPECT_NE(text.find(colour), std::string::npos);
    EXPECT_EQ(text.find("/gs0 gs") != std::string::npos, state);
    EXPECT_EQ(text.find("1.000 0.000000 0.000000 rg") != std::string::npos, c.ic);
    if (c.kind == 'C') {
      EXPECT_NE(text.find("2.000 w\\r\\n1 j\\r\\n1 J\\r\\n"), std::string::npos);
    }
  }
}

TEST(AnnotCreateShapes, CircleBoxAndFillEllipse) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "circle.pdf"));
  PdfPage* p = d.page(0);
  ASSERT_TRUE(addAnnotEllipse(p, rectOf(100, 100, 200, 150), fromPoints(2), kBlue, 0xFFFF0000));
  PdfValue a = d.load(p->annots[p->annotCount - 1]->annotObjNum());
  EXPECT_EQ(rectEntry(a->dict, "Rect"), (std::vector<double>{99, 99, 201, 151}));
  const std::string text = d.decoded(formOf(d, p, p->annotCount - 1));
  // The fill ellipse: half-axes 49 and 24 about (150, 125), from its left
  // point counter-clockwise; the stroke from (100, 125) through (150, 100).
  const size_t fill = text.find("rg\r\n");
  ASSERT_NE(fill, std::string::npos);
  EXPECT_EQ(text.substr(fill + 4, 16), "101.00 125.00 m\r");
  EXPECT_NE(text.find("150.00 101.00 c\r\n", fill), std::string::npos);
  EXPECT_NE(text.find("199.00 125.00 c\r\n", fill), std::string::npos);
  EXPECT_NE(text.find("150.00 149.00 c\r\n", fill), std::string::npos);
  EXPECT_EQ(text.substr(text.find("RG\r\n") + 4, 6), "2.000 ");
  EXPECT_NE(text.find("100.00 125.00 m\r\n"), std::string::npos);
  EXPECT_NE(text.find("150.00 100.00 c\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 9), "h\r\nf\r\nQ\r\n");
}

TEST(AnnotCreateShapes, GlyphFillRule) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "glyph.pdf"));
  PdfPage* p = d.page(0);
  OwnedPath path;
  appendRectToPath(path.p, rectOf(10, 10, 30, 40));
  ASSERT_TRUE(addAnnotGlyph(p, path.p, kBlue, false));
  const std::string text = d.decoded(formOf(d, p, p->annotCount - 1));
  EXPECT_EQ(text.substr(text.size() - 10), "h\r\nf*\r\nQ\r\n");
  PdfValue a = d.load(p->annots[p->annotCount - 1]->annotObjNum());
  EXPECT_EQ(nameEntry(a->dict, "Subtype"), "Square");
  EXPECT_EQ(dictFind(a->dict, "BS"), nullptr);
  EXPECT_EQ(dictFind(a->dict, "IC"), nullptr);
  EXPECT_EQ(rectEntry(a->dict, "Rect"), (std::vector<double>{10, 10, 30, 40}));
}

TEST(AnnotCreateShapes, RefusalsStoreNothing) {
  // The same pages opened twice, once with every refused call of the three
  // creator files: the saves are the same bytes.
  auto run = [](const char* name, bool refuse) {
    AnnotEditDoc d;
    EXPECT_TRUE(d.open("annot_pages.pdf", name));
    PdfPage* closed = d.page(3, false);
    PdfPage* open = d.page(0);
    const int32_t before = open->annotCount;
    if (refuse) {
      OwnedPath path, empty, moves;
      appendRectToPath(path.p, rectOf(10, 10, 30, 40));
      pathMoveTo(moves.p, 5, 5);
      PathNode node = {PATH_LINE, 0, 0};
      PathData huge = {{0, 0, 1, 1}, INT32_MAX, INT32_MAX, &node};
      EXPECT_FALSE(addAnnotGlyph(open, empty.p, kBlue, true));
      EXPECT_FALSE(addAnnotGlyph(open, moves.p, kBlue, true));
      EXPECT_FALSE(addAnnotGlyph(open, huge, kBlue, true));
      EXPECT_FALSE(addAnnotGlyph(closed, path.p, kBlue, true));
      EXPECT_FALSE(addAnnotRect(closed, rectOf(1, 1, 9, 9), 0, kBlue, kBlue));
      EXPECT_FALSE(addAnnotEllipse(closed, rectOf(1, 1, 9, 9), 0, kBlue, kBlue));
      EXPECT_FALSE(addAnnotRect(nullptr, rectOf(1, 1, 9, 9), 0, kBlue, kBlue));
      EXPECT_FALSE(addAnnotEditbox(closed, rectOf(1, 1, 9, 9), kBlue, 0, 0, 0, 0));
      EXPECT_FALSE(addAnnotLine(closed, {0, 0}, {1, 1}, 0, 0, 0, kBlue, 0));
      EXPECT_FALSE(addAnnotPolygon(closed, path.p, kBlue, 0, 0));
      EXPECT_FALSE(addAnnotPolyline(open, huge, 0, 0, kBlue, 0, 0));
    }
    EXPECT_EQ(open->annotCount, before);
    EXPECT_TRUE(d.save());
    return fileBytes(d.path);
  };
  EXPECT_EQ(run("refused.pdf", true), run("refused_plain.pdf", false));
}

TEST(AnnotCreateShapes, ContentLimitOnCallerPaths) {
  struct Case {
    int64_t count;
    bool fits;
  };
  const Case cases[] = {{0, true}, {1000, true}, {21474795, true}, {21474796, false}, {INT32_MAX, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(pathTextFits(c.count), c.fits) << c.count;
  // A path claiming more nodes than the content can hold is refused before
  // any node is read.
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "huge.pdf"));
  PdfPage* p = d.page(0);
  PathNode node = {PATH_MOVE, 0, 0};
  PathData huge = {{0, 0, 1, 1}, INT32_MAX, INT32_MAX, &node};
  EXPECT_FALSE(addAnnotGlyph(p, huge, kBlue, true));
}

// Every kind of this file on every page of the fixture, saved: qpdf is
// content, and mutool finds each annotation where it was asked for on the
// displayed page.
TEST(AnnotCreateShapes, RotatedPagesKeepTheCallersRectangles) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "rotated.pdf"));
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    PdfPage* p = d.page(i);
    ASSERT_TRUE(addAnnotRect(p, rectOf(20, 30, 120, 80), fromPoints(2), kBlue, 0xFFFFFF00));
    ASSERT_TRUE(addAnnotEllipse(p, rectOf(140, 30, 240, 80), fromPoints(4), kBlue, 0));
    OwnedPath g;
    appendRectToPath(g.p, rectOf(20, 100, 60, 180));
    ASSERT_TRUE(addAnnotGlyph(p, g.p, 0xFF00FF00, true));
  }
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (!haveTool("mutool")) GTEST_SKIP() << "no mutool";
  const std::vector<std::string> got = mutoolRects(d.path);
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    EXPECT_TRUE(listedNear(got, i, "Square", {20, 30, 120, 80}, 0.1)) << i << ::testing::PrintToString(got);
    EXPECT_TRUE(listedNear(got, i, "Circle", {138, 28, 242, 82}, 0.1)) << i << ::testing::PrintToString(got);
    EXPECT_TRUE(listedNear(got, i, "Square", {20, 100, 60, 180}, 0.1)) << i << ::testing::PrintToString(got);
  }
}

TEST(AnnotCreateShapes, RendersAgreeWithADrawingOfTheGeometry) {
  const std::vector<RenderCase> cases = {
      {"square", "40,50,200,150;3;CC0000;-"},
      {"square", "40,50,200,150;2;0000CC;33CC33"},
      {"circle", "40,50,200,150;3;CC0000;-"},
      {"circle", "60,60,160,260;2;000000;FFCC00"},
      {"glyph", "40,40,200,60,120,220;0000CC"},
  };
  renderCases("shape", cases, [](PdfPage* p, const RenderCase& c) {
    const std::vector<std::string> g = groups(c.geometry);
    const std::vector<double> v = numbers(g[0]);
    if (std::string(c.kind) == "glyph") {
      OwnedPath path;
      pathMoveTo(path.p, fromPoints(v[0]), fromPoints(v[1]));
      for (size_t i = 2; i + 1 < v.size(); i += 2) pathLineTo(path.p, fromPoints(v[i]), fromPoints(v[i + 1]));
      pathClose(path.p);
      return addAnnotGlyph(p, path.p, colourOf(g[1]), true);
    }
    const FixedRect r = rectOf(v[0], v[1], v[2], v[3]);
    const Fixed26 w = fromPoints(std::stod(g[1]));
    return std::string(c.kind) == "square" ? addAnnotRect(p, r, w, colourOf(g[2]), colourOf(g[3]))
                                           : addAnnotEllipse(p, r, w, colourOf(g[2]), colourOf(g[3]));
  });
}

// One annotation of each kind of the three creator files added to two pdfjs
// files with annotations of their own: pdftoppm draws everything outside
// the new annotations' rectangles (grown by two points) as before.
TEST(AnnotCreateShapes, CorpusAnnotationsDrawnAsBefore) {
  if (!haveShapeOracles() || !haveTool("pdftoppm")) GTEST_SKIP() << "no pdftoppm";
  for (const char* name : {"annotation-square-circle-without-appearance.pdf", "freetexts.pdf"}) {
    const std::string source = testsupport::corpusDir() + "/pdfjs/" + name;
    std::vector<uint8_t> probe;
    if (!testsupport::readFile(source, probe)) GTEST_SKIP() << "no corpus";
    SCOPED_TRACE(name);
    // The file opened and saved with nothing added: the classes may give
    // annotations without an appearance one of their own when the page
    // loads (how much that changes is printed, not judged here).
    AnnotEditDoc base;
    ASSERT_TRUE(base.open(source, std::string("base_") + name, true));
    base.page(0);
    ASSERT_TRUE(base.save());
    AnnotEditDoc d;
    ASSERT_TRUE(d.open(source, std::string("added_") + name, true));
    PdfPage* p = d.page(0);
    // The new annotations in the page's lower-left corner, page coordinates.
    OwnedPath glyph, poly;
    appendRectToPath(glyph.p, rectOf(130, 10, 150, 40));
    pathMoveTo(poly.p, fromPoints(160), fromPoints(10));
    pathLineTo(poly.p, fromPoints(200), fromPoints(10));
    pathLineTo(poly.p, fromPoints(180), fromPoints(40));
    ASSERT_TRUE(addAnnotEditbox(p, rectOf(10, 10, 40, 40), 0xFF000000, fromPoints(1), 0xFFFFFF00, fromPoints(10),
                                0xFF000000));
    ASSERT_TRUE(addAnnotRect(p, rectOf(50, 10, 80, 40), fromPoints(2), 0xFFFF0000, 0xFF00FF00));
    ASSERT_TRUE(addAnnotEllipse(p, rectOf(90, 10, 120, 40), fromPoints(2), 0xFF0000FF, 0));
    ASSERT_TRUE(addAnnotGlyph(p, glyph.p, 0xFF000000, true));
    ASSERT_TRUE(addAnnotPolyline(p, poly.p, 2, 2, 0xFF000000, 0xFF000000, fromPoints(1)));
    pathClose(poly.p);
    ASSERT_TRUE(addAnnotPolygon(p, poly.p, 0xFF000000, 0xFF0000FF, fromPoints(1)));
    ASSERT_TRUE(addAnnotLine(p, {fromPoints(210), fromPoints(10)}, {fromPoints(250), fromPoints(40)}, 1, 2,
                             fromPoints(1), 0xFF000000, 0xFF000000));
    ASSERT_TRUE(d.save());
    EXPECT_EQ(qpdfProblems(d.path), "");
    // Every new annotation lies inside [0 0 262 52] of the displayed page
    // (the endings and the widths included).
    const std::string script = testsupport::scratchDir() + "/outside.py";
    ASSERT_TRUE(testsupport::writeFile(script,
        "import subprocess, sys, tempfile, os\n"
        "import numpy\n"
        "from PIL import Image\n"
        "def draw(path, tmp, tag):\n"
        "    subprocess.run(['pdftoppm', '-r', '72', '-f', '1', '-l', '1', '-singlefile', path,\n"
        "                    os.path.join(tmp, tag)], check=True)\n"
        "    return numpy.asarray(Image.open(os.path.join(tmp, tag + '.ppm')).convert('RGB'), dtype=int)\n"
        "with tempfile.TemporaryDirectory() as tmp:\n"
        "    a = draw(sys.argv[1], tmp, 'a')\n"
        "    b = draw(sys.argv[2], tmp, 'b')\n"
        "    h = a.shape[0]\n"
        "    inside = numpy.zeros(a.shape[:2], dtype=bool)\n"
        "    inside[max(0, h - 52):h, 0:262] = True\n"
        "    diff = numpy.abs(a - b).max(axis=2) > 0\n"
        "    print(int((diff & ~inside).sum()), int((diff & inside).sum()))\n"));
    std::string loaded, out;
    ASSERT_EQ(runCommand(std::string(kDebianPython) + " " + shellQuote(script) + " " + shellQuote(source) + " " +
                             shellQuote(base.path),
                         &loaded),
              0);
    std::printf("%s: pixels changed by loading and saving alone (outside, inside): %s", name, loaded.c_str());
    ASSERT_EQ(runCommand(std::string(kDebianPython) + " " + shellQuote(script) + " " + shellQuote(base.path) + " " +
                             shellQuote(d.path),
                         &out),
              0);
    std::istringstream in(out);
    long outside = -1, inside = -1;
    in >> outside >> inside;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 100);  // the new ones are drawn
  }
}

}  // namespace
}  // namespace vex
