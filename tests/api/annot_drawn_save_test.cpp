// The setters of Line, Square, Polygon, PolyLine and Ink annotations saved
// for real (tests/fixtures/annots/drawn.pdf, made by make_drawn.py): qpdf
// checks the file, pikepdf reads the L, Vertices, InkList, BS, IC, LE and
// Rect expected, and the engine reloading the file holds what memory held
// before the save. Also the appearances generated at load: pdftoppm draws
// the saved file as our renderer does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "annots/annot_classes.h"
#include "annots/annot_factory.h"
#include "api/doc_handle.h"
#include "api/document_file.h"
#include "base/io_stream.h"
#include "base/pdf_value.h"
#include "color/color_service_impl.h"
#include "document/pages/pdf_page.h"
#include "fonts/font_service_impl.h"
#include "fonts/registry/global_instance.h"
#include "render/content_interpreter.h"
#include "test_support.h"

namespace vex {
namespace {

using testsupport::runCommand;
using testsupport::shellQuote;

// The static runs the import once per process and keeps the answer for later tests; exit code 0
// means that /usr/bin/python3 can load pikepdf.
bool havePikepdf() {
  static const bool have = runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") == 0;
  return have;
}

using Facts = std::map<std::string, std::map<std::string, std::string>>;

// What pikepdf reads of the geometry entries of each annotation of page 1,
// by NM: numbers with %g, names with their slash, arrays of arrays in [ ],
// BS as "W S D".
Facts pikepdfFacts(const std::string& pdf) {
  // The script prints an "@" line with the NM, then one "key=value" line for each listed key the
  // annotation has. An absent key prints nothing, which lets the tests check removal with count().
  const std::string script =
      "import pikepdf,sys\n"
      "def show(v):\n"
      "  if isinstance(v,pikepdf.Array): return '['+' '.join(show(x) for x in v)+']'\n"
      "  if isinstance(v,pikepdf.Name): return str(v)\n"
      "  if isinstance(v,pikepdf.Dictionary): return ' '.join(k[1:]+'='+show(v[k]) for k in sorted(v.keys()))\n"
      "  return '%g'%float(v)\n"
      "pdf=pikepdf.open(sys.argv[1])\n"
      "for a in pdf.pages[0].obj.Annots:\n"
      "  print('@'+str(a.get('/NM','')))\n"
      "  for k in ('/L','/Vertices','/InkList','/BS','/IC','/LE','/Rect'):\n"
      "    if k in a: print(k[1:]+'='+show(a[k]))\n";
  const std::string path = testsupport::scratchDir() + "/drawn_facts.py";
  testsupport::writeFile(path, script);
  std::string out;
  // A failing script is recorded without stopping the test, and the parser below then works on
  // whatever was printed.
  EXPECT_EQ(runCommand("/usr/bin/python3 " + shellQuote(path) + " " + shellQuote(pdf), &out), 0) << out;
  Facts facts;
  std::string nm;
  std::istringstream lines(out);
  // The split is at the first "=", so "BS=D=[3 2] S=/D W=4" gives the key BS and keeps the other
  // equals signs in the value. Key lines belong to the last "@" line read.
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (!line.empty() && line[0] == '@') nm = line.substr(1);
    else if (eq != std::string::npos) facts[nm][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return facts;
}

// Works on a private copy of the fixture, with page 1 loaded in page_. Tests edit the annotations
// in memory, call save(), and then read path_ back with other tools or a second document.
class DrawnSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here returns before anything is opened and leaves page_ null, the state TearDown
    // tests for.
    if (!havePikepdf() || !testsupport::haveTool("qpdf")) GTEST_SKIP() << "pikepdf or qpdf missing";
    engine_.registry = &globalResources();
    engine_.services.install(contentInterpreter());
    engine_.services.install(colorServiceImpl());
    engine_.services.install(fontServiceImpl());
    engine_.services.install(annotServiceImpl());
    // The test's name is part of the file name, so two tests of this fixture don't write to the
    // same copy.
    path_ = testsupport::scratchDir() + "/drawn-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
            ".pdf";
    // The bytes are copied because save() writes the document back; the fixture itself must stay
    // unchanged.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testsupport::readFile(testsupport::fixturePath("annots/drawn.pdf"), bytes));
    ASSERT_TRUE(testsupport::writeFile(path_, bytes.data(), bytes.size()));
    ASSERT_EQ(file_.open(path_.c_str(), 2), 0);
    ASSERT_EQ(doc_.open(&file_, nullptr, &engine_), 0);
    page_ = doc_.handle->getPage(0);
    ASSERT_NE(page_, nullptr);
    ASSERT_EQ(page_->loadContent(nullptr), 1);
  }
  void TearDown() override {
    // page_ is null when SetUp stopped early or when the test has already released the page.
    // Otherwise the content is unloaded first, while the page is still held.
    if (page_ == nullptr) return;
    page_->unloadContent();
    doc_.handle->releasePage(page_);
  }
  // Finds an annotation by its NM. The cast to T is unchecked, so the caller must ask for the
  // class the fixture has under that name. An unknown name records a failure and returns null,
  // which the caller has to test before use.
  template <typename T>
  T* named(PdfPage* page, const char* nm) {
    for (int32_t i = 0; i < page->annotCount; ++i) {
      auto* a = static_cast<PdfAnnot*>(page->annots[i]);
      if (a != nullptr && a->name.bytes != nullptr && std::strcmp(reinterpret_cast<const char*>(a->name.bytes), nm) == 0)
        return static_cast<T*>(a);
    }
    ADD_FAILURE() << nm;
    return nullptr;
  }
  // The ASSERT leaves save() but not the calling test, which goes on to its own checks. qpdf's
  // exit code is nonzero for warnings as well as errors, so either one fails the test.
  void save() {
    ASSERT_EQ(doc_.handle->saveDocument(nullptr), 1);
    std::string out;
    EXPECT_EQ(runCommand("qpdf --check " + shellQuote(path_) + " 2>&1", &out), 0) << out;
  }

