// Edits that must not drift, stop or half-happen: rounds of ten rectangle
// changes for every path kind (their point lists keep their length), a
// Locked path that refuses and keeps everything, a border of width 0 that
// moves like any other, every kind made here reading back the rectangle it
// was given, and a Highlight recoloured past a hundred times (fixture
// tests/fixtures/annots/paths.pdf, made by make_real_files.py; the saved
// files are read again by pikepdf).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "annot_edit_doc.h"
#include "annots/pdf_annot.h"
#include "base/path.h"
#include "editing/annot_create_freetext.h"
#include "editing/annot_create_ink.h"
#include "editing/annot_create_lines.h"
#include "editing/annot_create_markup.h"
#include "editing/annot_create_note.h"
#include "editing/annot_create_shapes.h"
#include "editing/annot_geometry_edit.h"
#include "editing/annot_link.h"
#include "editing/annot_stamp_create.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::runCommand;
using testsupport::shellQuote;

bool openPaths(AnnotEditDoc& d, const char* name) {
  return d.open(testsupport::fixturePath("annots/paths.pdf"), name, true);
}

PdfAnnot* annotAt(PdfPage* p, int32_t i) { return static_cast<PdfAnnot*>(p->annots[i]); }

// The count of numbers of the point entry of an annotation (L, Vertices, or
// every InkList path together), as the document now reads it.
int32_t pointNumbers(AnnotEditDoc& d, int32_t objNum) {
  PdfValue a = d.load(objNum);
  if (a->kind != KIND_DICT) return -1;
  for (const char* key : {"L", "Vertices"}) {
    const PdfObject* v = dictFind(a->dict, key);
    if (v != nullptr && v->kind == KIND_ARRAY) return v->array->count;
  }
  const PdfObject* ink = dictFind(a->dict, "InkList");
  if (ink == nullptr || ink->kind != KIND_ARRAY) return -1;
  int32_t n = 0;
  for (int32_t i = 0; i < ink->array->count; ++i)
    if (ink->array->items[i].kind == KIND_ARRAY) n += ink->array->items[i].array->count;
  return n;
}

// What pikepdf reads: "NM count" for every annotation of the page, count as
// pointNumbers counts.
std::string pikepdfCounts(const std::string& path, int page) {
  const std::string script =
      "import pikepdf,sys\n"
      "p=pikepdf.open(sys.argv[1])\n"
      "for a in p.pages[int(sys.argv[2])].Annots:\n"
      "  n=0\n"
      "  for k in ('/L','/Vertices'):\n"
      "    if k in a: n=len(a[k])\n"
      "  if '/InkList' in a: n=sum(len(s) for s in a.InkList)\n"
      "  print(str(a.NM), n, end=';')\n";
  std::string out;
  if (runCommand(std::string(kDebianPython) + " -c " + shellQuote(script) + " " + shellQuote(path) + " " +
                     std::to_string(page),
                 &out) != 0)
    return "(pikepdf failed)";
  return out;
}

bool havePikepdf() {
  std::string out;
  return runCommand(std::string(kDebianPython) + " -c 'import pikepdf'", &out) == 0;
}

std::string dictText(AnnotEditDoc& d, int32_t objNum) {
  PdfValue a = d.load(objNum);
  if (a->kind != KIND_DICT) return "(none)";
  std::string out;
  for (const char* key : {"Rect", "L", "Vertices", "InkList", "BS", "AP"}) {
    const PdfObject* v = dictFind(a->dict, key);
    out += std::string(key) + "=" + (v == nullptr ? "-" : std::to_string(static_cast<int>(v->kind)));
    if (v != nullptr && v->kind == KIND_ARRAY) {
      for (int32_t i = 0; i < v->array->count; ++i) {
        const PdfObject* item = &v->array->items[i];
        out += " " + (item->kind == KIND_ARRAY ? "[" + std::to_string(item->array->count) + "]"
                                               : std::to_string(number(item)));
      }
    }
    out += ";";
  }
  return out;
}

