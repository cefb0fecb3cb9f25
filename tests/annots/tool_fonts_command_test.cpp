// Every vexdoc command that draws or edits sets up this machine's fonts and
// the annotation font before it opens the document: text an edit makes an
// appearance for (a FreeText's words, a stamp's label) is there afterwards.
// Each chain edits with one command and flattens with `flatten`, and
// pdftotext reads the words from the page content; a FreeText added from
// the tool draws its border (pdftoppm). Fixture: annots/freetext.pdf
// (make_freetext.py), FreeTexts without appearances, Contents "Bluish
// words" first on page 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

using namespace vex;
using namespace testsupport;

namespace {

std::string q(const std::string& s) { return shellQuote(s); }

class ToolFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
    if (!haveTool("pdftotext") || !haveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
    if (runCommand("test -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") != 0)
      GTEST_SKIP() << "DejaVu Sans (the annotation font) is not installed";
  }
  int vexdoc(const std::string& args) { return runCommand(q(vexdocTool()) + " " + args + " >/dev/null 2>&1"); }
  // The words of a page, one space between them.
  std::string pageText(const std::string& path, int page) {
    std::string text, words;
    const std::string p = std::to_string(page);
    runCommand("pdftotext -f " + p + " -l " + p + " " + q(path) + " - 2>/dev/null", &text);
    for (const char ch : text) {
      const bool blank = ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\f';
      if (!blank) words += ch;
      else if (!words.empty() && words.back() != ' ') words += ' ';
    }
    return words;
  }
};

TEST_F(ToolFonts, EditedAppearancesKeepTheirText) {
  const std::string in = fixturePath("annots/freetext.pdf");
  const std::string dir = scratchDir();
  const std::string data = dir + "/bluish.data";
  ASSERT_EQ(runCommand(q(vexdocTool()) + " annot export " + q(in) + " --page 1 --index 0 > " + q(data)), 0);
  struct Chain {
    const char* name;
    std::string edit;  // IN and OUT stand for the files; "" flattens IN itself
    int page;          // the page flattened and read
    const char* words;
  };
  const Chain chains[] = {
      {"flatten", "", 1, "Bluish words"},
      // Page 3's first box says "First words"; its lower half is empty.
      {"annot move", "annot move IN OUT --page 3 --index 0 --rect 20,20,200,100", 3, "First words"},
      {"annot set", "annot set IN OUT --page 3 --index 0 --rect 20,20,200,100", 3, "First words"},
      {"annot copy", "annot copy IN OUT --page 1 --index 0 --to 3 --rect 20,20,200,100", 3, "Bluish words"},
      {"annot import", "annot import IN OUT --page 3 --rect 20,20,200,100 " + q(data), 3, "Bluish words"},
      // SignHere, the 19th standard stamp, says "Sign Here".
      {"annot add stamp", "annot add IN OUT --page 4 stamp --rect 100,100,300,160 --icon 18", 4, "Sign Here"},
  };
  for (const Chain& c : chains) {
    SCOPED_TRACE(c.name);
    std::string edited = in;
    if (!c.edit.empty()) {
      edited = dir + "/edited.pdf";
      std::string args = c.edit;
      args.replace(args.find("IN"), 2, q(in));
      args.replace(args.find("OUT"), 3, q(edited));
      ASSERT_EQ(vexdoc(args), 0);
    }
    const std::string flat = dir + "/flat.pdf";
    ASSERT_EQ(vexdoc("flatten " + q(edited) + " " + q(flat) + " --page " + std::to_string(c.page)), 0);
    EXPECT_NE(pageText(flat, c.page).find(c.words), std::string::npos) << pageText(flat, c.page);
  }
}

TEST_F(ToolFonts, AddedFreeTextDrawsItsBorder) {
  const std::string in = fixturePath("annots/freetext.pdf"), out = scratchDir() + "/added.pdf";
  // A red border 4 wide around the whole of the (empty) page 3's content.
  ASSERT_EQ(vexdoc("annot add " + q(in) + " " + q(out) + " --page 3 freetext --rect 0,0,400,400 --width 4 --color FFFF0000"),
            0);
  const std::string png = scratchDir() + "/added";
  ASSERT_EQ(runCommand("pdftoppm -r 72 -f 3 -l 3 -singlefile " + q(out) + " " + q(png)), 0);
  // The PPM's pixel (1, 200): header "P6\n400 400\n255\n".
  std::vector<uint8_t> ppm;
  ASSERT_TRUE(readFile(png + ".ppm", ppm));
  const std::string header = "P6\n400 400\n255\n";
  ASSERT_GE(ppm.size(), header.size() + 400 * 400 * 3);
  ASSERT_EQ(std::string(ppm.begin(), ppm.begin() + header.size()), header);
  const uint8_t* px = ppm.data() + header.size() + (200 * 400 + 1) * 3;
  EXPECT_GT(px[0], 200);
  EXPECT_LT(px[1], 80);
  EXPECT_LT(px[2], 80);
}

}  // namespace
