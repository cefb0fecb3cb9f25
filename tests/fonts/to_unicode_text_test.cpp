// The text of fonts whose ToUnicode streams miscount their blocks or leave
// codes out (tests/fixtures/fonts/tounicode/make_tounicode_pdfs.py): every
// block is read to its end keyword, and a code without an entry reads as a
// font without the stream would read it (glyph names for simple fonts, the
// collection's map for CID fonts of a known ordering, nothing otherwise);
// and glyph names that stand for several letters or carry a suffix.
// Each page's text is checked against a table, and the table against
// pdftotext or mutool where the page says one of them reads it so.
//
// The strings come from pikepdf's parse of the content (show_strings.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_oracle_helpers.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"
#include "test_support.h"

namespace vex {
namespace {

using testfonts::FontDocument;
using testfonts::ShownString;

enum class Oracle { None, Pdftotext, Mutool };

struct PageCase {
  const char* file;  // below tests/fixtures/fonts/tounicode/
  int32_t page;
  const char* text;  // UTF-8, white space left out
  Oracle oracle;     // the reader that gives the same text
};

const PageCase kCases[] = {
    // "1 beginbfchar" before every pair.
    {"short_counts.pdf", 1, "HelloVexingWorld", Oracle::Pdftotext},
    // "1 beginbfrange" before three ranges.
    {"short_counts.pdf", 2, "RangeBlocks2024", Oracle::Pdftotext},
    // Counts larger than the entries listed: the next block stays whole.
    {"short_counts.pdf", 3, "OkxyzABC", Oracle::Pdftotext},
    // No counts, and a block without its end keyword: the next block's
    // keyword ends it (the readers differ on what follows).
    {"short_counts.pdf", 4, "Cutend", Oracle::None},
    // No code-space block: the mappings still count.
    {"short_counts.pdf", 5, "Hi", Oracle::Pdftotext},
    // Codes the map leaves out read through their Differences names.
    {"partial_simple.pdf", 1, "HelloWorlddéfinedAnna", Oracle::Pdftotext},
    {"partial_simple.pdf", 2, "HelloWorlddéfinedAnna", Oracle::Pdftotext},
    // Without ToUnicode: ligature, suffixed and "u" + hex glyph names.
    {"glyph_names.pdf", 1, "StuffTfi1\xF0\x9F\x98\x80" "AE", Oracle::Pdftotext},
    // A symbolic TrueType without Encoding whose Unicode charmap holds the
    // codes: they read as those characters, not through Mac Roman names.
    {"symbolic_unicode.pdf", 1, "A\xC2\xAB\xC3\x80", Oracle::Pdftotext},
    // Identity without ToUnicode: the embedded program's Unicode charmap
    // names each glyph's character, and a glyph it leaves out has none
    // (pdftotext gives nothing, mutool U+FFFD for every glyph).
    {"cid_charmap.pdf", 1, "AB", Oracle::None},
    // ToUnicode /Identity-H: the codes are the characters.
    {"cid_charmap.pdf", 2, "BA", Oracle::Mutool},
    // A ToUnicode stream that yields no entry counts as none.
    {"cid_charmap.pdf", 3, "BA", Oracle::None},
    // A map naming a code twice: the later entry wins.
    {"cid_charmap.pdf", 4, "AB", Oracle::Pdftotext},
    // Japan1: codes the map leaves out read through the collection's map
    // by CID (pdftotext drops them, mutool gives U+FFFD).
    {"partial_cid.pdf", 1, "Helloあ Japan", Oracle::None},
    // Identity: nothing stands for them.
    {"partial_cid.pdf", 2, "IdId", Oracle::Pdftotext},
    // Names of the whole Adobe Glyph List ("Idot", "Gcedilla", "Ecyrillic"
    // read as the codes' Latin-1 letters "Ý", "Ð", "Þ"), and a code named
    // .notdef stands for no character (it read as "Â").
    {"../pdf/glyph_name_fonts.pdf", 1, "İstanbul Ģ Є ok", Oracle::Pdftotext},
    {"../pdf/glyph_name_fonts.pdf", 2, "♠♥♦♣", Oracle::Pdftotext},
    // An embedded Type 1 program without Encoding whose own encoding is
    // Standard: code 0xE0, undefined there, is no character (it read as "à"
    // through the program's "agrave").
    {"../pdf/glyph_name_fonts.pdf", 3, "AB BA", Oracle::Pdftotext},
    // The same font with a ToUnicode map that leaves 0xE0 out: still no
    // character (it read as the code's own value, "à"; mutool gives U+FFFD).
    {"../pdf/glyph_name_fonts.pdf", 4, "AB BA", Oracle::Pdftotext},
    // Composite fonts of no program whose ToUnicode maps each code to itself
    // in begincidrange blocks.
    {"../pdf/cid_range_tounicode.pdf", 1, "Hello", Oracle::Pdftotext},
    {"../pdf/cid_range_tounicode.pdf", 2, "1 6R SL\u0108WHN Quick 42 Wave 2024", Oracle::Pdftotext},
    // Composite fonts of no program: a ToUnicode map, the GB1 and Japan1
    // collections' maps (a CIDToGIDMap stream beside the latter).
    {"../pdf/cid_substitutes.pdf", 1, "Hamburgefonstiv Quick WAVE 2024", Oracle::Pdftotext},
    // (The collection gives the spaces, CID 7716, as U+2002.)
    {"../pdf/cid_substitutes.pdf", 2, "中文\u2002字体\u2002测试一\u2002二\u2002三\u2002四", Oracle::None},
    {"../pdf/cid_substitutes.pdf", 3, "日本語の文字ひらがなカタカナ", Oracle::Pdftotext},
    // A CIDSystemInfo of the Identity ordering over GBK-EUC-H: the CMap's
    // collection gives the characters (they read as the CIDs' values; both
    // references give up on such a font).
    {"../pdf/cid_substitutes.pdf", 4, "中文\u2002字体\u2002测试一\u2002二\u2002三\u2002四", Oracle::None},
};

std::string oracleText(Oracle oracle, const std::string& path, int32_t page) {
  const std::string n = std::to_string(page);
  std::string out;
  if (oracle == Oracle::Pdftotext) {
    EXPECT_EQ(testsupport::runCommand("pdftotext -raw -f " + n + " -l " + n + " " + testsupport::shellQuote(path) + " -",
                                      &out),
              0);
  } else {
    EXPECT_EQ(testsupport::runCommand("mutool draw -q -F txt -o - " + testsupport::shellQuote(path) + " " + n, &out), 0);
  }
  return testfonts::withoutSpaces(out);
}

class ToUnicodeText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    globalResources().setCMapsPath(VEX_RESOURCE_DIR "/cmap_resources.bin", VEX_RESOURCE_DIR "/unicode_maps.bin");
  }
};

