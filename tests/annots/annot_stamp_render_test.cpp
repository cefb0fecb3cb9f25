// The stamps of tests/fixtures/annots/stamps.pdf (made by make_stamps.py)
// drawn by `vexdoc annots --save`, read back by qpdf, pdftoppm and pdftotext
// (tests/annots/check_stamps.py): each row's fill inside and its frame
// colour on the frame within 3 levels, its label as text, check and cross
// inside the stamp box; prefixed names (SB, SH) draw their row.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace vex {
namespace {

using namespace testsupport;

TEST(AnnotStampRender, SavedStampsReadBack) {
  if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  if (!haveTool("qpdf") || !haveTool("pdftoppm") || !haveTool("pdftotext") ||
      runCommand("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "qpdf, poppler-utils or PIL missing";
  if (runCommand("test -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") != 0)
    GTEST_SKIP() << "DejaVu Sans (the tool's annotation font) is not installed";
  const std::string in = fixturePath("annots/stamps.pdf"), out = scratchDir() + "/stamps-saved.pdf";
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " annots " + shellQuote(in) + " --save " + shellQuote(out) +
                           " >/dev/null 2>&1"),
            0);
  std::string report;
  EXPECT_EQ(runCommand("/usr/bin/python3 " + shellQuote(std::string(VEX_SOURCE_DIR) + "/tests/annots/check_stamps.py") +
                           " " + shellQuote(out) + " 2>&1",
                       &report),
            0)
      << report;
  EXPECT_EQ(report, "ok\n");
}

}  // namespace
}  // namespace vex
