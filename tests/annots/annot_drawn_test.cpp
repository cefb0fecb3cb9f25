// Line, Square, Circle, Polygon, PolyLine and Ink annotations
// (tests/fixtures/annots/drawn.pdf, made by make_drawn.py, has none with an
// appearance): the contents generated at load byte for byte, every content
// parsed by pikepdf, the setters with their dictionary entries and a reload
// that gives back what memory holds, Ink strokes through five resizes, and
// the hostile entries of page 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "annot_stream_text.h"
#include "annot_test_page.h"
#include "annots/annot_classes.h"
#include "annots/annot_line_geometry.h"
#include "base/mem.h"
#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/pages/form_xobject.h"
#include "filters/stream_filter.h"
#include "test_support.h"

namespace vex {
namespace {

double num(Fixed26 v) { return static_cast<double>(v) / FIXED26_ONE; }

class DrawnAnnots : public ::testing::Test {
 protected:
  void open(int32_t page) { ASSERT_TRUE(page_.openPage("annots/drawn.pdf", page)); }
  template <typename T>
  T* named(const std::string& nm, int32_t type) {
    return page_.named<T>(nm, type);
  }
  PdfValue dictOf(const PdfAnnot* a) {
    PdfValue v;
    page_.doc()->getIndirectObject(v.get(), a->refNum, a->refGen);
    return v;
  }
  // The entry as the document now gives it, resolved.
  PdfValue entry(const PdfAnnot* a, const char* key) {
    PdfValue d = dictOf(a), v;
    if (d->kind == KIND_DICT) resolveInto(page_.doc(), v.get(), dictFind(d->dict, key));
    return v;
  }
  std::vector<double> numbers(const PdfAnnot* a, const char* key) {
    PdfValue v = entry(a, key);
    std::vector<double> out;
    if (v->kind != KIND_ARRAY) return out;
    for (int32_t i = 0; i < v->array->count; ++i) {
      const PdfObject& o = v->array->items[i];
      out.push_back(o.kind == KIND_INT ? o.intValue : o.kind == KIND_REAL ? num(o.real) : NAN);
    }
    return out;
  }
  // The normal appearance stream named by AP /N, decoded.
  std::string appearanceText(const PdfAnnot* a, std::vector<double>* bbox = nullptr) {
    PdfValue ap = entry(a, "AP"), n;
    if (ap->kind != KIND_DICT) return "<no AP>";
    resolveInto(page_.doc(), n.get(), dictFind(ap->dict, "N"));
    if (n->kind != KIND_STREAM) return "<no stream>";
    if (bbox != nullptr) {
      bbox->clear();
      const PdfObject* b = dictFind(&n->stream->dict, "BBox");
      for (int32_t i = 0; b != nullptr && b->kind == KIND_ARRAY && i < b->array->count; ++i) {
        const PdfObject& o = b->array->items[i];
        bbox->push_back(o.kind == KIND_INT ? o.intValue : num(o.real));
      }
    }
    return annottest::streamText(page_.doc(), n.get());
  }