// The text decodeNextChar gives for a page of a fixture (white space left
// out unless kept).
std::string pageText(const std::string& path, int32_t page, bool keepSpaces = false) {
  FontDocument doc;
  EXPECT_TRUE(doc.open(path));
  std::vector<ShownString> shown;
  EXPECT_TRUE(testfonts::shownStrings(path, &shown));
  std::string text;
  for (const ShownString& s : shown) {
    if (s.page != page) continue;
    PdfFont* font = doc.fontOf(s.fontObject);
    EXPECT_NE(font, nullptr);
    if (font == nullptr) continue;
    for (const testfonts::DecodedChar& c : testfonts::decodeString(font, s.bytes)) text += testfonts::utf8(c.text);
  }
  return keepSpaces ? text : testfonts::withoutSpaces(text);
}

TEST_F(ToUnicodeText, PagesReadAsTheTableSays) {
  for (const PageCase& c : kCases) {
    const std::string path = testsupport::fixturePath(std::string("fonts/tounicode/") + c.file);
    SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page));
    EXPECT_EQ(pageText(path, c.page), testfonts::withoutSpaces(c.text));
    const char* tool = c.oracle == Oracle::Pdftotext ? "pdftotext" : "mutool";
    if (c.oracle != Oracle::None && testsupport::haveTool(tool)) {
      EXPECT_EQ(oracleText(c.oracle, path, c.page), testfonts::withoutSpaces(c.text)) << tool;
    }
  }
}

// Codes named .notdef stand for no character, but code 32 so named stays
// the space that takes word spacing (pdftotext reads the words apart too).
TEST_F(ToUnicodeText, CodeThirtyTwoNamedNotdefStaysASpace) {
  const std::string path = testsupport::fixturePath("fonts/pdf/std_differences.pdf");
  const std::string text = pageText(path, 1, true);
  EXPECT_EQ(text.substr(0, 43), "Words that should have spaces between them.");
}

}  // namespace
}  // namespace vex
