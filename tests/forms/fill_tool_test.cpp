// `vexdoc fill` checked by qpdf, pdftotext and fidelity.py (check_fill.py):
// the widget fixtures (text fields turned by MK R 0/90/180/270, comb,
// password, combo, list, check boxes, radio groups) and every fillable form
// of the corpus; the reset of a two-page form whose second page shows its
// defaults again; refusals (unknown names, bad values) leave no OUT.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "test_support.h"

using namespace vex::testsupport;

namespace {

// Tests run only where the built tool, qpdf, pdftotext and pikepdf are all present, because a skip
// in SetUp() keeps the test body from running. checker() and fixture() return text already quoted
// for the shell, while corpus() returns the bare path, since its caller passes it to stat() before
// quoting it.
class FillTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
    if (!haveTool("qpdf") || !haveTool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext missing";
    // Only the exit status matters here: the import fails with a nonzero status when the module is
    // absent.
    if (runCommand("/usr/bin/python3 -c 'import pikepdf'", nullptr) != 0) GTEST_SKIP() << "pikepdf missing";
  }
  std::string checker() { return shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/forms/check_fill.py"); }
  std::string fixture(const char* name) { return shellQuote(fixturePath(std::string("forms/") + name)); }
  std::string corpus(const char* name) { return std::string(VEX_CORPUS_DIR) + "/" + name; }
};

// The exit status alone would not show that both PDFs were looked at, so the count the checker
// prints is compared too.
TEST_F(FillTool, WidgetFixtures) {
  std::string out;
  const int rc = runCommand("/usr/bin/python3 " + checker() + " " + shellQuote(vexdocTool()) + " " +
                                fixture("widgets.pdf") + " " + fixture("reset-two-pages.pdf"),
                            &out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("checked 2 files"), std::string::npos) << out;
  // The reset alone: every DV back, the texts of the second page shown.
  EXPECT_EQ(runCommand("/usr/bin/python3 " + checker() + " " + shellQuote(vexdocTool()) + " --reset " +
                           fixture("reset-two-pages.pdf"),
                       &out),
            0)
      << out;
}

// Selecting item 10 must scroll the list, as the box is 56 units high and 56 / 16 leaves room for
// three whole rows. The text check relies on grep failing when it counts no match, and the '<'
// after item10 ties the match to the end of the word.
TEST_F(FillTool, ListBoxShowsTheLastItemSelected) {
  if (!haveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
  const std::string out = scratchDir() + "/list-last.pdf";
  std::string text;
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " fill " + fixture("widgets.pdf") + " " + shellQuote(out) +
                           " list=10 2>&1",
                       &text),
            0)
      << text;
  // The box (220, 180)-(380, 236) holds 3 whole items of 16: items 8 to 10,
  // the last one highlighted at the bottom (page 500 high, 72 dpi).
  ASSERT_EQ(runCommand("pdftotext -bbox " + shellQuote(out) + " - | grep -c 'item10<'", &text), 0) << text;
  // This is a prefix, not a file name: pdftoppm appends the page number and extension, hence the
  // "-1.png" opened below.
  const std::string png = scratchDir() + "/list-last";
  ASSERT_EQ(runCommand("pdftoppm -r 72 -png -f 1 -l 1 " + shellQuote(out) + " " + shellQuote(png), &text), 0);
  // At 72 dpi a pixel is one unit, and image rows count from the top. Row 304 is therefore y = 500
  // - 304 = 196, inside the third row (about 188 to 204), and row 270 is y = 230, inside the first
  // (220 to 236).
  ASSERT_EQ(runCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + png +
                           "-1.png').convert('RGB'); print(im.getpixel((300, 304)), im.getpixel((300, 270)))\"",
                       &text),
            0)
      << text;
  // The highlight colour in the bottom row and white in the top one show that item 10 is selected
  // and that item 8 is not.
  EXPECT_EQ(text, "(153, 193, 218) (255, 255, 255)\n");
}

TEST_F(FillTool, CorpusForms) {
  const char* files[] = {
      "pdfjs/annotation-text-widget.pdf", "pdfjs/annotation-choice-widget.pdf", "pdfjs/annotation-button-widget.pdf",
      "pdfjs/textfields.pdf",             "pdfjs/form_two_pages.pdf",           "qpdf/sample-form.pdf",
      "qpdf/form-bad-fields-array.pdf",   "qpdf/form-document-defaults.pdf",    "qpdf/form-empty-from-odt.pdf",
      "qpdf/form-errors.pdf",             "qpdf/form-fields-and-annotations.pdf",
      "qpdf/form-fields-and-annotations-shared.pdf", "qpdf/form-filled-by-acrobat.pdf",
      "qpdf/form-filled-with-atril.pdf",  "qpdf/form-mod1.pdf", "qpdf/form-no-need-appearances.pdf",
      "qpdf/form-no-need-appearances-filled.pdf",
  };
  std::string list;
  int present = 0;
  // Files absent from the corpus are passed over, and the number found becomes the count the
  // checker has to report.
  for (const char* f : files) {
    struct stat st;
    if (stat(corpus(f).c_str(), &st) != 0) continue;
    list += " " + shellQuote(corpus(f));
    ++present;
  }
  if (present == 0) GTEST_SKIP() << "no corpus";
  const std::string fidelity = std::string(VEX_SOURCE_DIR) + "/../shared/tools/fidelity.py";
  struct stat st;
  // The fidelity comparison is optional: without the script, mutool or pdftoppm the checker still
  // runs, just without that argument.
  const bool judge = stat(fidelity.c_str(), &st) == 0 && haveTool("mutool") && haveTool("pdftoppm");
  std::string out;
  const int rc = runCommand("/usr/bin/python3 " + checker() + " " + shellQuote(vexdocTool()) +
                                (judge ? " --fidelity " + shellQuote(fidelity) : std::string()) + list,
                            &out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("checked " + std::to_string(present) + " files"), std::string::npos) << out;
}

// The cases cover an unknown field, an argument without '=' and values that the check box, list
// and combo do not accept. They share one output path, so a file left by one case also fails those
// after it.
TEST_F(FillTool, RefusalsLeaveNoOutput) {
  const std::string out = scratchDir() + "/refused.pdf";
  const char* bad[] = {"nosuch=1", "name", "check=maybe", "list=99", "combo=Nine"};
  for (const char* b : bad) {
    std::string text;
    EXPECT_NE(runCommand(shellQuote(vexdocTool()) + " fill " + fixture("widgets.pdf") + " " + shellQuote(out) + " " +
                             shellQuote(b) + " 2>&1",
                         &text),
              0)
        << b;
    struct stat st;
    EXPECT_NE(stat(out.c_str(), &st), 0) << b << ": " << text;
  }
}

}  // namespace
