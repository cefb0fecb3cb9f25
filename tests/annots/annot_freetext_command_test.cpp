// FreeText appearances made at load by vexdoc annots --save
// (tests/fixtures/annots/freetext.pdf, made by make_freetext.py), read back
// by qpdf, pikepdf, pdftotext and pdftoppm (tests/annots/check_saved_freetext.py):
// DA rewrites and text matrices byte for byte, the Contents words inside
// the text box for every Rotate, and the fill, border and text colours of C,
// DA, RC and DS. The corpus FreeText without appearance gets one that qpdf
// accepts and that shows its text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace vex {
namespace {

using namespace testsupport;

bool haveOracles() {
  static const bool have = haveTool("qpdf") && haveTool("pdftoppm") && haveTool("pdftotext") &&
                           runCommand("/usr/bin/python3 -c 'import pikepdf, numpy, PIL' >/dev/null 2>&1") == 0;
  return have;
}

std::string script(const char* name) { return shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/annots/" + name); }

class FreeTextCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
    if (!haveOracles()) GTEST_SKIP() << "qpdf, poppler-utils, pikepdf, numpy or PIL missing";
  }
};

TEST_F(FreeTextCommand, SavedAppearancesReadBack) {
  const std::string in = fixturePath("annots/freetext.pdf"), out = scratchDir() + "/freetext-saved.pdf";
  std::string listing;
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " annots " + shellQuote(in) + " --save " + shellQuote(out) +
                           " 2>/dev/null",
                       &listing),
            0);
  EXPECT_NE(listing.find("p1 #0 FreeText/3 "), std::string::npos) << listing;
  // An incremental update: the input comes first, unchanged.
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(readFile(in, a));
  ASSERT_TRUE(readFile(out, b));
  ASSERT_GT(b.size(), a.size());
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
  std::string report;
  EXPECT_EQ(runCommand("/usr/bin/python3 " + script("check_saved_freetext.py") + " " + shellQuote(out) + " 2>/dev/null",
                       &report),
            0)
      << report;
  EXPECT_EQ(report, "ok\n");
}

TEST_F(FreeTextCommand, CorpusFileWithoutAppearance) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  const std::string in = corpusDir() + "/pdfjs/freetext_no_appearance.pdf";
  const std::string out = scratchDir() + "/freetext-corpus-saved.pdf";
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " annots " + shellQuote(in) + " --save " + shellQuote(out) +
                           " >/dev/null 2>&1"),
            0);
  EXPECT_EQ(runCommand("qpdf --check " + shellQuote(out) + " >/dev/null 2>&1"), 0);
  std::string before, after;
  ASSERT_EQ(runCommand("pdftotext " + shellQuote(in) + " - 2>/dev/null", &before), 0);
  ASSERT_EQ(runCommand("pdftotext " + shellQuote(out) + " - 2>/dev/null", &after), 0);
  // The generated appearance adds the annotation's text to what poppler reads.
  EXPECT_GT(after.size(), before.size()) << after;
}

}  // namespace
}  // namespace vex