// Ten rectangle changes, out and back, on a Line, Polygon, PolyLine and Ink:
// each keeps the length of its point list (a Polygon used to gain one copy
// of its first point at every change) and lands where it started.
TEST(AnnotEditRounds, TenChangesKeepEveryPathKind) {
  AnnotEditDoc d;
  ASSERT_TRUE(openPaths(d, "rounds.pdf"));
  PdfPage* p = d.page(2);
  ASSERT_EQ(p->annotCount, 4);
  const int32_t before[4] = {4, 8, 6, 6};  // line, polygon, polyline, ink
  for (int32_t i = 0; i < 4; ++i) {
    PdfAnnot* a = annotAt(p, i);
    SCOPED_TRACE(i);
    ASSERT_EQ(pointNumbers(d, a->annotObjNum()), before[i]);
    FixedRect start;
    getAnnotRect(p, a, &start);
    const FixedRect wide = {start.x0 - fromPoints(10), start.y0 - fromPoints(5), start.x1 + fromPoints(10),
                            start.y1 + fromPoints(5)};
    for (int round = 0; round < 10; ++round) {
      ASSERT_TRUE(setAnnotRect(p, a, round % 2 == 0 ? wide : start)) << "round " << round;
      EXPECT_EQ(pointNumbers(d, a->annotObjNum()), before[i]) << "round " << round;
    }
  }
  ASSERT_TRUE(d.save());
  if (!havePikepdf()) GTEST_SKIP() << "no pikepdf";
  EXPECT_EQ(pikepdfCounts(d.path, 2), "line 4;polygon 8;polyline 6;ink 6;");
}

// A Locked Line, Polygon or Ink refuses a new rectangle and new points: its
// points, width, Rect and appearance stay as they were, in memory and in the
// file.
TEST(AnnotEditRounds, LockedPathsRefuseAndKeepEverything) {
  AnnotEditDoc d;
  ASSERT_TRUE(openPaths(d, "locked.pdf"));
  PdfPage* p = d.page(0);
  ASSERT_EQ(p->annotCount, 3);
  for (int32_t i = 0; i < 3; ++i) {
    PdfAnnot* a = annotAt(p, i);
    SCOPED_TRACE(i);
    const std::string stored = dictText(d, a->annotObjNum());
    FixedRect start, after;
    getAnnotRect(p, a, &start);
    EXPECT_FALSE(setAnnotRect(p, a, rectOf(10, 10, 390, 390)));
    getAnnotRect(p, a, &after);
    EXPECT_EQ(after.x0, start.x0);
    EXPECT_EQ(after.y1, start.y1);
    EXPECT_EQ(dictText(d, a->annotObjNum()), stored);
  }
  PathData points;
  pathInit(points);
  ASSERT_TRUE(getPolygonPath(p, annotAt(p, 1), &points));
  EXPECT_EQ(toPoints(points.nodes[1].x), 190.0);  // the vertices did not move
  pathReset(points);

  // New points are refused as a new rectangle is: the Ink kept its Rect but
  // moved its strokes before.
  PathData moved;
  pathInit(moved);
  pathMoveTo(moved, fromPoints(20), fromPoints(20));
  pathLineTo(moved, fromPoints(380), fromPoints(30));
  pathLineTo(moved, fromPoints(200), fromPoints(380));
  const std::string polygon = dictText(d, annotAt(p, 1)->annotObjNum());
  const std::string ink = dictText(d, annotAt(p, 2)->annotObjNum());
  EXPECT_FALSE(setPolygonPath(p, annotAt(p, 1), moved));
  EXPECT_FALSE(setInkPath(p, annotAt(p, 2), moved));
  EXPECT_EQ(dictText(d, annotAt(p, 1)->annotObjNum()), polygon);
  EXPECT_EQ(dictText(d, annotAt(p, 2)->annotObjNum()), ink);
  ASSERT_TRUE(getInkPath(p, annotAt(p, 2), &points));
  ASSERT_TRUE(getPolygonPath(p, annotAt(p, 1), &moved));
  EXPECT_NE(toPoints(points.nodes[0].x), 20.0);
  EXPECT_EQ(toPoints(moved.nodes[1].x), 190.0);
  pathReset(points);
  pathReset(moved);
}

// A border of width 0 is moved like any other: Rect as given, the points
// scaled into it, the width still 0.
TEST(AnnotEditRounds, WidthZeroMoves) {
  AnnotEditDoc d;
  ASSERT_TRUE(openPaths(d, "width0.pdf"));
  PdfPage* p = d.page(1);
  ASSERT_EQ(p->annotCount, 3);
  for (int32_t i = 0; i < 3; ++i) {
    PdfAnnot* a = annotAt(p, i);
    SCOPED_TRACE(i);
    FixedRect start, got;
    getAnnotRect(p, a, &start);
    const FixedRect moved = {start.x0 + fromPoints(5), start.y0 - fromPoints(20), start.x1 + fromPoints(5),
                             start.y1 - fromPoints(20)};
    ASSERT_TRUE(setAnnotRect(p, a, moved));
    getAnnotRect(p, a, &got);
    EXPECT_NEAR(toPoints(got.x0), toPoints(moved.x0), 0.01);
    EXPECT_NEAR(toPoints(got.y1), toPoints(moved.y1), 0.01);
    PdfValue v = d.load(a->annotObjNum());
    const PdfObject* bs = dictFind(v->dict, "BS");
    ASSERT_TRUE(bs != nullptr && bs->kind == KIND_DICT);
    EXPECT_EQ(number(dictFind(bs->dict, "W")), 0.0);
  }
  // The line's first point moved with the rectangle: (50, 300) -> (55, 280).
  PdfValue line = d.load(annotAt(p, 0)->annotObjNum());
  const PdfObject* l = dictFind(line->dict, "L");
  ASSERT_TRUE(l != nullptr && l->kind == KIND_ARRAY && l->array->count == 4);
  EXPECT_NEAR(number(&l->array->items[0]), 55, 0.01);
  EXPECT_NEAR(number(&l->array->items[1]), 280, 0.01);
}

