// Simple fonts (standard 14, TrueType with and without ToUnicode, Type 1C,
// Type 3) on PDFs that mutool create, reportlab, ghostscript and pikepdf
// made (tests/fixtures/fonts/pdf/make_font_pdfs.sh), against the oracles:
// the text decodeNextChar gives per page equals pdftotext -raw, the advance
// of each word shown by Tj equals its pdftotext -bbox width, and the glyph
// and advance of every code equal what mutool trace reports.
//
// The strings come from pikepdf's parse of the content (show_strings.py):
// the content interpreter is not part of these tests.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "font_oracle_helpers.h"
#include "fonts/face/font_face.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/outline/std_outlines.h"
#include "fonts/simple/simple_font.h"
#include "fonts/simple/type3_font.h"
#include "fonts/tables/std_metrics.h"
#include "test_support.h"

namespace vex {
namespace {

using testfonts::DecodedChar;
using testfonts::FontDocument;
using testfonts::ShownString;

const char* const kFixtures[] = {"mutool_std14.pdf", "mutool_truetype.pdf", "reportlab_ttf.pdf",
                                 "gs_type1c.pdf",    "gs_type3.pdf",        "symbolic_truetype.pdf"};

struct Decoded {
  ShownString shown;
  std::vector<DecodedChar> chars;
};

// Fonts whose text our font classes read differently from the oracles, by
// design: ZapfDingbats without a program names its codes through Mac Roman
// (text "3" where the oracles see a19 and U+2713). Their glyphs and
// advances (a19's 0.846) are still compared.
bool textDiffersByDesign(const PdfFont* font) {
  return font->stdMetrics == stdFontMetrics(kStdZapfDingbats) && font->face == nullptr;
}

class SimpleFontOracle : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testfonts::loadStdOutlines(VEX_RESOURCE_DIR "/stdfonts")); }

  void SetUp() override {
    for (const char* tool : {"pdftotext", "mutool"}) {
      if (!testsupport::haveTool(tool)) GTEST_SKIP() << tool << " missing";
    }
    path = testsupport::fixturePath(std::string("fonts/pdf/") + GetParam());
    ASSERT_TRUE(doc.open(path));
    std::vector<ShownString> shown;
    ASSERT_TRUE(testfonts::shownStrings(path, &shown));
    ASSERT_FALSE(shown.empty());
    for (ShownString& s : shown) {
      PdfFont* font = doc.fontOf(s.fontObject);
      ASSERT_NE(font, nullptr) << "font object " << s.fontObject;
      ASSERT_TRUE(font->loaded());
      Decoded d{s, testfonts::decodeString(font, s.bytes)};
      ASSERT_EQ(d.chars.size(), s.bytes.size()) << "one byte per code";
      strings.push_back(std::move(d));
    }
  }

  int32_t pages() const { return strings.empty() ? 0 : strings.back().shown.page; }

  std::string path;
  FontDocument doc;
  std::vector<Decoded> strings;
};

TEST_P(SimpleFontOracle, PageTextEqualsPdftotext) {
  int32_t compared = 0;
  for (int32_t p = 1; p <= pages(); ++p) {
    std::string ours;
    bool skip = false;
    for (const Decoded& d : strings) {
      if (d.shown.page != p) continue;
      for (const DecodedChar& c : d.chars) {
        ours += testfonts::utf8(c.text);
        skip = skip || textDiffersByDesign(c.font);
      }
    }
    if (skip) continue;
    ++compared;
    std::string theirs;
    const std::string n = std::to_string(p);
    ASSERT_EQ(testsupport::runCommand("pdftotext -raw -f " + n + " -l " + n + " " + testsupport::shellQuote(path) + " -",
                                      &theirs),
              0);
    EXPECT_EQ(testfonts::withoutSpaces(ours), testfonts::withoutSpaces(theirs)) << "page " << p;
  }
  EXPECT_GT(compared, 0);
}

