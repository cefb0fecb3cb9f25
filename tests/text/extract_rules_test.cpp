// The character extractor's rules on small pages written by the test:
// replacement text (ActualText, Alt, E), structure sections, optional
// content, separators, right-to-left order, Type 3 fonts with ToUnicode,
// forms, hit testing and the sound handling of full record lists and of
// sections left open.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "text/extract/marked_content.h"
#include "text_fixture.h"

namespace vex {

namespace {

using texttest::extractPage;
using texttest::writePagePdf;

const char* const kHelvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

texttest::Extraction run(const std::string& name, const std::string& content, const char* resources = kHelvetica,
                         const std::vector<std::string>& extra = {}, bool rtl = false) {
  return extractPage(writePagePdf(name, content, resources, extra), 0, rtl);
}

std::string units(const texttest::Extraction& e) {
  std::string s;
  for (const CharRecord& r : e.records) {
    if (r.unicode == 13) s += "<CR>";
    else if (r.unicode == 10) s += "<LF>";
    else if (r.unicode < 0x80) s += static_cast<char>(r.unicode);
    else s += "<" + std::to_string(r.unicode) + ">";
  }
  return s;
}

// A record's box in hundredths of a point.
void expectBox(const CharRecord& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  EXPECT_EQ(r.x0, x0);
  EXPECT_EQ(r.y0, y0);
  EXPECT_EQ(r.x1, x1);
  EXPECT_EQ(r.y1, y1);
}

TEST(ExtractRules, ReplacementText) {
  struct Case {
    const char* props;  // properties of a Span around (ABCDE), or null for BMC
    const char* expect;
  };
  const Case cases[] = {
      {"<< /ActualText (xyz) >>", "xyz"},               // used up: the last two glyphs write nothing
      {"<< /ActualText (xyz) /Alt (pq) >>", "pq"},      // Alt over ActualText
      {"<< /ActualText (x) /Alt (p) /E (ee) >>", "ee"}, // E over both
      {"<< /ActualText () >>", "ABCDE"},                // empty: own units
      {"<< /ActualText 5 >>", "ABCDE"},                 // not a string
      {"<< /ActualText <FEFF05D005D1> >>", "<1488><1489>"},  // UTF-16BE
      {nullptr, "ABCDE"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.props != nullptr ? c.props : "BMC");
    const std::string mark = c.props != nullptr ? std::string("/Span ") + c.props + " BDC " : "/Span BMC ";
    const auto e = run("repl" + std::to_string(i++) + ".pdf", "BT /F1 12 Tf 50 300 Td " + mark + "(ABCDE) Tj EMC ET");
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(units(e), c.expect);
  }
}

TEST(ExtractRules, LeftoverReplacementTextFollowsTheLastGlyph) {
  const auto e = run("lig.pdf", "BT /F1 10 Tf 50 300 Td /Span << /ActualText (fi) >> BDC (X) Tj EMC ET");
  ASSERT_EQ(units(e), "fi");
  const CharRecord& f = e.records[0];
  const CharRecord& i = e.records[1];
  // X is 6.67 pt wide in Helvetica at 10 pt; the leftover 'i' is 1/16 pt wide at its right edge.
  EXPECT_EQ(f.x0, 5000);
  EXPECT_EQ(f.x1, 5667);
  EXPECT_EQ(i.x0, f.x1);
  EXPECT_NEAR(i.x1 - i.x0, 6, 1);
  EXPECT_EQ(i.y0, f.y0);
  EXPECT_EQ(i.y1, f.y1);
}

TEST(ExtractRules, NestedSectionsAndStrayEmc) {
  const auto e = run("nest.pdf",
                     "EMC BT /F1 12 Tf 50 300 Td /Span << /ActualText (uvw) >> BDC (A) Tj "
                     "/Inner BMC (B) Tj EMC (C) Tj EMC ET");
  EXPECT_EQ(units(e), "uBvw");
}

TEST(ExtractRules, StructureSectionsKeepOneLine) {
  // The section's first glyph may start a line; none breaks inside it, and
  // a line it joins on begins a new word.
  const std::string lines = "(one) Tj 0 -20 Td (two) Tj ";
  const auto p = run("p.pdf", "BT /F1 12 Tf 50 300 Td (x) Tj 0 -20 Td /P BMC " + lines + "EMC ET");
  EXPECT_EQ(units(p), "x<CR><LF>one two");
  const auto span = run("span.pdf", "BT /F1 12 Tf 50 300 Td (x) Tj 0 -20 Td /Span BMC " + lines + "EMC ET");
  EXPECT_EQ(units(span), "x<CR><LF>one<CR><LF>two");
}

TEST(ExtractRules, HiddenOptionalContentEndsAtItsEmc) {
  const char* res =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /Properties << /oc1 5 0 R >> >>";
  std::vector<std::string> extra = {"<< /Type /OCG /Name (hidden) >>"};
  // The catalog written by writePagePdf has no OCProperties: make the group hidden through it.
  const std::string path = texttest::writePdf(
      "oc.pdf", {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >> >>",
                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources ") + res +
                     " /Contents 4 0 R >>",
                 texttest::streamObject("BT /F1 12 Tf 50 300 Td /OC /oc1 BDC (no) Tj EMC ( yes) Tj ET"), extra[0]});
  const auto e = extractPage(path, 0);
  ASSERT_EQ(e.result, 0);
  EXPECT_EQ(units(e), " yes");
}

TEST(ExtractRules, WordGapsAndLineBreaks) {
  // Helvetica 'a' is 5.56 pt wide at 10 pt; the threshold is 1.65 pt.
  const auto near = run("gap0.pdf", "BT /F1 10 Tf 50 300 Td (a) Tj 7.21 0 Td (b) Tj ET");
  EXPECT_EQ(units(near), "ab");
  const auto far = run("gap1.pdf", "BT /F1 10 Tf 50 300 Td (a) Tj 7.3 0 Td (b) Tj ET");
  EXPECT_EQ(units(far), "a b");
  // A TJ number opens a gap test; strings without a number between test only the first glyph.
  const auto tj = run("gap2.pdf", "BT /F1 10 Tf 50 300 Td [(Hel) -3000 (lo)] TJ [(Hel) (lo)] TJ ET");
  EXPECT_EQ(units(tj), "Hel loHello");
  const auto lines = run("lines.pdf", "BT /F1 10 Tf 12 TL 50 300 Td (one) Tj T* (two) Tj ( three) Tj ET");
  EXPECT_EQ(units(lines), "one<CR><LF>two three");
  ASSERT_EQ(lines.records.size(), 14u);
  // The break records sit at the right edge of "one", one hundredth wide.
  EXPECT_EQ(lines.records[3].x0, lines.records[2].x1);
  EXPECT_EQ(lines.records[3].x1, lines.records[2].x1 + 1);
}

TEST(ExtractRules, HebrewComesBackInLogicalOrder) {
  const auto e = extractPage(testsupport::fixturePath("text/rl_hebrew.pdf"), 0);
  ASSERT_EQ(e.result, 0);
  // shin lamed vav final-mem, space, ayin vav lamed final-mem.
  EXPECT_EQ(units(e), "<1513><1500><1493><1501> <1506><1493><1500><1501><CR><LF>Latin 123");
}

TEST(ExtractRules, RightToLeftModeAndFullwidthFolding) {
  const auto rtl = run("rtl.pdf", "BT /F1 10 Tf 50 300 Td (abc) Tj ET", kHelvetica, {}, true);
  EXPECT_EQ(units(rtl), "cba");
  // A fullwidth A through a ToUnicode map folds to ASCII when appended plainly.
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def "
      "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <41> <FF21> endbfchar "
      "endcmap CMapName currentdict /CMap defineresource pop end end";
  const char* res = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 5 0 R >> >> >>";
  const auto plain = run("fw.pdf", "BT /F1 10 Tf 50 300 Td (A) Tj ET", res, {texttest::streamObject(cmap)});
  EXPECT_EQ(units(plain), "A");
  const auto inserted = run("fw2.pdf", "BT /F1 10 Tf 50 300 Td (A) Tj ET", res, {texttest::streamObject(cmap)}, true);
  EXPECT_EQ(units(inserted), "<65313>");
}

TEST(ExtractRules, Type3WithToUnicode) {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def "
      "1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <01> <0048> <02> <0069> endbfchar "
      "endcmap CMapName currentdict /CMap defineresource pop end end";
  const char* res = "<< /Font << /F1 5 0 R >> >>";
  const std::string font =
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 -200 1000 800] "
      "/CharProcs << /a 6 0 R >> /Encoding << /Differences [1 /a /a] >> /FirstChar 1 /LastChar 2 "
      "/Widths [600 400] /Resources << >> /ToUnicode 7 0 R >>";
  const auto e = run("t3.pdf", "BT /F1 10 Tf 50 300 Td <0102> Tj ET", res,
                     {font, texttest::streamObject("600 0 0 -200 600 800 d1 0 0 600 800 re f"),
                      texttest::streamObject(cmap)});
  ASSERT_EQ(e.result, 0);
  ASSERT_EQ(units(e), "Hi");
  // Without a descriptor: ascent 880, descent -120; H = 1000 x 0.001 x 10 = 10.
  expectBox(e.records[0], 5000, 30000 - 120, 5600, 30000 + 880);
  EXPECT_EQ(e.records[1].x0, 5600);
  EXPECT_EQ(e.records[1].x1, 6000);
  // Words set apart by a TJ number keep their gap in Type 3 text as in any
  // other font: the number moves the next piece 30 units right at size 10
  // and the glyph after it is tested for a word gap. A second operation is
  // tested as well.
  const std::string proc = texttest::streamObject("600 0 0 -200 600 800 d1 0 0 600 800 re f");
  const auto words = run("t3tj.pdf", "BT /F1 10 Tf 50 300 Td [<0102> -3000 <0102>] TJ ET", res,
                         {font, proc, texttest::streamObject(cmap)});
  ASSERT_EQ(units(words), "Hi Hi");
  EXPECT_EQ(words.records[3].x0, 9000);
  const auto ops = run("t3ops.pdf", "BT /F1 10 Tf 50 300 Td [<0102>] TJ 40 0 Td [<0102>] TJ ET", res,
                       {font, proc, texttest::streamObject(cmap)});
  EXPECT_EQ(units(ops), "Hi Hi");
}

TEST(ExtractRules, Type3FontBBoxWithoutHeightKeepsTheText) {
  // FontBBox [0 0 0 0] says no box is known: the glyphs get the box of the
  // font's ascent and descent (880 and -120 without a descriptor) instead
  // of a box of no height that the page box would refuse. pdftotext gives
  // "ab" and "ba" too.
  const auto e = extractPage(testsupport::fixturePath("text/type3_zero_bbox.pdf"), 0);
  ASSERT_EQ(e.result, 0);
  ASSERT_EQ(units(e), "ab<CR><LF>ba");
  // Size 20 at (50, 300); widths 600/1000 em.
  expectBox(e.records[0], 5000, 30000 - 240, 6200, 30000 + 1760);
}

TEST(ExtractRules, Type3UnknownGlyphNamesStandForTheirCodes) {
  // /rect and /triangle at the codes of a and b, no ToUnicode: no glyph
  // list knows the names, so the codes' characters stand for them
  // (pdftotext gives "ab" as well).
  const auto e = extractPage(testsupport::fixturePath("text/type3_unknown_names.pdf"), 0);
  ASSERT_EQ(e.result, 0);
  EXPECT_EQ(units(e), "ab");
}

TEST(ExtractRules, Type3WordGapsUseThePageSizeOfTheFont) {
  // The word-gap threshold of Type 3 text is 0.165 times the font size in
  // page space (font size x horizontal scaling x the text matrix's scale),
  // whatever the font matrix: two operations 3.2 pt apart on a page where
  // the size is 20 pt (threshold 3.3 pt) join, 3.4 pt apart they do not.
  struct Case {
    const char* matrix;  // FontMatrix
    int width;           // glyph width in glyph units (half an em)
    const char* tz;      // horizontal scaling
    const char* gap;     // Td between the glyphs' ends and starts, text space (Tm scale 2)
    const char* expect;
  };
  const Case cases[] = {
      {"0.001 0 0 0.001 0 0", 500, "100", "1.6", "ab"},
      {"0.001 0 0 0.001 0 0", 500, "100", "1.7", "a b"},
      {"0.01 0 0 0.01 0 0", 50, "100", "1.6", "ab"},
      {"0.01 0 0 0.01 0 0", 50, "100", "1.7", "a b"},
      {"0.0005 0 0 -0.0005 0 0", 1000, "100", "1.7", "a b"},
      // Half the horizontal scaling halves the threshold (1.65 pt).
      {"0.001 0 0 0.001 0 0", 500, "50", "0.8", "ab"},
      {"0.001 0 0 0.001 0 0", 500, "50", "0.85", "a b"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.matrix) + " Tz " + c.tz + " gap " + c.gap);
    const std::string font = std::string("<< /Type /Font /Subtype /Type3 /FontMatrix [") + c.matrix +
                             "] /FontBBox [0 -200 1000 800] /CharProcs << /a 6 0 R /b 6 0 R >> "
                             "/Encoding << /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [" +
                             std::to_string(c.width) + " " + std::to_string(c.width) + "] /Resources << >> >>";
    // The glyph is 5 text units wide at Tz 100 (2.5 at Tz 50); the Td
    // after it is its advance plus the gap.
    const double advance = std::string(c.tz) == "50" ? 2.5 : 5.0;
    const std::string td = std::to_string(advance + std::stod(c.gap));
    const auto e = run("t3gap" + std::to_string(i++) + ".pdf",
                       std::string("BT /F1 10 Tf ") + c.tz + " Tz 2 0 0 2 50 300 Tm (a) Tj " + td + " 0 Td (b) Tj ET",
                       "<< /Font << /F1 5 0 R >> >>",
                       {font, texttest::streamObject("0 0 0 0 0 0 d1")});
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(units(e), c.expect);
  }
}

