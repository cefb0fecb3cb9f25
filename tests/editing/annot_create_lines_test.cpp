// Line, PolyLine and Polygon annotations made on annot_pages.pdf, saved and
// read back by qpdf (check, decoded appearance), pikepdf (entries) and
// mutool (rectangles and line points on the displayed page); the renders
// of pdftoppm and mutool draw against a pycairo drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annot_create_shapes_test.h"
#include "annot_edit_doc.h"
#include "annots/annot_geometry.h"
#include "editing/annot_create_lines.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::haveTool;
using testsupport::shellQuote;

// The whole content stream expected for a black line of width 2 from (100,100) to (200,100),
// without endings. Lines end in CR LF, and the comparison is exact, so operator order and number
// format count too.
const char kLineText[] =
    "q\r\n0.000000 0.000000 0.000000 RG\r\n2.000 w\r\n0 j\r\n0 J\r\n/gs1 gs\r\n"
    "100.00 100.00 m\r\n200.00 100.00 l\r\nS\r\nQ\r\n";

// Valid straight after a successful add, which puts the new annotation last. The page must hold at
// least one annotation, or the index would be -1.
int32_t lastObj(PdfPage* p) { return p->annots[p->annotCount - 1]->annotObjNum(); }

// The appearance is compared twice, first from the document in memory and then from the saved file
// through qpdf, so a fault in creating it can be told from one in saving it.
TEST(AnnotCreateLines, LineOfTheExample) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "line.pdf"));
  PdfPage* p = d.page(0);
  ASSERT_TRUE(addAnnotLine(p, {fromPoints(100), fromPoints(100)}, {fromPoints(200), fromPoints(100)}, 0, 12,
                           fromPoints(2), 0xFF000000, 0));
  PdfValue a = d.load(lastObj(p));
  const int32_t form = dictFind(dictFind(a->dict, "AP")->dict, "N")->objNum;
  EXPECT_EQ(d.decoded(form), kLineText);
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (haveTool("qpdf")) {
    EXPECT_EQ(qpdfStream(d.path, form), kLineText);
  }
  if (!haveShapeOracles()) GTEST_SKIP() << "no pikepdf";
  const std::string line = dumpLine(d.path, 0, p->annotCount - 1);
  SCOPED_TRACE(line);
  EXPECT_EQ(line.substr(0, 6), "/Line ");
  // The box of the two end points grows by the full width of 2 on each side: 100 - 2 = 98 and 200
  // + 2 = 202. The polygon and polyline below grow by half the width instead.
  EXPECT_EQ(entry(line, "Rect"), "[98 98 202 102]");
  EXPECT_EQ(entry(line, "BBox"), "[98 98 202 102]");
  EXPECT_EQ(entry(line, "L"), "[100 100 200 100]");
  EXPECT_EQ(entry(line, "LE"), "[/None /None]");
  EXPECT_EQ(entry(line, "BS"), "<<W=2>>");
  EXPECT_EQ(entry(line, "Res"), "gs1:1/1");  // even for an opaque colour
  EXPECT_EQ(entry(line, "CA"), "");
  EXPECT_EQ(entry(line, "F"), "4");
}

