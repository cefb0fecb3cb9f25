// Type 0 fonts on PDFs that reportlab (UnicodeCIDFont under predefined
// CMaps, horizontal and vertical) and pikepdf (CIDFontType2 subsets with a
// CIDToGIDMap stream, an embedded CMap of mixed code lengths, Identity-V
// with W2) made (tests/fixtures/fonts/cid/make_cid_pdfs.sh), against the
// oracles: the text decodeNextChar gives per page equals pdftotext -raw;
// per character, the glyph of an embedded font equals mutool trace's glyph
// number, and the placement of the next glyph (W across, W2 and DW2 down
// with the origin's offsets) follows mutool trace's positions.
//
// The strings come from pikepdf's parse of the content (show_strings.py).
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "font_doc.h"
#include "font_oracle_helpers.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"
#include "test_support.h"

namespace vex {
namespace {

using testfonts::DecodedChar;
using testfonts::FontDocument;
using testfonts::ShownString;

const char* const kFixtures[] = {"reportlab_cid.pdf", "cidtype2.pdf"};

struct Decoded {
  ShownString shown;
  std::vector<DecodedChar> chars;
};

class CidFontOracle : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    globalResources().setCMapsPath(VEX_RESOURCE_DIR "/cmap_resources.bin", VEX_RESOURCE_DIR "/unicode_maps.bin");
  }

  void SetUp() override {
    for (const char* tool : {"pdftotext", "mutool"}) {
      if (!testsupport::haveTool(tool)) GTEST_SKIP() << tool << " missing";
    }
    path = testsupport::fixturePath(std::string("fonts/cid/") + GetParam());
    ASSERT_TRUE(doc.open(path));
    std::vector<ShownString> shown;
    ASSERT_TRUE(testfonts::shownStrings(path, &shown));
    ASSERT_FALSE(shown.empty());
    for (ShownString& s : shown) {
      PdfFont* font = doc.fontOf(s.fontObject);
      ASSERT_NE(font, nullptr) << "font object " << s.fontObject;
      ASSERT_EQ(font->kind, FONT_KIND_TYPE0);
      ASSERT_TRUE(font->loaded());
      strings.push_back({s, testfonts::decodeString(font, s.bytes)});
    }
  }

  std::string path;
  FontDocument doc;
  std::vector<Decoded> strings;
};

TEST_P(CidFontOracle, PageTextEqualsPdftotext) {
  const int32_t pages = strings.back().shown.page;
  for (int32_t p = 1; p <= pages; ++p) {
    std::string ours;
    for (const Decoded& d : strings) {
      if (d.shown.page != p) continue;
      for (const DecodedChar& c : d.chars) ours += testfonts::utf8(c.text);
    }
    std::string theirs;
    const std::string n = std::to_string(p);
    ASSERT_EQ(testsupport::runCommand("pdftotext -raw -f " + n + " -l " + n + " " + testsupport::shellQuote(path) + " -",
                                      &theirs),
              0);
    EXPECT_EQ(testfonts::withoutSpaces(ours), testfonts::withoutSpaces(theirs)) << "page " << p;
  }
}

// mutool trace's glyph lines in order with their span's writing mode.
struct TraceGlyph {
  bool vertical;
  std::string glyph;
  double x, y, advance;
};