  annottest::NamedAnnots page_;
};

std::string lines(std::initializer_list<const char*> ops) {
  std::string s;
  for (const char* op : ops) s += std::string(op) + "\r\n";
  return s;
}

TEST_F(DrawnAnnots, WorkedContentsByteForByte) {
  open(0);
  struct Case {
    const char* nm;
    int32_t type;
    std::string content;
    std::vector<double> bbox;
  };
  const Case cases[] = {
      {"line", ANNOT_LINE,
       lines({"q", "1.000 0.000000 0.000000 RG", "1.000 w", "0 j", "0 J", "10.00 10.00 m", "110.00 10.00 l", "S", "Q"}),
       {9, 9, 111, 11}},
      {"square", ANNOT_SQUARE,
       lines({"q", "0.000000 0.000000 1.000 RG", "1.000 w", "0 j", "0 J", "100.50 100.50 m", "100.50 149.50 l",
              "199.50 149.50 l", "199.50 100.50 l", "h", "S", "Q", "q", "1.000 0.000000 0.000000 rg",
              "101.00 101.00 m", "101.00 149.00 l", "199.00 149.00 l", "199.00 101.00 l", "h", "f", "Q"}),
       {100, 100, 200, 150}},
      {"polygon", ANNOT_POLYGON,
       lines({"q", "0.000000 0.000000 1.000 RG", "1.000 w", "0 j", "0 J", "10.00 10.00 m", "100.00 10.00 l",
              "55.00 80.00 l", "h", "S", "Q", "q", "1.000 0.000000 0.000000 rg", "10.00 10.00 m", "100.00 10.00 l",
              "55.00 80.00 l", "h", "f", "Q"}),
       {0, 0, 200, 200}},
      {"ink", ANNOT_INK,
       lines({"q", "0.000000 0.000000 0.000000 RG", "1.000 w", "1 j", "1 J", "0.000000 0.000000 m",
              "5.000 0.000000 l", "10.00 0.000000 10.00 5.000 v", "10.00 10.00 l", "S", "Q"}),
       {0, 0, 20, 20}},
  };
  for (const Case& c : cases) {
    PdfAnnot* a = named<PdfAnnot>(c.nm, c.type);
    ASSERT_NE(a, nullptr);
    std::vector<double> bbox;
    EXPECT_EQ(appearanceText(a, &bbox), c.content) << c.nm;
    EXPECT_EQ(bbox, c.bbox) << c.nm;
  }
  // The Circle of the same state: round joins and caps, four arcs from the
  // middle of the left edge.
  std::string circle = appearanceText(named<PdfAnnot>("circle100", ANNOT_CIRCLE));
  EXPECT_EQ(circle.substr(0, circle.find("c\r\n") + 3),
            lines({"q", "0.000000 0.000000 0.000000 RG", "1.000 w", "1 j", "1 J", "0.5000 50.00 m",
                   "0.5000 22.69 22.69 0.5000 50.00 0.5000 c"}));
  std::string filled = appearanceText(named<PdfAnnot>("circle", ANNOT_CIRCLE));
  EXPECT_EQ(filled.substr(0, filled.find(" m\r\n") + 4),
            lines({"q", "0.000000 0.000000 1.000 RG", "1.000 w", "1 j", "1 J", "100.50 185.00 m"}));
}

TEST_F(DrawnAnnots, EveryGeneratedContentParsesAndHoldsFiniteNumbers) {
  // pikepdf parses each appearance; no number is nan or inf.
  const std::string dir = testsupport::scratchDir();
  std::vector<std::string> files;
  for (int32_t p = 0; p < 2; ++p) {
    open(p);
    for (int32_t i = 0; i < page_.page()->annotCount; ++i) {
      PdfAnnot* a = static_cast<PdfAnnot*>(page_.page()->annots[i]);
      if (a == nullptr) continue;
      const std::string text = appearanceText(a);
      EXPECT_EQ(text.find("nan"), std::string::npos) << a->refNum;
      EXPECT_EQ(text.find("inf"), std::string::npos) << a->refNum;
      const std::string path = dir + "/content_" + std::to_string(p) + "_" + std::to_string(i) + ".txt";
      std::ofstream(path, std::ios::binary) << text;
      files.push_back(path);
    }
  }
  ASSERT_GT(files.size(), 20u);
  std::string script =
      "import sys, pikepdf\n"
      "for f in sys.argv[1:]:\n"
      "    data = open(f, 'rb').read()\n"
      "    if data.startswith(b'<'): continue\n"
      "    pikepdf.parse_content_stream(pikepdf.Stream(pikepdf.new(), data))\n"
      "print('ok')\n";
  const std::string scriptPath = dir + "/parse.py";
  std::ofstream(scriptPath) << script;
  std::string cmd = "/usr/bin/python3 " + testsupport::shellQuote(scriptPath);
  for (const std::string& f : files) cmd += " " + testsupport::shellQuote(f);
  std::string out;
  const int rc = testsupport::runCommand(cmd + " 2>&1", &out);
  if (rc != 0 && out.find("No module named") != std::string::npos) GTEST_SKIP() << "pikepdf not installed";
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("ok"), std::string::npos) << out;
}

TEST_F(DrawnAnnots, LoadedStateOfTheFixture) {
  open(0);
  AnnotLine* ends = named<AnnotLine>("line-ends", ANNOT_LINE);
  ASSERT_NE(ends, nullptr);
  EXPECT_EQ(ends->startStyle, LINE_END_CLOSED_ARROW);
  EXPECT_EQ(ends->endStyle, LINE_END_CIRCLE);
  EXPECT_EQ(ends->fillColor, 0xFF0000FFu);
  EXPECT_EQ(ends->border.width, 2 * FIXED26_ONE);
  AnnotLine* cap = named<AnnotLine>("line-caption", ANNOT_LINE);
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->captionMode, LINE_CAPTION_INLINE);
  // RD: an array gives its margins, a number none, a reference its array.
  AnnotSquare* rd = named<AnnotSquare>("square-rd", ANNOT_SQUARE);
  ASSERT_NE(rd, nullptr);
  FixedRect shape;
  rd->getRect(&shape);
  EXPECT_EQ(shape.x0, 255 * FIXED26_ONE);
  EXPECT_EQ(shape.y0, 310 * FIXED26_ONE);
  EXPECT_EQ(shape.x1, 335 * FIXED26_ONE);
  EXPECT_EQ(shape.y1, 380 * FIXED26_ONE);
  FixedRect drawBox;
  rd->getDrawRect(&drawBox);
  EXPECT_EQ(drawBox.x0, 250 * FIXED26_ONE);  // drawn on the Rect, not shrunk into the shape box twice
  EXPECT_EQ(drawBox.y1, 400 * FIXED26_ONE);
  EXPECT_TRUE(rd->setRect(shape));
  EXPECT_EQ(rd->rect.x0, 250 * FIXED26_ONE);
  EXPECT_EQ(rd->rect.y1, 400 * FIXED26_ONE);
  AnnotSquare* rdNumber = named<AnnotSquare>("square-rd-number", ANNOT_SQUARE);
  ASSERT_NE(rdNumber, nullptr);
  EXPECT_EQ(rdNumber->margins.x0, 0);
  EXPECT_EQ(rdNumber->margins.y1, 0);
  AnnotSquare* rdRef = named<AnnotSquare>("square-rd-ref", ANNOT_SQUARE);
  ASSERT_NE(rdRef, nullptr);
  EXPECT_EQ(rdRef->margins.x0, FIXED26_ONE);
  EXPECT_EQ(rdRef->margins.y1, FIXED26_ONE);
  AnnotPolyLine* pl = named<AnnotPolyLine>("polyline", ANNOT_POLYLINE);
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->startStyle(), LINE_END_CLOSED_ARROW);
  EXPECT_EQ(pl->endStyle(), LINE_END_SQUARE);
  EXPECT_EQ(pl->vertices.count, 3);
  AnnotPolygon* viaPath = named<AnnotPolygon>("polygon-path", ANNOT_POLYGON);
  ASSERT_NE(viaPath, nullptr);
  ASSERT_EQ(viaPath->vertices.count, 5);  // move, cubic (3 nodes), line; no close from Path
  EXPECT_EQ(viaPath->vertices.nodes[1].type, PATH_CUBIC);
  AnnotInk* two = named<AnnotInk>("ink-two", ANNOT_INK);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->points.count, 5 + 2 + 1);
}

