// `vexdoc annot add` with the edit-box, shape and line kinds: each kind on
// a rotated page of annot_pages.pdf, read back by qpdf and mutool (the
// subtype where it was asked for on the displayed page); bad arguments
// fail and leave no output file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annot_create_shapes_test.h"
#include "annot_edit_doc.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::runCommand;
using testsupport::shellQuote;
using testsupport::vexdocTool;

int vexdoc(const std::string& args) { return runCommand(shellQuote(vexdocTool()) + " " + args + " 2>/dev/null"); }

TEST(AnnotCreateShapesCommand, EveryKindInSequence) {
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  struct Step {
    std::string kind;  // after "annot add IN OUT --page 2 "
    const char* subtype;
    std::vector<double> rect;  // mutool's rectangle on the displayed page
    double tol;
  };
  const Step steps[] = {
      {"freetext --rect 20,30,120,80 --color FF0000FF --fill 80FFFF00 --size 10", "FreeText", {20, 30, 120, 80}, 0.1},
      {"square --rect 140,30,240,80 --width 2 --color FFFF0000", "Square", {140, 30, 240, 80}, 0.1},
      {"circle --rect 20,100,120,150 --width 2 --fill FF00FF00", "Circle", {19, 99, 121, 151}, 0.1},
      {"glyph --points 240,170,280,170,260,250 --rule evenodd", "Square", {240, 170, 280, 250}, 0.1},
      {"line --points 140,100,240,150 --width 2", "Line", {138, 98, 242, 152}, 0.1},
      {"polyline --points 140,170,220,170,180,250 --width 2 --start 1 --end 2", "PolyLine", {139, 169, 221, 251}, 12},  // the class takes in its arrowheads
      {"polygon --points 20,170,100,170,60,250 --width 2 --fill FF0000FF", "Polygon", {19, 169, 101, 251}, 2.5},
  };
  std::string in = testsupport::fixturePath("editing/annot_pages.pdf");
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    const std::string out = testsupport::scratchDir() + "/tool" + std::to_string(i) + ".pdf";
    ASSERT_EQ(vexdoc("annot add " + shellQuote(in) + " " + shellQuote(out) + " --page 2 " + steps[i].kind), 0)
        << steps[i].kind;
    in = out;
  }
  EXPECT_EQ(qpdfProblems(in), "");
  if (!testsupport::haveTool("mutool")) GTEST_SKIP() << "no mutool";
  const std::vector<std::string> got = mutoolRects(in);
  for (const Step& s : steps)
    EXPECT_TRUE(listedNear(got, 1, s.subtype, s.rect, s.tol)) << s.kind << ::testing::PrintToString(got);
}

TEST(AnnotCreateShapesCommand, BadArgumentsWriteNothing) {
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  const std::string in = shellQuote(testsupport::fixturePath("editing/annot_pages.pdf"));
  const std::string out = testsupport::scratchDir() + "/bad.pdf";
  const char* const cases[] = {
      "square --rect 1,2,3",
      "square --rect 1,2,3,4 --color red",
      "square --rect 1,2,3,4 --color FF0000",
      "circle --rect 1,2,3,4 --width wide",
      "glyph --points 1,2,3,4",
      "glyph --points 1,2,3,4,5,6 --rule odd",
      "line --points 1,2,3,4,5,6",
      "line --points 1,2,3",
      "polyline --points 1,2,3,4 --start 10",
      "polygon --points 1,2,,4,5,6",
      "freetext --rect 1,2,3,4 --size",
      "freetext --rect 1,2,3,4 --shade 1",
  };
  for (const char* c : cases) {
    EXPECT_NE(vexdoc("annot add " + in + " " + shellQuote(out) + " --page 2 " + c), 0) << c;
    EXPECT_TRUE(fileBytes(out).empty()) << c;
  }
}

}  // namespace
}  // namespace vex