TEST_P(CidFontOracle, AdvancesGlyphsAndVerticalPlacementEqualMutoolTrace) {
  std::string xml;
  ASSERT_EQ(testsupport::runCommand("mutool trace " + testsupport::shellQuote(path) + " 2>/dev/null", &xml), 0);
  std::vector<TraceGlyph> trace;
  const std::regex span(R"re(<span font="[^"]*" wmode="([01])")re");
  const std::regex g(R"re(<g unicode="[^"]*" glyph="([^"]*)" x="([-0-9.]+)" y="([-0-9.]+)" adv="([-0-9.]+)"/>)re");
  std::istringstream in(xml);
  std::string line;
  bool vertical = false;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, span)) vertical = m[1] == "1";
    else if (std::regex_search(line, m, g))
      trace.push_back({vertical, m[1], std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  size_t at = 0;
  int32_t glyphs = 0, placed = 0;
  for (const Decoded& d : strings) {
    const double size = d.shown.size;
    for (size_t i = 0; i < d.chars.size(); ++i, ++at) {
      ASSERT_LT(at, trace.size());
      const DecodedChar& c = d.chars[i];
      const TraceGlyph& t = trace[at];
      auto* font = static_cast<PdfFontType0*>(c.font);
      EXPECT_EQ(t.vertical, (font->flags & FONT_FLAG_VERTICAL) != 0);
      if (font->descriptor.embedded()) {
        EXPECT_EQ(std::to_string(font->glyphOf(c.code, c.unicode)), t.glyph) << GetParam() << " CID " << c.code;
        ++glyphs;
      }
      if (i + 1 >= d.chars.size()) continue;
      const TraceGlyph& u = trace[at + 1];
      if (!t.vertical) {
        // The pen moves by the width W gives (mutool's adv is the drawing
        // font's own width, another font's for fonts not embedded).
        EXPECT_NEAR(u.x - t.x, c.advance * size, 0.01) << GetParam() << " CID " << c.code;
        ++placed;
        continue;
      }
      // The next glyph of the string sits one vertical advance lower; the
      // origin's x offset moves each glyph left of the line.
      CharMetrics here, next;
      font->getCharMetrics(static_cast<uint32_t>(c.code), &here);
      font->getCharMetrics(static_cast<uint32_t>(d.chars[i + 1].code), &next);
      EXPECT_NEAR(t.y - u.y, -fixedToFloat(here.vAdvance) * size, 0.01) << GetParam() << " CID " << c.code;
      EXPECT_NEAR(t.x + fixedToFloat(here.originX) * size, u.x + fixedToFloat(next.originX) * size, 0.01);
      ++placed;
    }
  }
  EXPECT_EQ(at, trace.size());
  if (std::string(GetParam()) == "cidtype2.pdf") {
    EXPECT_GT(glyphs, 0);
  }
  EXPECT_GT(placed, 0);
}

// The first glyph of a vertical string sits below its pen position by the
// origin's y offset: DW2's defaults for reportlab's font, W2's for ours.
TEST_P(CidFontOracle, FirstVerticalGlyphSitsAtTheOrigin) {
  std::string xml;
  ASSERT_EQ(testsupport::runCommand("mutool trace " + testsupport::shellQuote(path) + " 2>/dev/null", &xml), 0);
  const std::regex g(R"re(<span font="[^"]*" wmode="1"[^\n]*\n\s*<g unicode="[^"]*" glyph="[^"]*" x="([-0-9.]+)" y="([-0-9.]+)")re");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(xml, m, g));
  const double x = std::stod(m[1]), y = std::stod(m[2]);
  // The pen position of the vertical string: its Td, as the fixture scripts write it.
  const double penX = std::string(GetParam()) == "cidtype2.pdf" ? 380 : 200;
  const double penY = 280;
  for (const Decoded& d : strings) {
    if (d.chars.empty() || (d.chars[0].font->flags & FONT_FLAG_VERTICAL) == 0) continue;
    CharMetrics first;
    d.chars[0].font->getCharMetrics(static_cast<uint32_t>(d.chars[0].code), &first);
    EXPECT_NEAR(x, penX - fixedToFloat(first.originX) * d.shown.size, 0.01);
    EXPECT_NEAR(y, penY - fixedToFloat(first.originY) * d.shown.size, 0.01);
    return;
  }
  ADD_FAILURE() << "no vertical string";
}

// Page import: each font rebuilt in another document decodes, measures and
// finds glyphs as the original does.
TEST_P(CidFontOracle, CopiedFontReadsAsTheOriginal) {
  FontDoc target({});
  std::map<PdfFont*, PdfFont*> copies;
  int32_t compared = 0;
  for (const Decoded& d : strings) {
    PdfFont*& copy = copies[d.chars.empty() ? nullptr : d.chars[0].font];
    if (d.chars.empty()) continue;
    if (copy == nullptr) {
      copy = d.chars[0].font->copyToDocument(target.doc(), nullptr);
      ASSERT_NE(copy, nullptr);
      target.uses.push_back(copy);
      copy->load();
      ASSERT_EQ(copy->kind, FONT_KIND_TYPE0);
    }
    const std::vector<DecodedChar> again = testfonts::decodeString(copy, d.shown.bytes);
    ASSERT_EQ(again.size(), d.chars.size());
    for (size_t i = 0; i < again.size(); ++i) {
      EXPECT_EQ(again[i].code, d.chars[i].code);
      EXPECT_EQ(again[i].text, d.chars[i].text);
      EXPECT_EQ(again[i].advance, d.chars[i].advance);
      auto* a = static_cast<PdfFontType0*>(d.chars[i].font);
      auto* b = static_cast<PdfFontType0*>(copy);
      EXPECT_EQ(b->glyphOf(again[i].code, again[i].unicode), a->glyphOf(d.chars[i].code, d.chars[i].unicode));
      CharMetrics ma, mb;
      a->getCharMetrics(static_cast<uint32_t>(d.chars[i].code), &ma);
      b->getCharMetrics(static_cast<uint32_t>(again[i].code), &mb);
      EXPECT_EQ(mb.vAdvance, ma.vAdvance);
      EXPECT_EQ(mb.originY, ma.originY);
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CidFontOracle, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& ch : n) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace vex