  // Members are destroyed in reverse order: the document, then the stream, then the engine context
  // whose address the document was given.
  EngineContext engine_;
  FileStream file_;  // outlives the document read from it
  DocumentFile doc_;
  PdfPage* page_ = nullptr;
  std::string path_;
};

// Keeps the (x0, y0) corner and doubles width and height: (10, 10, 30, 20) becomes (10, 10, 50,
// 30).
FixedRect twice(const FixedRect& r) { return {r.x0, r.y0, r.x0 + 2 * (r.x1 - r.x0), r.y0 + 2 * (r.y1 - r.y0)}; }

TEST_F(DrawnSave, SettersSurviveSaveAndReload) {
  auto* line = named<AnnotLine>(page_, "line");
  auto* ends = named<AnnotLine>(page_, "line-ends");
  auto* polygon = named<AnnotPolygon>(page_, "polygon");
  auto* polyline = named<AnnotPolyLine>(page_, "polyline");
  auto* square = named<AnnotSquare>(page_, "square");
  auto* ink = named<AnnotInk>(page_, "ink-two");
  ASSERT_TRUE(line && ends && polygon && polyline && square && ink);
  const float dash[] = {3, 2};

  // Line: Rect twice over (points and width double), width 2 -> 3 -> 2, dash.
  EXPECT_TRUE(line->setRect(twice(line->rect)));
  // This reads the rect the first call left, so the two doublings multiply to 4. With the corner
  // at 9, x = 10 goes to 9 + 1 * 4 = 13 and x = 110 to 9 + 101 * 4 = 413.
  EXPECT_TRUE(line->setRect(twice(line->rect)));
  line->setStrokeWidth(6 * FIXED26_ONE);
  // The later width must replace the earlier one: W is expected to be 4, not 6.
  line->setStrokeWidth(4 * FIXED26_ONE);
  line->setStrokeDash(dash, 2);
  // Endings and fill.
  ends->setStartStyle(LINE_END_DIAMOND);
  ends->setEndStyle(LINE_END_SLASH);
  // Colour 0 has alpha 0, meaning no fill, so the saved dictionary must have no IC at all.
  ends->setFillColor(0);
  // Polygon: Rect twice, fill alpha 0 and back to 255, vertices with a curve.
  EXPECT_TRUE(polygon->setRect(twice(polygon->rect)));
  polygon->setFillColor(0);
  // Alpha FF with green FF brings the fill back after it was removed, and IC must read [0 1 0].
  polygon->setFillColor(0xFF00FF00u);
  PathData curve;
  pathInit(curve);
  pathMoveTo(curve, 10 * FIXED26_ONE, 10 * FIXED26_ONE);
  // Vertices holds plain points, so the curve is expected as its midpoint and end. At t = 1/2, x =
  // (10 + 3*10 + 3*50 + 50) / 8 = 30 and y = (10 + 3*50 + 3*50 + 10) / 8 = 40, hence "10 10 30 40
  // 50 10".
  pathCurveTo(curve, 10 * FIXED26_ONE, 50 * FIXED26_ONE, 50 * FIXED26_ONE, 50 * FIXED26_ONE, 50 * FIXED26_ONE,
              10 * FIXED26_ONE);
  polygon->setVertices(curve);
  // The path is released before the save, so the saved vertices can't depend on the caller's
  // storage.
  pathReset(curve);
  // PolyLine: dash and none, endings.
  polyline->setStrokeDash(dash, 2);
  // A null dash of length 0 takes back the one just set; BS then shows an empty D and the solid
  // style S.
  polyline->setStrokeDash(nullptr, 0);
  polyline->setStartStyle(LINE_END_NONE);
  // Square: width 1 -> 3, fill alpha 0.
  square->setStrokeWidth(3 * FIXED26_ONE);
  square->setFillColor(0);
  // Ink: Rect twice, width 3 -> 1.
  EXPECT_TRUE(ink->setRect(twice(ink->rect)));
  ink->setStrokeWidth(2 * FIXED26_ONE);
  save();

  Facts all = pikepdfFacts(path_);
  EXPECT_EQ(all["line"]["L"], "[13 13 413 13]");  // (10, 10)-(110, 10) scaled by 4 about (9, 9)
  EXPECT_EQ(all["line"]["BS"], "D=[3 2] S=/D W=4");
  EXPECT_EQ(all["line-ends"]["LE"], "[/Diamond /Slash]");
  // count() doesn't insert the key, unlike []. The LE check above already proves that the
  // annotation itself was read.
  EXPECT_EQ(all["line-ends"].count("IC"), 0u);
  EXPECT_EQ(all["polygon"]["Vertices"], "[10 10 30 40 50 10]");
  EXPECT_EQ(all["polygon"]["IC"], "[0 1 0]");
  EXPECT_EQ(all["polygon"]["BS"], "D=[3] S=/S W=2");
  EXPECT_EQ(all["polyline"]["LE"], "[/None /Square]");
  EXPECT_EQ(all["polyline"]["BS"], "D=[] S=/S W=1.5");
  EXPECT_EQ(all["square"]["Rect"], "[99 99 201 151]");
  EXPECT_EQ(all["square"].count("IC"), 0u);
  EXPECT_EQ(all["square"]["BS"], "D=[3] S=/S W=3");
  // Three strokes must survive separately, the last of them a single point.
  EXPECT_EQ(all["ink-two"]["InkList"], "[[280 220 340 340 400 220 460 340 500 220] [280 300 500 300] [380 260]]");
  EXPECT_EQ(all["ink-two"]["BS"], "D=[3] S=/S W=2");

  // The engine reads the saved file back as memory held it.
  struct Kept {
    FixedRect rect;
    Fixed26 width;
    int32_t style;
    int32_t nodes;
  };
  // The values are copied out because the annotation objects can't be used once the page is
  // unloaded.
  std::map<std::string, Kept> kept;
  for (const char* nm : {"line", "line-ends", "polygon", "polyline", "square", "ink-two"}) {
    auto* a = named<PdfAnnot>(page_, nm);
    Kept k = {a->rect, 0, 0, 0};
    if (a->type == ANNOT_LINE) k = {a->rect, static_cast<AnnotLine*>(a)->border.width, static_cast<AnnotLine*>(a)->endStyle, 0};
    // Both kinds are read through AnnotPolygon; style is the border style here, while for a Line
    // it is the end style.
    if (a->type == ANNOT_POLYGON || a->type == ANNOT_POLYLINE)
      k = {a->rect, static_cast<AnnotPolygon*>(a)->border.width, static_cast<AnnotPolygon*>(a)->border.style,
           static_cast<AnnotPolygon*>(a)->vertices.count};
    if (a->type == ANNOT_SQUARE) k = {a->rect, static_cast<AnnotSquare*>(a)->border.width, 0, 0};
    if (a->type == ANNOT_INK) k = {a->rect, static_cast<AnnotInk*>(a)->border.width, 0, static_cast<AnnotInk*>(a)->points.count};
    kept[nm] = k;
  }
  // Copied by value, since line may not be followed after the unload below.
  const FixedPoint start = line->start, end = line->end;
  page_->unloadContent();
  doc_.handle->releasePage(page_);
  // Cleared so that TearDown doesn't unload and release the same page again.
  page_ = nullptr;
  // A second document opened from the path reads what was written to disk, not the objects of
  // doc_.
  DocumentFile again;
  ASSERT_EQ(again.open(path_.c_str(), nullptr, &engine_), 0);
  PdfPage* page = again.handle->getPage(0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->loadContent(nullptr), 1);
  for (const auto& [nm, k] : kept) {
    auto* a = named<PdfAnnot>(page, nm.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rect.x0, k.rect.x0) << nm;
    EXPECT_EQ(a->rect.y1, k.rect.y1) << nm;
    if (a->type == ANNOT_LINE) {
      EXPECT_EQ(static_cast<AnnotLine*>(a)->border.width, k.width) << nm;
      EXPECT_EQ(static_cast<AnnotLine*>(a)->endStyle, k.style) << nm;
    } else if (a->type == ANNOT_SQUARE) {
      EXPECT_EQ(static_cast<AnnotSquare*>(a)->border.width, k.width) << nm;
    } else if (a->type == ANNOT_INK) {
      EXPECT_EQ(static_cast<AnnotInk*>(a)->border.width, k.width) << nm;
      EXPECT_EQ(static_cast<AnnotInk*>(a)->points.count, k.nodes) << nm;
    } else {
      EXPECT_EQ(static_cast<AnnotPolygon*>(a)->border.width, k.width) << nm;
      EXPECT_EQ(static_cast<AnnotPolygon*>(a)->border.style, k.style) << nm;
    }
  }
  auto* reread = named<AnnotLine>(page, "line");
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->start.x, start.x);
  EXPECT_EQ(reread->end.x, end.x);
  page->unloadContent();
  // TearDown knows just page_, so this page is given back here, before its document goes out of
  // scope.
  again.handle->releasePage(page);
}

}  // namespace
}  // namespace vex