TEST(ExtractRules, FormsAndPageBox) {
  const char* res =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /XObject << /X 5 0 R >> >>";
  const std::string form = texttest::streamObject(
      "BT /F1 10 Tf 150 150 Td (out) Tj ET",
      "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
      "/BaseFont /Helvetica >> >> >>");
  const auto e = run("form.pdf", "q 1 0 0 1 20 20 cm /X Do Q BT /F1 10 Tf 500 300 Td (gone) Tj ET", res, {form});
  ASSERT_EQ(e.result, 0);
  // The form's text lies outside its box and is extracted; text beyond the page box is not.
  EXPECT_EQ(units(e), "out<CR><LF>");
  EXPECT_EQ(e.records[0].x0, 17000);
}

TEST(ExtractRules, FormsThatDrawEachOtherAreDrawnOnce) {
  // Form 5 draws form 6, which draws form 5 again (and form 7 draws itself):
  // each form's text comes once, as pdftotext gives it.
  const std::string font = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 300 400] /Resources << " + font;
  struct Case {
    const char* pageContent;
    const char* expect;
  };
  const Case cases[] = {
      {"/A Do", "ab"},      // 5 -> 6 -> 5 stops
      {"/B Do", "ba"},      // 6 -> 5 -> 6 stops
      {"/C Do", "c"},       // 7 -> 7 stops
      {"/A Do /A Do", "abab"},  // a finished form may be drawn again
  };
  for (const Case& c : cases) {
    const auto e = run("form_cycle.pdf", c.pageContent,
                       ("<< " + font + " /XObject << /A 5 0 R /B 6 0 R /C 7 0 R >> >>").c_str(),
                       {texttest::streamObject("BT /F1 10 Tf 20 300 Td (a) Tj ET /N Do", form + " /XObject << /N 6 0 R >> >>"),
                        texttest::streamObject("BT /F1 10 Tf 30 300 Td (b) Tj ET /N Do", form + " /XObject << /N 5 0 R >> >>"),
                        texttest::streamObject("BT /F1 10 Tf 40 300 Td (c) Tj ET /N Do", form + " /XObject << /N 7 0 R >> >>")});
    ASSERT_EQ(e.result, 0) << c.pageContent;
    std::string letters;
    for (const CharRecord& r : e.records)
      if (r.unicode >= 'a' && r.unicode <= 'z') letters += static_cast<char>(r.unicode);
    EXPECT_EQ(letters, c.expect) << c.pageContent;
  }
}