TEST_F(DrawnAnnots, SettersWriteTheirEntriesAndAReloadGivesBackMemory) {
  open(0);
  AnnotLine* line = named<AnnotLine>("line", ANNOT_LINE);
  AnnotPolygon* polygon = named<AnnotPolygon>("polygon", ANNOT_POLYGON);
  AnnotPolyLine* polyline = named<AnnotPolyLine>("polyline", ANNOT_POLYLINE);
  AnnotSquare* square = named<AnnotSquare>("square", ANNOT_SQUARE);
  AnnotInk* ink = named<AnnotInk>("ink-two", ANNOT_INK);
  ASSERT_TRUE(line && polygon && polyline && square && ink);

  // Line: Rect twice over, width 1 -> 3 -> 1, dash [3 2] and none, endings,
  // fill alpha 255 and 0.
  const FixedRect lineRect = line->rect;
  const FixedRect doubled = {lineRect.x0, lineRect.y0, lineRect.x0 + 2 * (lineRect.x1 - lineRect.x0),
                             lineRect.y0 + 2 * (lineRect.y1 - lineRect.y0)};
  EXPECT_TRUE(line->setRect(doubled));
  EXPECT_EQ(line->border.width, 2 * FIXED26_ONE);
  EXPECT_EQ(numbers(line, "L"), (std::vector<double>{11, 11, 211, 11}));
  EXPECT_TRUE(line->setRect(lineRect));
  EXPECT_EQ(numbers(line, "L"), (std::vector<double>{10, 10, 110, 10}));
  line->setStrokeWidth(3 * FIXED26_ONE);
  EXPECT_EQ(line->rect.x0, lineRect.x0 - FIXED26_ONE);  // out by half the change
  line->setStrokeWidth(-FIXED26_ONE);  // refused
  EXPECT_EQ(line->border.width, 3 * FIXED26_ONE);
  line->setStrokeWidth(FIXED26_ONE);
  const float dash[] = {3, 2};
  line->setStrokeDash(dash, 2);
  line->setStartStyle(LINE_END_OPEN_ARROW);
  line->setEndStyle(LINE_END_R_CLOSED_ARROW);
  line->setStartStyle(10);  // refused
  line->setFillColor(0xFF00FF00u);
  EXPECT_NE(appearanceText(line).find("0.000000 1.000 0.000000 rg"), std::string::npos);
  line->setFillColor(0);
  EXPECT_EQ(entry(line, "IC")->kind, KIND_NULL);
  {
    PdfValue le = entry(line, "LE");
    ASSERT_EQ(le->kind, KIND_ARRAY);
    EXPECT_STREQ(le->array->items[0].name, "OpenArrow");
    EXPECT_STREQ(le->array->items[1].name, "RClosedArrow");
  }
  const FixedPoint s = line->start, e = line->end;
  const Fixed26 w = line->border.width;
  const int32_t style = line->border.style;
  const FixedRect r = line->rect;
  line->reload();
  EXPECT_EQ(line->start.x, s.x);
  EXPECT_EQ(line->end.y, e.y);
  EXPECT_EQ(line->border.width, w);
  EXPECT_EQ(line->border.style, style);
  EXPECT_EQ(line->border.dashCount, 2);
  EXPECT_EQ(line->startStyle, LINE_END_OPEN_ARROW);
  EXPECT_EQ(line->endStyle, LINE_END_R_CLOSED_ARROW);
  EXPECT_EQ(line->fillColor, 0u);
  EXPECT_EQ(line->rect.x0, r.x0);
  EXPECT_EQ(line->rect.y1, r.y1);
  line->setStrokeDash(nullptr, 0);
  EXPECT_EQ(line->border.style, BORDER_SOLID);

  // Polygon: Rect twice (vertices scale about the BBox corner), width,
  // vertices with a curve (flattened into two lines).
  const FixedRect pr = polygon->rect;
  EXPECT_TRUE(polygon->setRect({pr.x0, pr.y0, pr.x0 + 2 * (pr.x1 - pr.x0), pr.y0 + 2 * (pr.y1 - pr.y0)}));
  EXPECT_EQ(numbers(polygon, "Vertices"), (std::vector<double>{20, 20, 200, 20, 110, 160}));
  EXPECT_EQ(polygon->border.width, 2 * FIXED26_ONE);
  EXPECT_TRUE(polygon->setRect(pr));
  EXPECT_EQ(numbers(polygon, "Vertices"), (std::vector<double>{10, 10, 100, 10, 55, 80}));
  polygon->setFillColor(0);
  EXPECT_EQ(appearanceText(polygon).find(" rg\r\n"), std::string::npos);
  polygon->setFillColor(0xFFFF0000u);
  PathData curve;
  pathInit(curve);
  pathMoveTo(curve, 0, 0);
  pathCurveTo(curve, 0, 40 * FIXED26_ONE, 40 * FIXED26_ONE, 40 * FIXED26_ONE, 40 * FIXED26_ONE, 0);
  pathClose(curve);
  polygon->setVertices(curve);
  pathReset(curve);
  EXPECT_EQ(numbers(polygon, "Vertices"), (std::vector<double>{0, 0, 20, 30, 40, 0}));
  polygon->reload();
  // The close is not written back as a point (it would come back as one
  // more vertex at every edit): a load reads the three and closes them.
  EXPECT_EQ(polygon->vertices.count, 4);
  EXPECT_EQ(polygon->fillColor >> 24, 0xFFu);

  // PolyLine endings and dash.
  polyline->setEndStyle(LINE_END_SLASH);
  polyline->setStrokeDash(dash, 2);
  {
    PdfValue bs = entry(polyline, "BS");
    ASSERT_EQ(bs->kind, KIND_DICT);
    EXPECT_STREQ(dictFind(bs->dict, "S")->name, "D");
  }
  polyline->reload();
  EXPECT_EQ(polyline->endStyle(), LINE_END_SLASH);
  EXPECT_EQ(polyline->border.style, BORDER_DASHED);

  // Square: width 1 -> 3 moves every edge out by 1.0, fill alpha 0 removes IC.
  const FixedRect sr = square->rect;
  square->setStrokeWidth(3 * FIXED26_ONE);
  EXPECT_EQ(square->rect.x0, sr.x0 - FIXED26_ONE);
  EXPECT_EQ(square->rect.y1, sr.y1 + FIXED26_ONE);
  square->setStrokeWidth(-2 * FIXED26_ONE);
  EXPECT_EQ(square->border.width, 3 * FIXED26_ONE);
  square->setFillColor(0);
  EXPECT_EQ(entry(square, "IC")->kind, KIND_NULL);
  square->reload();
  EXPECT_EQ(square->border.width, 3 * FIXED26_ONE);
  EXPECT_EQ(square->rect.x0, sr.x0 - FIXED26_ONE);
  EXPECT_EQ(square->fillColor, 0u);

  // Ink: width and the strokes' points.
  ink->setStrokeWidth(0);  // refused
  EXPECT_EQ(ink->border.width, 3 * FIXED26_ONE);
  ink->setStrokeWidth(FIXED26_ONE);
  ink->reload();
  EXPECT_EQ(ink->border.width, FIXED26_ONE);
  EXPECT_EQ(ink->points.count, 8);
}