// Endings, fills and alphas of the Line as one table.
TEST(AnnotCreateLines, LineEndingsAndColours) {
  if (!haveShapeOracles()) GTEST_SKIP() << "no pikepdf";
  struct Case {
    // Indices into the table of endings. Values outside it, such as -1 and 10 here, come back as
    // None instead of failing the call.
    int32_t start, end;
    uint32_t stroke, fill;
    const char* le;
    const char* ic;
    const char* ca;
    const char* res;
    bool fillText;
  };
  // The fill alpha decides two things at different levels. At 0 there is no IC; at 2 IC is written
  // but the appearance has no fill operator; at 4 both are there. The stroke alpha sets CA, left
  // out when opaque, and both values of the graphics state: 0xFB gives 251/255 = 0.9843.
  const Case cases[] = {
      {-1, 10, 0xFF000000, 0, "[/None /None]", "", "", "gs1:1/1", false},
      {2, 8, 0xFF000000, 0xFFFF0000, "[/ClosedArrow /RClosedArrow]", "[1 0 0]", "", "gs1:1/1", true},
      {2, 6, 0xFB000000, 0x02FF0000, "[/ClosedArrow /Diamond]", "[1 0 0]", "0.9843", "gs1:0.9843/0.9843", false},
      {1, 9, 0x80000000, 0x00FF0000, "[/OpenArrow /Slash]", "", "0.502", "gs1:0.502/0.502", false},
      {4, 3, 0xFF000000, 0x04000000, "[/Circle /Square]", "[0 0 0]", "", "gs1:1/1", true},
  };
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "endings.pdf"));
  PdfPage* p = d.page(0);
  // The fixture's own annotations come first, so case i is found at index first + i.
  const int32_t first = p->annotCount;
  for (const Case& c : cases)
    ASSERT_TRUE(addAnnotLine(p, {fromPoints(100), fromPoints(300)}, {fromPoints(300), fromPoints(350)}, c.start,
                             c.end, fromPoints(3), c.stroke, c.fill));
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  const std::vector<std::string> lines = commandLines(shapeOracle() + " dump " + shellQuote(d.path));
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    std::string line;
    for (const std::string& l : lines)
      if (l.rfind("0 " + std::to_string(first + static_cast<int32_t>(i)) + " ", 0) == 0) line = l;
    SCOPED_TRACE(line);
    EXPECT_EQ(entry(line, "LE"), c.le);
    EXPECT_EQ(entry(line, "IC"), c.ic);
    EXPECT_EQ(entry(line, "CA"), c.ca);
    EXPECT_EQ(entry(line, "Res"), c.res);
    // L keeps the points given, whatever the endings do to the drawn line.
    EXPECT_EQ(entry(line, "L"), "[100 300 300 350]");
    // The dump prints line ends as the visible characters \r\n, so the search text escapes its
    // backslashes. It looks for a fill operator closing a line.
    EXPECT_EQ(entry(line, "Text").find("f\\r\\n") != std::string::npos, c.fillText);
  }
}

TEST(AnnotCreateLines, PolygonAndPolylineEntries) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "poly.pdf"));
  PdfPage* p = d.page(0);
  OwnedPath tri, open, curve;
  pathMoveTo(tri.p, 0, 0);
  pathLineTo(tri.p, fromPoints(10), 0);
  pathLineTo(tri.p, fromPoints(10), fromPoints(10));
  pathClose(tri.p);
  // The closed path has three corners, but its first point is repeated at the end of Vertices,
  // giving four pairs.
  ASSERT_TRUE(addAnnotPolygon(p, tri.p, 0xFF0000FF, 0, fromPoints(2)));
  pathMoveTo(open.p, fromPoints(100), fromPoints(200));
  pathLineTo(open.p, fromPoints(150), fromPoints(250));
  pathLineTo(open.p, fromPoints(200), fromPoints(200));
  // Ending 77 is out of range and is read back as None, while 1 is OpenArrow. The stroke alpha
  // 0xF0 gives CA 240/255 = 0.9412.
  ASSERT_TRUE(addAnnotPolyline(p, open.p, 1, 77, 0xF0FF0000, 0xFF00FF00, fromPoints(4)));
  // A curve becomes two lines through its midpoint.
  pathMoveTo(curve.p, 0, 0);
  // With control point (4,0) the curve's midpoint is x = 0.5*4 + 0.25*4 = 3 and y = 0.25*4 = 1,
  // which gives the middle vertex 3 1 expected below.
  pathQuadTo(curve.p, fromPoints(4), 0, fromPoints(4), fromPoints(4));
  ASSERT_TRUE(addAnnotPolyline(p, curve.p, 0, 0, 0xFF000000, 0, fromPoints(1)));
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (!haveShapeOracles()) GTEST_SKIP() << "no pikepdf";
  // The three annotations were added last, so they sit at n - 3, n - 2 and n - 1 in the order of
  // the calls.
  const int32_t n = p->annotCount;
  std::string line = dumpLine(d.path, 0, n - 3);
  EXPECT_EQ(line.substr(0, 9), "/Polygon ") << line;
  EXPECT_EQ(entry(line, "Vertices"), "[0 0 10 0 10 10 0 0]");
  EXPECT_EQ(entry(line, "Rect"), "[-1 -1 11 11]");
  EXPECT_EQ(entry(line, "BS"), "<<S=/S Type=/Border W=2>>");
  EXPECT_EQ(entry(line, "LE"), "");
  // No appearance of the creator's; the class draws one from Vertices.
  line = dumpLine(d.path, 0, n - 2);
  EXPECT_EQ(line.substr(0, 10), "/PolyLine ") << line;
  EXPECT_EQ(entry(line, "Vertices"), "[100 200 150 250 200 200]");
  EXPECT_EQ(entry(line, "LE"), "[/OpenArrow /None]");
  EXPECT_EQ(entry(line, "IC"), "[0 1 0]");
  EXPECT_EQ(entry(line, "CA"), "0.9412");
  // The path's box grown by half the width; the class grows it further to
  // take in the arrowhead it draws.
  const std::string r = entry(line, "Rect");
  // Half of width 4 is 2, which turns the box 100..200 by 200..250 into the first form; the second
  // is 2 wider again on each side. Either is accepted.
  EXPECT_TRUE(r == "[98 198 202 252]" || r == "[96 196 204 254]") << r;
  line = dumpLine(d.path, 0, n - 1);
  EXPECT_EQ(entry(line, "Vertices"), "[0 0 3 1 4 4]");
  EXPECT_EQ(entry(line, "Rect"), "[-0.5 -0.5 4.5 4.5]");  // the control point counts
}

