// The empty FreeText edit box: its DA and DS strings (whatever the process
// locale), the entries its colours decide, Rotate on rotated pages, read
// back by pikepdf after a save and checked by qpdf and mutool.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "annot_create_shapes_test.h"
#include "annot_edit_doc.h"
#include "editing/annot_create_freetext.h"

namespace vex {
namespace {

using namespace annotedit;
using testsupport::haveTool;

// Both functions only build strings, so no document is opened. The colours are read as alpha, red,
// green, blue from the top byte down, and neither string carries the alpha: 0x80FF8000 becomes 1,
// 128/255 = 0.501961 and 0.
TEST(AnnotCreateFreeText, DefaultAppearanceAndStyleStrings) {
  struct Case {
    uint32_t text;
    uint32_t style;
    double size;
    const char* font;
    const char* da;
    const char* ds;
  };
  const Case cases[] = {
      {0xFF0000FF, 0xFF102030, 12, nullptr, "0.000000 0.000000 1.000000 rg /VXF001 12.000000 Tf",
       "font: 400 'unknown',serif 12.000000pt;text-align:left; color:#102030"},
      {0x80FF8000, 0x00ABCDEF, 9.5, "DejaVu Sans", "1.000000 0.501961 0.000000 rg /VXF001 9.500000 Tf",
       "font: 400 'DejaVu Sans',serif 9.500000pt;text-align:left; color:#ABCDEF"},
      {0xFF000000, 0xFF000000, 0, "A,B", "0.000000 0.000000 0.000000 rg /VXF001 0.000000 Tf",
       "font: 400 'A,B',serif 0.000000pt;text-align:left; color:#000000"},
  };
  // Under a comma locale too: only the separator the format writes changes.
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    // A locale that is not installed makes setlocale return null; that round is skipped rather
    // than failed.
    if (std::setlocale(LC_NUMERIC, locale) == nullptr) continue;
    for (const Case& c : cases) {
      EXPECT_EQ(editboxDefaultAppearance(c.text, fromPoints(c.size)), c.da) << locale;
      EXPECT_EQ(editboxDefaultStyle(c.font, c.style, fromPoints(c.size)), c.ds) << locale;
    }
  }
  // The numeric locale belongs to the whole process, so it is put back for the tests that run
  // after this one.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(AnnotCreateFreeText, EntriesByColourAndRotation) {
  struct Case {
    int32_t page;  // 0: Rotate 0, 3: Rotate 270
    uint32_t text;
    uint32_t fill;
    // C follows the fill and is left out at alpha 3 but written at alpha 4. CA follows the alpha
    // of the text colour and is left out when opaque: 0x80 gives 128/255 = 0.502, 0xFB gives
    // 251/255 = 0.9843.
    const char* c;
    const char* ca;
    const char* rotate;
  };
  const Case cases[] = {
      {0, 0xFF0000FF, 0x00FFFFFF, "", "", ""},
      {0, 0xFF0000FF, 0x04FFFF00, "[1 1 0]", "", ""},
      {0, 0x800000FF, 0xFF336699, "[0.2 0.4 0.6]", "0.502", ""},
      {0, 0xFB000000, 0x03FFFFFF, "", "0.9843", ""},
      {3, 0xFF0000FF, 0, "", "", "270"},
  };
  AnnotEditDoc d;
  ASSERT_TRUE(d.open("annot_pages.pdf", "editbox.pdf"));
  // Page 0 receives several boxes, so each case remembers its own position. A new annotation goes
  // to the end of the page's array, hence annotCount - 1 right after the add.
  std::vector<int32_t> index;
  for (const Case& c : cases) {
    PdfPage* p = d.page(c.page);
    ASSERT_TRUE(addAnnotEditbox(p, rectOf(50, 60, 250, 110), c.text, fromPoints(1.5), c.fill, 0xFF102030,
                                fromPoints(12)));
    index.push_back(p->annotCount - 1);
  }
  // A page that has not been opened is refused.
  EXPECT_FALSE(addAnnotEditbox(d.page(1, false), rectOf(50, 60, 250, 110), 0, 0, 0, 0, 0));
  ASSERT_TRUE(d.save());
  EXPECT_EQ(qpdfProblems(d.path), "");
  if (haveTool("mutool")) {
    const std::vector<std::string> rects = mutoolRects(d.path);
    for (size_t i = 0; i < index.size(); ++i) {
      // The rectangle is expected exactly as passed in, also on the page with Rotate 270, since
      // the caller's coordinates are those of the displayed page.
      const std::string want = std::to_string(cases[i].page) + " " + std::to_string(index[i]) + " FreeText " +
                               rect1(50, 60, 250, 110);
      bool found = false;
      for (const std::string& r : rects) found = found || r == want;
      EXPECT_TRUE(found) << want;
    }
  }
  if (!haveShapeOracles()) GTEST_SKIP() << "no pikepdf";
  const std::vector<std::string> lines = commandLines(shapeOracle() + " dump " + testsupport::shellQuote(d.path));
  auto lineOf = [&](int32_t page, int32_t i) {
    const std::string head = std::to_string(page) + " " + std::to_string(i) + " ";
    // The trailing space in head keeps index 1 from matching index 10. The result is the rest of
    // the line, or an empty string when the annotation is not listed.
    for (const std::string& l : lines)
      if (l.rfind(head, 0) == 0) return l.substr(head.size());
    return std::string();
  };
  for (size_t i = 0; i < index.size(); ++i) {
    const Case& c = cases[i];
    const std::string line = lineOf(c.page, index[i]);
    SCOPED_TRACE(line);
    EXPECT_EQ(line.substr(0, 10), "/FreeText ");
    EXPECT_EQ(entry(line, "F"), "4");
    EXPECT_EQ(entry(line, "C"), c.c);
    EXPECT_EQ(entry(line, "CA"), c.ca);
    EXPECT_EQ(entry(line, "Rotate"), c.rotate);
    EXPECT_EQ(entry(line, "BS"), "<<W=1.5>>");
    // No appearance of the creator's: the FreeText class puts its empty
    // placeholder in when it loads a box without one.
    EXPECT_EQ(entry(line, "Text"), "%empty\\r\\n");
    EXPECT_EQ(entry(line, "DS"), "(font: 400 'unknown',serif 12.000000pt;text-align:left; color:#102030)");
  }
  // Only the first box is checked for DA; its text colour 0xFF0000FF gives the blue operands 0 0
  // 1.
  EXPECT_EQ(entry(lineOf(0, index[0]), "DA"), "(0.000000 0.000000 1.000000 rg /VXF001 12.000000 Tf)");
}

}  // namespace
}  // namespace vex
