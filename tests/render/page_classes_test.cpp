// Small pages, each showing one way real pages were once drawn differently
// from both pdftoppm and mutool (tests/fixtures/render/make_page_classes.py):
// simple fonts without /Encoding read in the standard encoding, a d1 Type 3
// glyph keeping the text colour, a non-embedded CID font read through its
// ToUnicode, vertical glyphs placed at half their width, a CropBox that is a
// null reference, a Multiply inside a non-isolated (and a knockout) group
// over a yellow page, a luminosity mask painted at a quarter alpha. Where the
// two references agree, ours must agree with them.
#include <gtest/gtest.h>

#include <string>

#include "fixture_pages.h"
#include "fonts/outline/std_font_files.h"
#include "page_oracle.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;
using namespace testsupport;

bool haveOracles() { return haveTool("pdftoppm") && haveTool("mutool"); }

void expectClassAgrees(const char* fixture, int32_t skipPage = 0) {
  EngineContext engine;
  installTextDrawing(&engine, VEX_RESOURCE_DIR "/stdfonts");
  AgreementBar bar;
  // Text edges: the references quantise glyph positions (see the text pages).
  bar.within = 0.975;
  bar.skipPage = skipPage;
  expectPagesAgree(fixture, &engine, bar);
}

TEST(PageClasses, PagesAgreeWithPdftoppmAndMutool) {
  if (!haveOracles()) GTEST_SKIP() << "no oracles";
  for (const char* f : {"render/classes/std_encoding.pdf", "render/classes/type3_d1_colour.pdf",
                        "render/classes/cid_tounicode.pdf", "render/classes/vertical.pdf",
                        "render/classes/group_blend.pdf", "render/classes/smask_alpha.pdf"}) {
    SCOPED_TRACE(f);
    expectClassAgrees(f);
  }
  // Page 1 only: the others hold annotations, drawn by the tool below.
  expectClassAgrees("render/classes/page_faults.pdf", 2);
}

// The page sizes: a CropBox that is a reference to nothing keeps the
// inherited MediaBox (200 x 120), not the default page size.
TEST(PageClasses, NullCropBoxKeepsTheInheritedMediaBox) {
  FixtureFile file;
  EngineContext engine;
  installDrawing(&engine);
  ASSERT_EQ(file.open(fixturePath("render/classes/page_faults.pdf").c_str(), &engine), OPEN_OK);
  PdfPage* page = file.takePage(0);
  ASSERT_NE(page, nullptr);
  Pixels ours;
  EXPECT_EQ(0, renderOurs(page, 72, false, &ours));
  file.dropPage(page);
  EXPECT_EQ(ours.width, 200);
  EXPECT_EQ(ours.height, 120);
}

// Page dictionaries opened twice ("<< << /Type /Page ... >>", and a second
// "<<" after the first key) are pages: both are read and drawn as pdftoppm
// draws them (mutool refuses the first and draws the second blank at the
// default size, so it is no reference here).
TEST(PageClasses, PageDictionaryOpenedTwiceIsAPage) {
  const std::string pdf = fixturePath("render/classes/double_open.pdf");
  FixtureFile file;
  EngineContext engine;
  installDrawing(&engine);
  ASSERT_EQ(file.open(pdf.c_str(), &engine), OPEN_OK);
  ASSERT_EQ(file.pageCount(), 2);
  for (int32_t i = 0; i < 2; i++) {
    PdfPage* page = file.takePage(i);
    ASSERT_NE(page, nullptr) << i;
    Pixels ours, pp;
    EXPECT_EQ(0, renderOurs(page, 72, false, &ours)) << i;
    file.dropPage(page);
    EXPECT_EQ(ours.width, 120) << i;
    EXPECT_EQ(ours.height, 80) << i;
    if (!haveTool("pdftoppm")) continue;
    ASSERT_TRUE(renderPdftoppm(pdf, i + 1, 72, false, &pp));
    const Agreement g = compare(ours, pp, pp);
    EXPECT_TRUE(g.sizesMatch) << i;
    EXPECT_LT(g.mean, 0.5) << i;
  }
}

// The text of codes in the standard encoding: AE, ae, oslash, bullet; the
// undefined 0x0D gives nothing. pdftotext reads the same where installed.
TEST(PageClasses, FontsWithoutEncodingReadTheStandardEncoding) {
  const std::string pdf = fixturePath("render/classes/std_encoding.pdf");
  std::string out;
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " text " + shellQuote(pdf) + " 2>/dev/null", &out), 0);
  const std::string line = "\xC3\x86\xC3\xA6\xC3\xB8\xE2\x80\xA2";
  EXPECT_EQ(out.find('\r'), std::string::npos);
  const size_t first = out.find(line);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(line, first + line.size()), std::string::npos) << out;
  if (haveTool("pdftotext")) {
    std::string ref;
    ASSERT_EQ(runCommand("pdftotext -enc UTF-8 " + shellQuote(pdf) + " - 2>/dev/null", &ref), 0);
    EXPECT_NE(ref.find(line), std::string::npos) << ref;
  }
}

// An annotation whose CA is 0 (here the integer 0, as most writers put it)
// shows nothing: the page drawn with annotations equals the page without.
TEST(PageClasses, AnnotationOfOpacityZeroShowsNothing) {
  const std::string pdf = fixturePath("render/classes/page_faults.pdf");
  const std::string with = scratchDir() + "/ca0.png", without = scratchDir() + "/ca0_none.png";
  const std::string tool = shellQuote(vexdocTool()) + " render " + shellQuote(pdf) + " --page 2 --out ";
  ASSERT_EQ(runCommand(tool + shellQuote(with) + " >/dev/null 2>&1"), 0);
  ASSERT_EQ(runCommand(tool + shellQuote(without) + " --no-annots >/dev/null 2>&1"), 0);
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(readFile(with, a));
  ASSERT_TRUE(readFile(without, b));
  EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace vex