TEST(ExtractRules, NearestCharUses64BitDistances) {
  PageTextObjs dev;
  dev.pageBox = {FIXED26_MIN / 2, FIXED26_MIN / 2, FIXED26_MAX / 2, FIXED26_MAX / 2};
  int32_t none[2] = {0, 0};
  EXPECT_EQ(dev.nearestChar(none), -1);
  const uint16_t a = 'a';
  // Two boxes far apart: their squared distances overflow 32 bits.
  dev.appendChars(&a, 1, {fixedFromInt(-20000000), 0, fixedFromInt(-19999990), fixedFromInt(10)});
  dev.appendChars(&a, 1, {fixedFromInt(20000000), 0, fixedFromInt(20000010), fixedFromInt(10)});
  dev.appendChars(&a, 1, {fixedFromInt(20000000), 0, fixedFromInt(20000010), fixedFromInt(10)});
  ASSERT_EQ(dev.recordCount(), 3);
  int32_t right[2] = {2000000000, 0};
  EXPECT_EQ(dev.nearestChar(right), 1);  // the first of two equally near
  int32_t left[2] = {-2000000000, 0};
  EXPECT_EQ(dev.nearestChar(left), 0);
}

TEST(ExtractRules, AFullRecordListKeepsWhatItHas) {
  PageTextObjs dev;
  dev.pageBox = {0, 0, fixedFromInt(100), fixedFromInt(100)};
  dev.maxRecords = 100;
  const uint16_t a = 'a';
  for (int32_t i = 0; i < 150; ++i) dev.appendChars(&a, 1, {fixedFromInt(i % 90), 0, fixedFromInt(i % 90 + 1), 1 << 26});
  EXPECT_EQ(dev.recordCount(), 100);
  EXPECT_TRUE(dev.recordsFull);
  EXPECT_EQ(dev.record(99)->order, 99);
  dev.beginPage();
  EXPECT_EQ(dev.recordCount(), 0);
  EXPECT_FALSE(dev.recordsFull);
}