// Every kind made here, given a rectangle, reads the same rectangle back
// (within 0.01 pt), except where a kind sets its own size on purpose.
TEST(AnnotEditRounds, EveryKindReadsBackItsRectangle) {
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "every.pdf"));
  PdfPage* p = d.page(0);
  PathData path;
  pathInit(path);
  pathMoveTo(path, fromPoints(100), fromPoints(100));
  pathLineTo(path, fromPoints(150), fromPoints(180));
  pathLineTo(path, fromPoints(200), fromPoints(100));
  const FixedPoint quad[4] = {{fromPoints(100), fromPoints(120)},
                              {fromPoints(200), fromPoints(120)},
                              {fromPoints(100), fromPoints(100)},
                              {fromPoints(200), fromPoints(100)}};
  const FixedRect box = rectOf(100, 100, 200, 150);
  struct Case {
    const char* kind;
    bool made;
    // A note keeps its icon's 20 x 20 from the first corner of the rectangle.
    bool ownSize;
  };
  const Case cases[] = {
      {"Square", addAnnotRect(p, box, fromPoints(1), 0xFF0000FF, 0), false},
      {"Circle", addAnnotEllipse(p, box, fromPoints(1), 0xFF0000FF, 0), false},
      {"Line", addAnnotLine(p, {fromPoints(100), fromPoints(100)}, {fromPoints(200), fromPoints(150)}, 0, 0,
                            fromPoints(1), 0xFF000000, 0),
       false},
      {"PolyLine", addAnnotPolyline(p, path, 0, 0, 0xFF000000, 0, fromPoints(1)), false},
      {"Polygon", addAnnotPolygon(p, path, 0xFF000000, 0, fromPoints(1)), false},
      {"Ink", addAnnotInk(p, path, 0xFF000000, fromPoints(1)), false},
      {"FreeText", addAnnotEditbox(p, box, 0xFF000000, fromPoints(1), 0, 0xFF000000, fromPoints(12)), false},
      {"Stamp", addAnnotStamp(p, box, 1), false},
      {"Highlight", addAnnotMarkup(p, quad, 4, 0xFFFFFF00, 0), false},
      {"Link", addAnnotURI(p, box, "http://example.com/"), false},
      {"Text", addAnnotText(p, {fromPoints(100), fromPoints(100)}), true},
  };
  pathReset(path);
  const int32_t count = static_cast<int32_t>(sizeof cases / sizeof cases[0]);
  ASSERT_EQ(p->annotCount, count);
  const FixedRect target = rectOf(110, 610, 210, 660);
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].kind);
    ASSERT_TRUE(cases[i].made);
    PdfAnnot* a = annotAt(p, i);
    if (!setAnnotRect(p, a, target)) {
      ADD_FAILURE() << "refused";
      continue;
    }
    FixedRect got;
    getAnnotRect(p, a, &got);
    if (cases[i].ownSize) {
      EXPECT_NEAR(toPoints(got.x0), 110, 0.01);
      EXPECT_NEAR(toPoints(got.y0), 610, 0.01);
      continue;
    }
    EXPECT_NEAR(toPoints(got.x0), 110, 0.01);
    EXPECT_NEAR(toPoints(got.y0), 610, 0.01);
    EXPECT_NEAR(toPoints(got.x1), 210, 0.01);
    EXPECT_NEAR(toPoints(got.y1), 660, 0.01);
  }
}

// A yellow Highlight over (100, 100)-(200, 120) on the first page of a copy
// of annot_pages.pdf named name; null when it could not be made.
PdfAnnot* yellowHighlight(AnnotEditDoc& d, const char* name) {
  if (!d.open("annot_pages.pdf", name)) return nullptr;
  PdfPage* p = d.page(0);
  const FixedPoint quad[4] = {{fromPoints(100), fromPoints(120)},
                              {fromPoints(200), fromPoints(120)},
                              {fromPoints(100), fromPoints(100)},
                              {fromPoints(200), fromPoints(100)}};
  if (p == nullptr || !addAnnotMarkup(p, quad, 4, 0xFFFFFF00, 0)) return nullptr;
  return annotAt(p, p->annotCount - 1);
}