// The bound is two numbers a node, or -1 for a refusal. INT32_MAX / 4 = 536870911 nodes is the
// last count accepted, giving 1073741822; one node more, or a negative count, is refused.
TEST(AnnotCreateLines, CallerCountsAreSizedIn64Bits) {
  struct Case {
    int64_t nodes;
    int64_t vertices;
  };
  const Case cases[] = {{0, 0}, {3, 6}, {INT32_MAX / 4, INT32_MAX / 4 * 2}, {INT32_MAX / 4 + 1, -1},
                        {INT32_MAX, -1}, {-1, -1}};
  for (const Case& c : cases) EXPECT_EQ(polyVertexBound(c.nodes), c.vertices) << c.nodes;
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "huge_poly.pdf"));
  PdfPage* p = d.page(0);
  PathNode node = {PATH_MOVE, 0, 0};
  // The path claims INT32_MAX nodes but owns a single one, so the calls have to refuse on the
  // count before walking the nodes.
  PathData huge = {{0, 0, 1, 1}, INT32_MAX, INT32_MAX, &node};
  const int32_t before = p->annotCount;
  EXPECT_FALSE(addAnnotPolygon(p, huge, 0xFF000000, 0, 0));
  EXPECT_FALSE(addAnnotPolyline(p, huge, 0, 0, 0xFF000000, 0, 0));
  EXPECT_FALSE(addAnnotLine(d.page(2, false), {0, 0}, {1, 1}, 0, 0, 0, 0, 0));
  // A refusal must leave the page's annotation array as it was.
  EXPECT_EQ(p->annotCount, before);
}