TEST_F(DrawnAnnots, InkStrokesKeepTheirPointsThroughFiveResizes) {
  open(0);
  AnnotInk* ink = named<AnnotInk>("ink-two", ANNOT_INK);
  ASSERT_NE(ink, nullptr);
  std::vector<PathNode> first(ink->points.nodes, ink->points.nodes + ink->points.count);
  const FixedRect r0 = ink->rect;
  for (int round = 0; round < 5; ++round) {
    // Twice as large, then back: every point returns to where it was.
    const FixedRect big = {ink->rect.x0, ink->rect.y0, ink->rect.x0 + 2 * (ink->rect.x1 - ink->rect.x0),
                           ink->rect.y0 + 2 * (ink->rect.y1 - ink->rect.y0)};
    ASSERT_TRUE(ink->setRect(big)) << round;
    ASSERT_TRUE(ink->setRect(r0)) << round;
    ink->reload();
    PdfValue list = entry(ink, "InkList");
    ASSERT_EQ(list->kind, KIND_ARRAY);
    ASSERT_EQ(list->array->count, 3);
    EXPECT_EQ(list->array->items[0].array->count, 10) << round;
    EXPECT_EQ(list->array->items[1].array->count, 4) << round;
    EXPECT_EQ(list->array->items[2].array->count, 2) << round;
    ASSERT_EQ(ink->points.count, static_cast<int32_t>(first.size()));
    for (size_t i = 0; i < first.size(); ++i) {
      EXPECT_NEAR(num(ink->points.nodes[i].x), num(first[i].x), 0.001) << round << " " << i;
      EXPECT_NEAR(num(ink->points.nodes[i].y), num(first[i].y), 0.001) << round << " " << i;
    }
  }
}

