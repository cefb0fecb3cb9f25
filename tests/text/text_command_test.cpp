// vexdoc text on standard Type 1 fonts shown without an embedded program:
// codes outside ASCII take their Unicode values from the encoding's glyph
// names (the standard outlines that make this possible are loaded only for
// the fonts a page shows), checked against pdftotext -raw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "text_fixture.h"

using namespace vex;
using namespace testsupport;

namespace {

class TextCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vexdocTool().empty()) GTEST_SKIP() << "vexdoc not built";
  }
  static std::string words(const std::string& s) {
    std::string out;
    bool gap = false;
    for (char c : s) {
      if (c == ' ' || c == '\n' || c == '\r' || c == '\f' || c == '\t') {
        gap = !out.empty();
        continue;
      }
      if (gap) out += ' ';
      gap = false;
      out += c;
    }
    return out;
  }
  static std::string vexdocText(const std::string& path, const std::string& pageArgs) {
    std::string out;
    EXPECT_EQ(runCommand(shellQuote(vexdocTool()) + " text " + shellQuote(path) + pageArgs + " 2>/dev/null", &out), 0);
    return words(out);
  }
};

std::string fontDict(const char* baseFont, const char* encoding) {
  std::string d = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + baseFont;
  if (encoding != nullptr) d += std::string(" /Encoding /") + encoding;
  return d + " >>";
}

}  // namespace

TEST_F(TextCommand, StandardFontsGiveTheirGlyphNamesUnicode) {
  struct Case {
    const char* baseFont;
    const char* encoding;  // null: the font's own encoding
    const char* shown;     // a PDF string body
    const char* expect;    // UTF-8
  };
  const Case cases[] = {
      {"Times-Roman", "MacRomanEncoding", "Bug\\312878026", "Bug 878026"},        // 0xCA is a space in MacRoman
      {"Helvetica", "MacRomanEncoding", "caf\\216 \\245", "caf\xC3\xA9 \xE2\x80\xA2"},  // eacute, bullet
      {"Times-Bold", "WinAnsiEncoding", "na\\357ve \\200", "na\xC3\xAFve \xE2\x82\xAC"},  // idieresis, Euro
      {"Helvetica-Oblique", nullptr, "\\341 \\247", "\xC3\x86 \xC2\xA7"},        // standard: AE, section
      {"Courier", "WinAnsiEncoding", "Stra\\337e", "Stra\xC3\x9F" "e"},          // germandbls
  };
  for (const Case& c : cases) {
    const std::string resources = "<< /Font << /F1 " + fontDict(c.baseFont, c.encoding) + " >> >>";
    const std::string path = texttest::writePagePdf(
        "std_" + std::string(c.baseFont) + ".pdf", std::string("BT /F1 12 Tf 20 300 Td (") + c.shown + ") Tj ET",
        resources);
    const std::string ours = vexdocText(path, " --page 1");
    const std::string want = c.expect;
    if (haveTool("pdftotext")) {
      std::string ref;
      ASSERT_EQ(runCommand("pdftotext -raw -enc UTF-8 " + shellQuote(path) + " - 2>/dev/null", &ref), 0);
      EXPECT_EQ(words(ref), want) << c.baseFont;
    }
    EXPECT_EQ(ours, want) << c.baseFont;
  }
}

// ZapfDingbats shown without a program of its own reads as the dingbats it
// draws: by the font's built-in codes without an Encoding, by the "aNN"
// names of Differences; pdftotext -raw agrees where it is installed.
TEST_F(TextCommand, ZapfDingbatsGiveTheirDingbats) {
  struct Case {
    const char* font;   // the font dictionary
    const char* shown;  // a PDF string body
    const char* expect;  // UTF-8
  };
  const Case cases[] = {
      {"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>", "4 l n s",
       "\xE2\x9C\x94 \xE2\x97\x8F \xE2\x96\xA0 \xE2\x96\xB2"},  // check, circle, square, triangle
      {"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding << /Differences [65 /a20 /a1 /a71] >> >>",
       "ABC", "\xE2\x9C\x94\xE2\x9C\x81\xE2\x97\x8F"},  // check, scissors, circle
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string resources = std::string("<< /Font << /F1 ") + c.font + " >> >>";
    const std::string path = texttest::writePagePdf("zapf_" + std::to_string(i++) + ".pdf",
                                                    std::string("BT /F1 12 Tf 20 300 Td (") + c.shown + ") Tj ET",
                                                    resources);
    EXPECT_EQ(vexdocText(path, " --page 1"), c.expect) << c.shown;
    if (haveTool("pdftotext")) {
      std::string ref;
      ASSERT_EQ(runCommand("pdftotext -raw -enc UTF-8 " + shellQuote(path) + " - 2>/dev/null", &ref), 0);
      EXPECT_EQ(words(ref), c.expect) << c.shown;
    }
  }
}

TEST_F(TextCommand, EveryPageGetsTheOutlinesItsFontsNeed) {
  // Page 1 shows Helvetica, page 2 Times-Roman: the second page's font is
  // first met after the first page's outlines were loaded.
  const std::string font1 = fontDict("Helvetica", "WinAnsiEncoding");
  const std::string font2 = fontDict("Times-Roman", "MacRomanEncoding");
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 " + font1 +
          " >> >> /Contents 5 0 R >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 " + font2 +
          " >> >> /Contents 6 0 R >>",
      texttest::streamObject("BT /F1 12 Tf 20 300 Td (\\351t\\351) Tj ET"),
      texttest::streamObject("BT /F1 12 Tf 20 300 Td (\\216t\\216\\312fin) Tj ET"),
  };
  const std::string path = texttest::writePdf("std_two_pages.pdf", objects);
  EXPECT_EQ(vexdocText(path, ""), "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 fin");
  EXPECT_EQ(vexdocText(path, " --page 2"), "\xC3\xA9t\xC3\xA9 fin");
}

TEST_F(TextCommand, ControlCharactersOfFontsDoNotReachTheOutput) {
  // The font maps code 2 to U+000C (a form feed, which the command writes
  // after every page) and code 3 to U+0007, between the letters a, b and c.
  std::string out;
  ASSERT_EQ(runCommand(shellQuote(vexdocTool()) + " text " + shellQuote(fixturePath("text/custom_controls.pdf")) +
                           " 2>/dev/null",
                       &out),
            0);
  EXPECT_EQ(out, "abc\n\f");
  // The pdftotext words are the same letters.
  if (haveTool("pdftotext")) {
    std::string ref;
    ASSERT_EQ(runCommand("pdftotext -raw " + shellQuote(fixturePath("text/custom_controls.pdf")) + " - 2>/dev/null", &ref),
              0);
    std::string letters;
    for (char c : ref)
      if (c >= 'a' && c <= 'z') letters += c;
    EXPECT_EQ(letters, "abc");
  }
}