TEST_P(SimpleFontOracle, TjWordWidthsEqualPdftotextBoxes) {
  std::string xml;
  ASSERT_EQ(testsupport::runCommand("pdftotext -bbox " + testsupport::shellQuote(path) + " -", &xml), 0);
  struct Box {
    int32_t page;
    std::string text;
    double width;
    bool used;
  };
  std::vector<Box> boxes;
  std::istringstream in(xml);
  std::string line;
  int32_t page = 0;
  const std::regex word(R"re(<word xMin="([-0-9.]+)" yMin="[-0-9.]+" xMax="([-0-9.]+)" yMax="[-0-9.]+">(.*)</word>)re");
  while (std::getline(in, line)) {
    if (line.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (std::regex_search(line, m, word)) boxes.push_back({page, m[3], std::stod(m[2]) - std::stod(m[1]), false});
  }
  int32_t compared = 0;
  for (const Decoded& d : strings) {
    if (!d.shown.tj || d.chars.empty() || textDiffersByDesign(d.chars[0].font)) continue;
    std::string text;
    double width = 0;
    auto flush = [&] {
      if (text.empty()) return;
      // Entities would need decoding; such words are left out.
      if (text.find_first_of("&<>\"'") == std::string::npos) {
        for (Box& b : boxes) {
          if (b.used || b.page != d.shown.page || b.text != text) continue;
          b.used = true;
          EXPECT_NEAR(width * d.shown.size, b.width, 0.01) << "word " << text;
          ++compared;
          break;
        }
      }
      text.clear();
      width = 0;
    };
    for (const DecodedChar& c : d.chars) {
      if (c.text == u" ") {
        flush();
        continue;
      }
      text += testfonts::utf8(c.text);
      width += c.advance;
    }
    flush();
  }
  EXPECT_GT(compared, 0);
}

// mutool trace's glyph lines in order: Unicode text, glyph name (code
// number for Type 3 fonts), advance in text space.
struct TraceGlyph {
  std::string glyph;
  double advance;
};

std::string glyphNameOf(FT_Face face, uint32_t glyph) {
  char name[256] = {};
  if (face == nullptr || FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0) return "";
  return name;
}

TEST_P(SimpleFontOracle, GlyphAndAdvancePerCodeEqualMutoolTrace) {
  std::string xml;
  ASSERT_EQ(testsupport::runCommand("mutool trace " + testsupport::shellQuote(path) + " 2>/dev/null", &xml), 0);
  std::vector<TraceGlyph> trace;
  const std::regex g(R"re(<g unicode="[^"]*" glyph="([^"]*)" x="[^"]*" y="[^"]*" adv="([-0-9.]+)"/>)re");
  std::istringstream in(xml);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, g)) trace.push_back({m[1], std::stod(m[2])});
  }
  // The URW fonts the standard-font outline files were made from, to name
  // the glyph keys of fonts drawn from them.
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face urw[kStdFontCount] = {};
  for (int32_t i = 0; i < kStdFontCount; ++i) {
    const std::string file = std::string("/usr/share/fonts/type1/urw-base35/") + stdFontFiles()[i].urwName + ".t1";
    if (FT_New_Face(lib, file.c_str(), 0, &urw[i]) != 0) urw[i] = nullptr;
  }
  size_t at = 0;
  int32_t named = 0;
  for (const Decoded& d : strings) {
    for (const DecodedChar& c : d.chars) {
      ASSERT_LT(at, trace.size());
      const TraceGlyph& t = trace[at++];
      EXPECT_NEAR(c.advance, t.advance, 0.0011) << "code " << c.code << " glyph " << t.glyph;
      std::string ours;
      if (c.font->kind == FONT_KIND_TYPE3) {
        ours = std::to_string(c.code);
      } else {
        const auto* simple = static_cast<const PdfSimpleFont*>(c.font);
        const uint16_t glyph = simple->codeGlyphs[c.code];
        if (c.font->face != nullptr) {
          ours = glyphNameOf(c.font->face->ftFace, glyph);
        } else if (c.font->stdMetrics != nullptr) {
          // The key drawn from the outline file: Symbol's by code, the
          // others' by Unicode value, else by code.
          const int32_t index = static_cast<int32_t>(c.font->stdMetrics - stdFontMetrics(0));
          const StdOutlineSlot* slot = &c.font->stdMetrics->outline;
          uint16_t key = stdOutlineKey(slot, static_cast<uint32_t>(index == kStdSymbol ? c.code : c.unicode));
          if (key == 0 && index != kStdSymbol) key = static_cast<uint16_t>(c.code);
          ours = glyphNameOf(urw[index], key);
        }
      }
      // A glyph the trace shows by number (a program without names) is
      // compared as a glyph index.
      if (!t.glyph.empty() && std::isdigit(static_cast<unsigned char>(t.glyph[0])) &&
          c.font->kind != FONT_KIND_TYPE3) {
        const auto* simple = static_cast<const PdfSimpleFont*>(c.font);
        ours = std::to_string(simple->codeGlyphs[c.code]);
      }
      EXPECT_EQ(ours, t.glyph) << GetParam() << " code " << c.code;
      ++named;
    }
  }
  EXPECT_EQ(at, trace.size());
  EXPECT_GT(named, 0);
  for (FT_Face f : urw) {
    if (f != nullptr) FT_Done_Face(f);
  }
  FT_Done_FreeType(lib);
}

// A symbolic TrueType without Encoding whose only charmap is (3,0): code 0x41
// finds the glyph the charmap has at U+F041.
TEST(SymbolicTrueType, CodeFindsItsGlyphInThePrivateArea) {
  FontDocument doc;
  ASSERT_TRUE(doc.open(testsupport::fixturePath("fonts/pdf/symbolic_truetype.pdf")));
  std::vector<ShownString> shown;
  ASSERT_TRUE(testfonts::shownStrings(testsupport::fixturePath("fonts/pdf/symbolic_truetype.pdf"), &shown));
  ASSERT_FALSE(shown.empty());
  auto* font = static_cast<PdfSimpleFont*>(doc.fontOf(shown[0].fontObject));
  ASSERT_NE(font, nullptr);
  ASSERT_NE(font->face, nullptr);
  const FT_UInt expected = FT_Get_Char_Index(font->face->ftFace, 0xF041);
  ASSERT_NE(expected, 0u);
  EXPECT_EQ(font->codeGlyphs[0x41], expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SimpleFontOracle, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& ch : n) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace vex