// On every page of the fixture, mutool finds the line's points and each
// annotation's rectangle where they were asked for on the displayed page.
TEST(AnnotCreateLines, RotatedPagesKeepTheCallersGeometry) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "lines_rotated.pdf"));
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    PdfPage* p = d.page(i);
    ASSERT_TRUE(addAnnotLine(p, {fromPoints(30), fromPoints(40)}, {fromPoints(130), fromPoints(90)}, 2, 0,
                             fromPoints(2), 0xFF0000FF, 0xFF0000FF));
    OwnedPath path;
    pathMoveTo(path.p, fromPoints(150), fromPoints(40));
    pathLineTo(path.p, fromPoints(250), fromPoints(40));
    pathLineTo(path.p, fromPoints(200), fromPoints(120));
    ASSERT_TRUE(addAnnotPolyline(p, path.p, 0, 0, 0xFF000000, 0, fromPoints(2)));
    // The same path serves both shapes, so the polyline has to be added before this close turns it
    // into a polygon.
    pathClose(path.p);
    ASSERT_TRUE(addAnnotPolygon(p, path.p, 0xFF000000, 0xFFFF0000, fromPoints(4)));
  }
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (!haveTool("mutool")) GTEST_SKIP() << "no mutool";
  const std::vector<std::string> got = mutoolRects(d.path);
  for (int32_t i = 0; i < d.pageCount(); ++i) {
    // The path's box grown by half the width; the Polygon class grows its
    // Rect further to take in the mitred corners it draws.
    EXPECT_TRUE(listedNear(got, i, "PolyLine", {149, 39, 251, 121}, 0.1)) << i << ::testing::PrintToString(got);
    EXPECT_TRUE(listedNear(got, i, "Polygon", {148, 38, 252, 122}, 2.1)) << i << ::testing::PrintToString(got);
    // The wide tolerance leaves room for a Rect that reaches beyond the two end points, because of
    // the line width and the arrowhead at the start.
    EXPECT_TRUE(listedNear(got, i, "Line", {30, 40, 130, 90}, 4)) << i << ::testing::PrintToString(got);
  }
  // The Line's L, read by mutool in page space (y down): its points on the
  // displayed page.
  const std::vector<std::string> points =
      mutoolAnnots(d.path,
                   "    if (a.getType() != 'Line') continue;\n"
                   "    var l = a.getLine();\n"
                   "    print(i + ' ' + [l[0][0], h - l[0][1], l[1][0], h - l[1][1]].map(\n"
                   "        function (v) { return v.toFixed(1); }).join(','));");
  // One line a page is expected, in page order; the loop below relies on that when it indexes
  // points by page.
  ASSERT_EQ(points.size(), static_cast<size_t>(d.pageCount())) << ::testing::PrintToString(points);
  for (int32_t i = 0; i < d.pageCount(); ++i)
    EXPECT_EQ(points[static_cast<size_t>(i)], std::to_string(i) + " " + rect1(30, 40, 130, 90));
}

TEST(AnnotCreateLines, RendersAgreeWithADrawingOfTheGeometry) {
  // Groups are separated by semicolons: the coordinates as x,y pairs, the width, the stroke colour
  // and, for the polygon alone, the fill colour.
  const std::vector<RenderCase> cases = {
      {"line", "60,80,240,200;3;CC0000"},
      {"polyline", "40,60,200,60,200,220;3;0000CC"},
      {"polygon", "40,60,200,60,200,220,40,220;2;000000;FFCC00"},
  };
  renderCases("lines", cases, [](PdfPage* p, const RenderCase& c) {
    const std::vector<std::string> g = groups(c.geometry);
    const std::vector<double> v = numbers(g[0]);
    const Fixed26 w = fromPoints(std::stod(g[1]));
    if (std::string(c.kind) == "line")
      return addAnnotLine(p, {fromPoints(v[0]), fromPoints(v[1])}, {fromPoints(v[2]), fromPoints(v[3])}, 0, 0, w,
                          colourOf(g[2]), 0);
    OwnedPath path;
    pathMoveTo(path.p, fromPoints(v[0]), fromPoints(v[1]));
    // The first pair has already started the path, so the loop begins at the second and takes two
    // numbers a step; i + 1 keeps it from reading past a pair cut short.
    for (size_t i = 2; i + 1 < v.size(); i += 2) pathLineTo(path.p, fromPoints(v[i]), fromPoints(v[i + 1]));
    // This returns before the path is closed and before g[3] is read, a group that only the
    // polygon case has.
    if (std::string(c.kind) == "polyline") return addAnnotPolyline(p, path.p, 0, 0, colourOf(g[2]), 0, w);
    pathClose(path.p);
    return addAnnotPolygon(p, path.p, colourOf(g[2]), colourOf(g[3]), w);
  });
}

}  // namespace
}  // namespace vex