TEST_F(DrawnAnnots, HostileEntriesLoadAndEditWithoutHarm) {
  open(1);
  EXPECT_EQ(named<AnnotPolygon>("poly-empty", ANNOT_POLYGON)->vertices.count, 0);
  EXPECT_EQ(named<AnnotPolygon>("poly-odd", ANNOT_POLYLINE)->vertices.count, 2);
  EXPECT_EQ(named<AnnotPolygon>("poly-short", ANNOT_POLYGON)->vertices.count, 0);
  EXPECT_EQ(named<AnnotPolygon>("path-two", ANNOT_POLYGON)->vertices.count, 0);
  // A Path whose first element has one number: no move is made up.
  AnnotPolygon* badMove = named<AnnotPolygon>("path-bad-move", ANNOT_POLYGON);
  ASSERT_EQ(badMove->vertices.count, 2);
  EXPECT_EQ(badMove->vertices.nodes[0].type, PATH_LINE);
  // One vertex: the line endings have no direction and are not drawn.
  AnnotPolyLine* one = named<AnnotPolyLine>("polyline-one", ANNOT_POLYLINE);
  ASSERT_EQ(one->vertices.count, 1);
  EXPECT_EQ(appearanceText(one), lines({"q", "0.000000 0.000000 0.000000 RG", "1.000 w", "0 j", "0 J", "10.00 10.00 m",
                                        "S", "Q"}));
  // Zero height: every setRect is refused and changes nothing.
  for (const char* nm : {"zero-height", "line-zero-height", "ink-zero-height"}) {
    PdfAnnot* a = page_.named(nm);
    ASSERT_NE(a, nullptr);
    const FixedRect before = a->rect;
    const std::vector<double> l = numbers(a, "L"), v = numbers(a, "Vertices");
    EXPECT_FALSE(a->setRect({0, 0, 200 * FIXED26_ONE, 50 * FIXED26_ONE})) << nm;
    EXPECT_EQ(a->rect.y1, before.y1) << nm;
    EXPECT_EQ(numbers(a, "L"), l) << nm;
    EXPECT_EQ(numbers(a, "Vertices"), v) << nm;
  }
  // Width 0 strokes the shape box itself; a huge width draws without harm.
  EXPECT_NE(appearanceText(named<PdfAnnot>("width-zero", ANNOT_SQUARE)).find("10.00 10.00 m"), std::string::npos);
  AnnotLine* huge = named<AnnotLine>("width-huge", ANNOT_LINE);
  EXPECT_NE(appearanceText(huge).find(" c\r\n"), std::string::npos);
  huge->setStrokeWidth(INT64_MAX / 4);
  huge->setStrokeDash(nullptr, 0);
  // An Ink without strokes keeps its Rect and gets no content.
  AnnotInk* empty = named<AnnotInk>("ink-empty", ANNOT_INK);
  EXPECT_EQ(empty->rect.x1, 0);
  EXPECT_EQ(appearanceText(empty), "%empty\r\n");
  // Without a Rect the strokes give one: the dot at (5, ?) is skipped (one
  // number), the stroke of two points plus a stray number is a line.
  AnnotInk* noRect = named<AnnotInk>("ink-no-rect", ANNOT_INK);
  EXPECT_EQ(noRect->points.count, 2);
  EXPECT_EQ(noRect->rect.x0, 10 * FIXED26_ONE - FIXED26_ONE / 2);
  EXPECT_EQ(noRect->rect.y1, 20 * FIXED26_ONE + FIXED26_ONE / 2);
  EXPECT_EQ(named<AnnotInk>("ink-ref", ANNOT_INK)->points.count, 2);
  EXPECT_EQ(named<AnnotInk>("ink-bad", ANNOT_INK)->points.count, 2);
  // RD through a reference to a short array: no margins.
  EXPECT_EQ(named<AnnotSquare>("square-rd-short-ref", ANNOT_SQUARE)->margins.x1, 0);
  AnnotLine* bad = named<AnnotLine>("line-bad", ANNOT_LINE);
  EXPECT_EQ(bad->start.x, 0);
  EXPECT_EQ(bad->startStyle, 0);
  EXPECT_EQ(bad->leaderLength, 0);
  EXPECT_EQ(bad->fillColor, 0u);
  EXPECT_EQ(bad->captionMode, LINE_CAPTION_NONE);
}

