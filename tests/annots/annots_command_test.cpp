// vexdoc annots: the listing agrees with pikepdf's reading of the fixtures
// (tests/annots/check_annots.py), and --save appends the note and
// attachment appearances that loading generated, which qpdf, pikepdf and
// pdftoppm read back (tests/annots/check_saved_icons.py over
// tests/fixtures/annots/icons.pdf, made by make_edits.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace vex {
namespace {

using namespace testsupport;

bool haveOracles() {
  static const bool have = haveTool("qpdf") && haveTool("pdftoppm") &&
                           runCommand("/usr/bin/python3 -c 'import pikepdf' >/dev/null 2>&1") == 0;
  return have;
}

std::string script(const char* name) { return shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/annots/" + name); }

class AnnotsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
    if (!haveOracles()) GTEST_SKIP() << "qpdf, pdftoppm or pikepdf missing";
  }
};

TEST_F(AnnotsCommand, ListingAgreesWithPikepdf) {
  std::string out;
  EXPECT_EQ(runCommand("/usr/bin/python3 " + script("check_annots.py") + " " + shellQuote(vexdocTool()) + " " +
                           shellQuote(fixturePath("annots")) + " 2>&1",
                       &out),
            0)
      << out;
}

TEST_F(AnnotsCommand, SavedIconAppearancesReadBack) {
  const std::string in = fixturePath("annots/icons.pdf"), out = scratchDir() + "/icons-saved.pdf";
  std::string listing;
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " annots " + shellQuote(in) + " --save " + shellQuote(out) +
                           " 2>/dev/null",
                       &listing),
            0);
  EXPECT_NE(listing.find("p1 #0 Text/1 "), std::string::npos) << listing;
  // An incremental update: the input comes first, unchanged.
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(readFile(in, a));
  ASSERT_TRUE(readFile(out, b));
  ASSERT_GT(b.size(), a.size());
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
  std::string report;
  EXPECT_EQ(runCommand("/usr/bin/python3 " + script("check_saved_icons.py") + " " + shellQuote(out) + " 2>&1", &report),
            0)
      << report;
  EXPECT_EQ(report, "ok\n");
}

// Annotations of one look saved with one appearance form between them
// (tests/fixtures/annots/shared_icons.pdf, made by make_shared_icons.py),
// read back by qpdf, pikepdf and pdftoppm (tests/annots/check_shared_icons.py).
TEST_F(AnnotsCommand, SavedIconsOfOneLookShareTheirForm) {
  const std::string in = fixturePath("annots/shared_icons.pdf"), out = scratchDir() + "/shared-icons-saved.pdf";
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " annots " + shellQuote(in) + " --save " + shellQuote(out) +
                           " >/dev/null 2>&1"),
            0);
  std::string report;
  EXPECT_EQ(runCommand("/usr/bin/python3 " + script("check_shared_icons.py") + " " + shellQuote(out) + " 2>&1", &report),
            0)
      << report;
  EXPECT_EQ(report, "ok\n");
}

// Markup appearances made at load (tests/fixtures/annots/markup.pdf, made by
// make_markup.py), read back by qpdf, pikepdf and pdftoppm
// (tests/annots/check_saved_markup.py); a corpus Squiggly without
// appearance gets one that qpdf accepts.
TEST_F(AnnotsCommand, SavedMarkupAppearancesReadBack) {
  const std::string in = fixturePath("annots/markup.pdf"), out = scratchDir() + "/markup-saved.pdf";
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " annots " + shellQuote(in) + " --save " + shellQuote(out) +
                           " >/dev/null 2>&1"),
            0);
  std::string report;
  EXPECT_EQ(runCommand("/usr/bin/python3 " + script("check_saved_markup.py") + " " + shellQuote(out) + " 2>&1", &report),
            0)
      << report;
  EXPECT_EQ(report, "ok\n");

  if (corpusDir().empty()) return;
  const std::string corpus = corpusDir() + "/pdfjs/annotation-squiggly-without-appearance.pdf";
  const std::string saved = scratchDir() + "/squiggly-saved.pdf";
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " annots " + shellQuote(corpus) + " --save " + shellQuote(saved) +
                           " >/dev/null 2>&1"),
            0);
  EXPECT_EQ(runCommand("qpdf --check " + shellQuote(saved) + " >/dev/null 2>&1"), 0);
  std::string ap;
  ASSERT_EQ(runCommand("/usr/bin/python3 -c 'import pikepdf,sys; p=pikepdf.open(sys.argv[1]); a=p.pages[0].Annots[0]; "
                       "print(a.AP.N.read_bytes().count(b\" l\\r\\n\"))' " +
                           shellQuote(saved),
                       &ap),
            0);
  EXPECT_GT(std::atoi(ap.c_str()), 50) << ap;
}

TEST_F(AnnotsCommand, UsageAndPages) {
  const std::string tool = shellQuote(vexdocTool());
  const std::string edits = shellQuote(fixturePath("annots/edits.pdf"));
  EXPECT_NE(runCommand(tool + " annots >/dev/null 2>&1"), 0);
  EXPECT_NE(runCommand(tool + " annots " + edits + " --page 9 >/dev/null 2>&1"), 0);
  EXPECT_NE(runCommand(tool + " annots " + edits + " --save " + edits + " >/dev/null 2>&1"), 0);
  std::string page2;
  ASSERT_EQ(runCommand(tool + " annots " + edits + " --page 2 2>/dev/null", &page2), 0);
  EXPECT_EQ(page2.find("p1 "), std::string::npos);
  EXPECT_NE(page2.find("p2 #6 RichMedia/26 "), std::string::npos) << page2;
}

}  // namespace
}  // namespace vex
