// What the page shows of fields and annotations without appearances, through
// vexdoc, judged by pdftotext, pdftoppm, mutool and pikepdf
// (check_generated.py over the fixtures of make_generated.py): read by
// `text` without options, drawn by `render`, kept by `flatten` (placeholders
// under NeedAppearances too, and the file's appearances as they are); NoRotate notes on offset, turned pages; drawings
// that leave their Rect kept by `annots --save`. And the form commands:
// `fill` counts what it changed and names what it did not set, a check-box
// group holds one value on its field, choice fields without I export the
// options V names.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using namespace vex::testsupport;

namespace {

class GeneratedTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  }
  std::string fixture(const char* name) { return shellQuote(fixturePath(std::string("forms/") + name)); }
  // One mode of the checker; its output, and whether it passed.
  void check(const char* mode) {
    if (!haveTool("pdftotext") || !haveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
    if (runCommand("/usr/bin/python3 -c 'import pikepdf, numpy, PIL'", nullptr) != 0)
      GTEST_SKIP() << "pikepdf, numpy or PIL missing";
    std::string out;
    const int rc = runCommand("/usr/bin/python3 " + shellQuote(std::string(VEX_SOURCE_DIR) +
                                                               "/tests/forms/check_generated.py") +
                                  " " + shellQuote(vexdocTool()) + " " + shellQuote(fixturePath("forms")) + " " +
                                  shellQuote(scratchDir() + "/generated-" + mode) + " " + mode,
                              &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find(std::string("checked ") + mode), std::string::npos) << out;
  }
  // pikepdf's answer to a Python expression over the PDF p.
  std::string pike(const std::string& pdf, const std::string& expr) {
    std::string out;
    EXPECT_EQ(runCommand("/usr/bin/python3 -c " +
                             shellQuote("import pikepdf\np = pikepdf.open('" + pdf + "')\nprint(" + expr + ")"),
                         &out),
              0)
        << out;
    return out;
  }
};

TEST_F(GeneratedTool, FieldsWithoutAppearancesAreDrawnAndRead) { check("shown"); }

TEST_F(GeneratedTool, FlatteningKeepsTheValuesShown) { check("flatten"); }

// Appearances that show their text through TJ arrays are the file's own:
// flattening burns them in unchanged rather than rebuilding them.
TEST_F(GeneratedTool, FlatteningKeepsAppearancesShownByArrays) { check("kept"); }

TEST_F(GeneratedTool, NoRotateOnOffsetTurnedPages) {
  if (!haveTool("mutool")) GTEST_SKIP() << "mutool missing";
  check("norotate");
}

TEST_F(GeneratedTool, DrawingsKeepTheirPlaceThroughAnnotsSave) { check("drawn"); }

// A check box without appearance states is not set, and fill says so; a
// check-box group of three widgets holds its one value on the field.
TEST_F(GeneratedTool, FillCountsWhatChanged) {
  if (runCommand("/usr/bin/python3 -c 'import pikepdf'", nullptr) != 0) GTEST_SKIP() << "pikepdf missing";
  const std::string first = scratchDir() + "/group-on.pdf", second = scratchDir() + "/group-c.pdf";
  std::string out;
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " fill " + fixture("check-group.pdf") + " " + shellQuote(first) +
                           " RadioCheck=on bare=on t=hello",
                       &out),
            0)
      << out;
  EXPECT_NE(out.find("(2 fields filled, incremental)"), std::string::npos) << out;
  EXPECT_NE(out.find("bare: not set, the check box has no appearance states"), std::string::npos) << out;
  const std::string states =
      "[str(f.get('/T')) + '=' + str(f.get('/V')) + ':' + ','.join(str(k.get('/AS')) + '/' + str(k.get('/V')) "
      "for k in f.get('/Kids', [])) for f in p.Root.AcroForm.Fields]";
  EXPECT_EQ(pike(first, states), "['RadioCheck=/A:/A/None,/Off/None,/Off/None', 'bare=None:', 't=hello:']\n");
  // A state name picks its widget; an unchanged value is not counted.
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " fill " + shellQuote(first) + " " + shellQuote(second) +
                           " RadioCheck=C t=hello",
                       &out),
            0)
      << out;
  EXPECT_NE(out.find("(1 field filled, incremental)"), std::string::npos) << out;
  EXPECT_NE(out.find("t: unchanged"), std::string::npos) << out;
  EXPECT_EQ(pike(second, states), "['RadioCheck=/C:/Off/None,/Off/None,/C/None', 'bare=None:', 't=hello:']\n");
}

// Combo and list boxes without I: the selection is the options V names
// (by export value, else by text), in the tree, the XML and the submit text.
TEST_F(GeneratedTool, ChoicesWithoutIComeFromV) {
  std::string out;
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " fields " + fixture("choice-values.pdf"), &out), 0) << out;
  EXPECT_NE(out.find("\"colour\" combo obj=3 ff=131072 flags=Combo V=\"g\" "
                     "opt=[[\"r\",\"Red\"],[\"g\",\"Green\"],[\"b\",\"Blue\"]] sel=[1]"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("sel=[1,2]"), std::string::npos) << out;
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " fields --xml --submit " + fixture("choice-values.pdf"), &out), 0)
      << out;
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><fields><colour>g</colour><pets><value>d</value>\r\n"
            "<value>e</value>\r\n</pets><count>2</count></fields>\n"
            "colour=g&pets=d&pets=e&count=2\n");
}

}  // namespace