TEST(AnnotLineGeometry, LeaderLines) {
  // A horizontal line from (0, 0) to (100, 0): the drawn line and the leader
  // at its start (y values; x within a few units of 2^-26 of 0 and 100).
  struct Case {
    double ll, lle, llo;
    double lineY, leaderFromY, leaderToY;
  };
  const Case cases[] = {
      {10, 0, 0, 10, 20, 10}, {-10, 0, 0, -10, -20, -10}, {10, 0, 5, 15, 25, 15},
      {10, 3, 0, 10, 20, 7},  {0, 5, 0, 0, 0, 5},
  };
  for (const Case& c : cases) {
    LineShape shape;
    shape.end = {100 * FIXED26_ONE, 0};
    shape.leaderLength = static_cast<Fixed26>(c.ll * FIXED26_ONE);
    shape.leaderExtension = static_cast<Fixed26>(c.lle * FIXED26_ONE);
    shape.leaderOffset = static_cast<Fixed26>(c.llo * FIXED26_ONE);
    PathData outline, interior;
    pathInit(outline);
    pathInit(interior);
    ASSERT_EQ(buildLinePaths(shape, outline, interior), Status::ok);
    ASSERT_EQ(outline.count, 6) << c.ll;
    EXPECT_NEAR(num(outline.nodes[0].y), c.lineY, 1e-6) << c.ll;
    EXPECT_NEAR(num(outline.nodes[1].x), 100, 1e-6) << c.ll;
    EXPECT_NEAR(num(outline.nodes[2].y), c.leaderFromY, 1e-6) << c.ll;
    EXPECT_NEAR(num(outline.nodes[3].y), c.leaderToY, 1e-6) << c.ll;
    EXPECT_NEAR(num(outline.nodes[2].x), 0, 1e-6) << c.ll;
    EXPECT_NEAR(num(outline.nodes[4].x), 100, 1e-6) << c.ll;
    pathReset(outline);
    pathReset(interior);
  }
  // A negative offset alone draws no leader lines.
  LineShape shape;
  shape.end = {100 * FIXED26_ONE, 0};
  shape.leaderOffset = -5 * FIXED26_ONE;
  PathData outline, interior;
  pathInit(outline);
  pathInit(interior);
  ASSERT_EQ(buildLinePaths(shape, outline, interior), Status::ok);
  EXPECT_EQ(outline.count, 2);
  pathReset(outline);
  pathReset(interior);
}