// Every colour change of a Highlight draws: the 103rd as the first (a cap of
// a hundred graphics-state names used to end them silently).
TEST(AnnotEditRounds, HighlightRecolouredPastAHundredTimes) {
  AnnotEditDoc d;
  PdfAnnot* a = yellowHighlight(d, "recolour.pdf");
  ASSERT_NE(a, nullptr);
  std::string last;
  for (uint32_t i = 1; i <= 103; ++i) {
    const uint32_t colour = 0xFF000000u | (i << 16) | 0x80;
    a->setColor(&colour);
    PdfValue v = d.load(a->annotObjNum());
    const PdfObject* ap = dictFind(v->dict, "AP");
    ASSERT_TRUE(ap != nullptr && ap->kind == KIND_DICT);
    const std::string content = d.decoded(dictFind(ap->dict, "N")->objNum);
    EXPECT_NE(content, last) << "change " << i << " drew nothing new";
    // The fill line "R G B rg" holds the new red.
    const size_t rg = content.find(" rg");
    ASSERT_NE(rg, std::string::npos) << content;
    const size_t line = content.rfind('\n', rg);
    const double red = std::strtod(content.c_str() + (line == std::string::npos ? 0 : line + 1), nullptr);
    EXPECT_NEAR(red, static_cast<double>(i) / 255.0, 0.001) << "change " << i << ": " << content;
    last = content;
  }
  ASSERT_TRUE(d.save());
}

// A thousand colour changes of a Highlight over three opacities: the
// appearance takes a state with the values it needs where its resources
// already hold one, so they keep a few states (not one per change), and
// the saved file shows the colour and opacity set last (pikepdf reads the
// state the content names, pdftoppm the drawn pixel).
TEST(AnnotEditRounds, HighlightRecolouredAThousandTimesKeepsFewStates) {
  AnnotEditDoc d;
  PdfAnnot* a = yellowHighlight(d, "recolour-1000.pdf");
  ASSERT_NE(a, nullptr);
  const uint32_t alphas[3] = {0xFF, 0x80, 0x40};
  for (uint32_t i = 1; i < 1000; ++i) {
    const uint32_t colour = (alphas[i % 3] << 24) | ((i & 0xFF) << 16) | (((i * 7) & 0xFF) << 8) | 0x30;
    a->setColor(&colour);
  }
  const uint32_t last = 0x800000FFu;  // blue, half opaque
  a->setColor(&last);
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (!havePikepdf()) return;
  const std::string script =
      "import pikepdf,re,sys\n"
      "p=pikepdf.open(sys.argv[1])\n"
      "a=p.pages[0].Annots[-1]\n"
      "n=a.AP.N\n"
      "gs=n.Resources.ExtGState\n"
      "name=re.search(rb'/(\\S+) gs',n.read_bytes()).group(1).decode()\n"
      "s=gs['/'+name]\n"
      "print(len(gs.keys()), [round(float(c),3) for c in a.C], round(float(a.CA),3),"
      " round(float(s.ca),3), round(float(s.CA),3), s.BM)\n";
  std::string out;
  ASSERT_EQ(runCommand(std::string(kDebianPython) + " -c " + shellQuote(script) + " " + shellQuote(d.path), &out), 0)
      << out;
  int states = 0;
  char rest[256] = {0};
  ASSERT_EQ(std::sscanf(out.c_str(), "%d %255[^\n]", &states, rest), 2) << out;
  // The three opacities, and at most the first appearance's own state.
  EXPECT_LE(states, 4) << out;
  EXPECT_EQ(std::string(rest), "[0.0, 0.0, 1.0] 0.502 0.502 0.502 /Multiply") << out;
  if (!testsupport::haveTool("pdftoppm")) return;
  // The band's middle, (150, 110) on a 792-point page at 72 dpi: blue
  // multiplied onto white at half opacity.
  const std::string pixel =
      "import subprocess,sys\n"
      "from PIL import Image\n"
      "subprocess.run(['pdftoppm','-r','72','-f','1','-l','1','-png',sys.argv[1],sys.argv[1]+'-px'],check=True)\n"
      "im=Image.open(sys.argv[1]+'-px-1.png').convert('RGB')\n"
      "print(*im.getpixel((150,792-110)))\n";
  ASSERT_EQ(runCommand(std::string(kDebianPython) + " -c " + shellQuote(pixel) + " " + shellQuote(d.path), &out), 0)
      << out;
  int r = -1, g = -1, b = -1;
  ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %d", &r, &g, &b), 3) << out;
  EXPECT_NEAR(r, 127, 8) << out;
  EXPECT_NEAR(g, 127, 8) << out;
  EXPECT_NEAR(b, 255, 8) << out;
}

}  // namespace
}  // namespace vex