TEST(ExtractRules, OpenSectionsEndBeforeTheStatesGo) {
  // A section with half-used replacement text, left open, on a device whose
  // state stack is already gone: the destructor records the leftover text
  // without a state to read the font from.
  PdfDict props;
  PdfObject s;
  setStringValue(&s, "xyz", 3);
  dictSet(&props, "ActualText", &s);
  clearValue(&s);
  {
    PageTextObjs dev;
    dev.pageBox = {0, 0, fixedFromInt(100), fixedFromInt(100)};
    dev.beginMarkedContent("Span", &props);
    const uint16_t a = 'a';
    dev.appendChars(&a, 1, {0, 0, fixedFromInt(5), fixedFromInt(5)});
    dev.replaceStateStack(nullptr);
    dev.endMarkedContent();
    ASSERT_EQ(dev.recordCount(), 3);
    EXPECT_EQ(dev.record(1)->unicode, 'y');
    EXPECT_EQ(dev.record(2)->font, nullptr);
    dev.beginMarkedContent("Span", &props);
    dev.appendChars(&a, 1, {0, 0, fixedFromInt(5), fixedFromInt(5)});
  }
  clearDict(&props);
}

TEST(ExtractRules, PageWithoutText) {
  const auto e = run("empty.pdf", "0 0 10 10 re f");
  ASSERT_EQ(e.result, 0);
  EXPECT_TRUE(e.records.empty());
}

}  // namespace

}  // namespace vex