TEST(AnnotLineGeometry, CaptionBox) {
  // 40 units of text on a drawing 100 wide goes on the line, 80 on top.
  const FixedRect drawn = {0, -FIXED26_ONE, 100 * FIXED26_ONE, FIXED26_ONE};
  const FixedPoint mid = {50 * FIXED26_ONE, 0};
  FixedRect inLine = captionBox(mid, 40 * FIXED26_ONE, -8 * FIXED26_ONE, drawn, LINE_CAPTION_INLINE);
  EXPECT_EQ(inLine.x0, 30 * FIXED26_ONE);
  EXPECT_EQ(inLine.y0, -4 * FIXED26_ONE);
  EXPECT_EQ(inLine.y1, 4 * FIXED26_ONE);
  FixedRect wide = captionBox(mid, 80 * FIXED26_ONE, -8 * FIXED26_ONE, drawn, LINE_CAPTION_INLINE);
  EXPECT_EQ(wide.y0, 0);
  EXPECT_EQ(wide.y1, 8 * FIXED26_ONE);
  FixedRect top = captionBox(mid, 40 * FIXED26_ONE, -8 * FIXED26_ONE, drawn, LINE_CAPTION_TOP);
  EXPECT_EQ(top.y0, 0);
}

}  // namespace
}  // namespace vex
