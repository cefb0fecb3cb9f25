// Text encoding for embedded fonts: lines and direction runs, joining forms,
// ligatures and vertical forms, with the glyphs compared to HarfBuzz's
// hb-shape on the installed fonts, and the bookkeeping (used characters,
// glyph texts) that the ToUnicode map and the widths are built from.
#include "fonts/embed/embedded_font_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/utf.h"
#include "font_files.h"
#include "test_support.h"

namespace vex {
namespace {

std::vector<uint16_t> utf16(const std::string& utf8) {
  std::vector<uint16_t> units(utf8.size() + 2);
  const int32_t n = utf8ToUtf16(utf8.c_str(), units.data(), static_cast<int32_t>(units.size()) - 1);
  units.resize(n + 1);
  units[n] = 0;
  return units;
}

int32_t length(const std::vector<uint16_t>& u) { return static_cast<int32_t>(u.size()) - 1; }

// The glyph ids hb-shape gives (visual order), or empty when it is missing.
std::vector<uint32_t> hbShape(const std::string& font, const std::string& text, const std::string& extra = "") {
  std::string out;
  const std::string cmd = "hb-shape --no-glyph-names --no-positions --no-clusters " + extra + " " +
                          testsupport::shellQuote(font) + " " + testsupport::shellQuote(text);
  if (testsupport::runCommand(cmd, &out) != 0) return {};
  std::vector<uint32_t> ids;
  uint32_t v = 0;
  bool in = false;
  for (char c : out) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + static_cast<uint32_t>(c - '0');
      in = true;
    } else if (in) {
      ids.push_back(v);
      v = 0;
      in = false;
    }
  }
  return ids;
}

std::vector<uint32_t> runGlyphs(const GlyphRun& run) {
  std::vector<uint32_t> g;
  for (const GlyphRecord& r : run.records) g.push_back(r.glyph);
  return g;
}

struct OpenFont {
  EmbeddedFontFile file;
  bool ok = false;
  explicit OpenFont(const std::string& name, int32_t face = 0, uint32_t flags = 0) {
    const std::string path = testfonts::fontFile(name);
    if (path.empty()) return;
    ok = file.open(path.c_str(), face) && file.subsetter.hasFont();
    file.embedFlags = flags;
  }
};

TEST(SplitText, LinesAndDirectionRuns) {
  struct Case {
    const char* text;
    bool singleLine;
    std::vector<std::vector<std::pair<int, int>>> lines;  // per line: {char count, rtl} per run
  };
  const Case cases[] = {
      {"abc\r\n\r\ndef", false, {{{3, 0}}, {{3, 0}}}},
      {"abc\n", false, {{{3, 0}}, {}}},
      {"\nabc", false, {{}, {{3, 0}}}},
      {"abc\r\ndef", true, {{{8, 0}}}},
      // Latin with its space, Hebrew with the space, digits and space after
      // it, Latin again.
      {"abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12 xyz", false, {{{4, 0}, {8, 1}, {3, 0}}}},
      {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", false, {{{4, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<uint16_t> u = utf16(c.text);
    EncodedText* t = splitTextLines(u.data(), length(u), c.singleLine);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->lineCount, static_cast<int32_t>(c.lines.size()));
    for (int32_t l = 0; l < t->lineCount; ++l) {
      const EncodedLine& line = t->lines[l];
      ASSERT_EQ(line.runCount, static_cast<int32_t>(c.lines[l].size())) << "line " << l;
      for (int32_t r = 0; r < line.runCount; ++r) {
        EXPECT_EQ(line.runs[r].charCount, c.lines[l][r].first) << "line " << l << " run " << r;
        EXPECT_EQ(line.runs[r].rightToLeft, c.lines[l][r].second) << "line " << l << " run " << r;
      }
    }
    freeEncodedText(t);
  }
  EXPECT_EQ(splitTextLines(nullptr, 3, false), nullptr);
  const uint16_t empty[] = {0};
  EXPECT_EQ(splitTextLines(empty, 0, false), nullptr);
}

TEST(SplitText, SurrogatesPairOnlyWithTheirPartner) {
  // A pair, a high surrogate before a letter, a lone low surrogate, and a
  // high surrogate cut off by the length.
  const uint16_t text[] = {0xD83D, 0xDE00, 0xD800, 'A', 0xDC00, 0xD801, 0xDC01, 0};
  EncodedText* t = splitTextLines(text, 6, false);
  ASSERT_NE(t, nullptr);
  const std::vector<uint32_t> want = {0x1F600, 0xD800, 'A', 0xDC00, 0xD801};
  ASSERT_EQ(t->count, static_cast<int32_t>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(t->codePoints[i], want[i]) << i;
  freeEncodedText(t);
}

TEST(GlyphText, UnitsInlineOrAllocatedAndSupplementaryPairs) {
  EmbeddedFontFile f;
  struct Case {
    uint16_t glyph;
    std::vector<uint32_t> chars;
    std::vector<uint16_t> units;
  };
  const Case cases[] = {
      {7, {'f', 'i'}, {'f', 'i'}},
      {3, {0x1F600, 0x10FFFF}, {0xD83D, 0xDE00, 0xDBFF, 0xDFFF}},  // exactly four units, inline
      {9, {'f', 'f', 'i', 'x', 'y'}, {'f', 'f', 'i', 'x', 'y'}},    // five: allocated
      {5, {0xF0000, 0x110000}, {0xDB80, 0xDC00, 0}},                 // past U+EFFFF stays a pair
  };
  for (const Case& c : cases) {
    ASSERT_EQ(f.addGlyphText(c.glyph, c.chars.data(), static_cast<int32_t>(c.chars.size())), Status::ok);
  }
  // The first text of a glyph is kept.
  const uint32_t other[] = {'z'};
  ASSERT_EQ(f.addGlyphText(7, other, 1), Status::ok);
  ASSERT_EQ(f.glyphTexts.size(), 4);
  for (int32_t i = 1; i < f.glyphTexts.size(); ++i) EXPECT_LT(f.glyphTexts[i - 1].glyph, f.glyphTexts[i].glyph);
  for (const Case& c : cases) {
    const GlyphTextEntry* e = f.findGlyphText(c.glyph);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->unitCount, c.units.size()) << c.glyph;
    EXPECT_EQ(std::vector<uint16_t>(e->text(), e->text() + e->unitCount), c.units) << c.glyph;
  }
  EXPECT_EQ(f.findGlyphText(4), nullptr);
}

TEST(EncodeText, LatinLigaturesAsHarfBuzz) {
  OpenFont dejavu("DejaVuSans.ttf");
  if (!dejavu.ok) GTEST_SKIP() << "DejaVu not installed";
  const std::string path = testfonts::fontFile("DejaVuSans.ttf");
  for (const char* word : {"office", "fine", "affix", "Hello"}) {
    SCOPED_TRACE(word);
    const std::vector<uint16_t> u = utf16(word);
    EncodedText* t = dejavu.file.encodeText(u.data(), length(u), true);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->lineCount, 1);
    ASSERT_EQ(t->lines[0].runCount, 1);
    const GlyphRun& run = t->lines[0].runs[0];
    const std::vector<uint32_t> hb = hbShape(path, word);
    if (hb.empty()) GTEST_SKIP() << "hb-shape not installed";
    EXPECT_EQ(runGlyphs(run), hb);
    int32_t chars = 0, advance = 0;
    for (const GlyphRecord& r : run.records) {
      chars += r.charCount;
      advance += r.advance;
      EXPECT_EQ(r.advance, dejavu.file.subsetter.advanceWidth(r.glyph, 0));
      EXPECT_TRUE(dejavu.file.subsetter.isGlyphUsed(r.glyph));
    }
    EXPECT_EQ(chars, run.charCount);
    EXPECT_EQ(advance, run.totalAdvance);
    freeEncodedText(t);
  }
  // "office": the ffi ligature stands for three characters and its text is
  // those three letters.
  const std::vector<uint16_t> u = utf16("office");
  EncodedText* t = dejavu.file.encodeText(u.data(), length(u), true);
  ASSERT_NE(t, nullptr);
  const GlyphRun& run = t->lines[0].runs[0];
  ASSERT_EQ(run.glyphCount, 4);
  EXPECT_EQ(run.records[1].charCount, 3);
  const GlyphTextEntry* e = dejavu.file.findGlyphText(run.records[1].glyph);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::vector<uint16_t>(e->text(), e->text() + e->unitCount), (std::vector<uint16_t>{'f', 'f', 'i'}));
  freeEncodedText(t);
  for (char c : std::string("office")) EXPECT_TRUE(dejavu.file.usedChars.contains(static_cast<uint8_t>(c)));
  EXPECT_FALSE(dejavu.file.usedChars.contains('z'));
}

// Right-to-left runs in logical order against hb-shape's visual order.
void expectShapedLikeHarfBuzz(const char* fontName, const std::vector<const char*>& words) {
  OpenFont font(fontName);
  if (!font.ok) GTEST_SKIP() << fontName << " not installed";
  const std::string path = testfonts::fontFile(fontName);
  for (const char* word : words) {
    SCOPED_TRACE(word);
    const std::vector<uint16_t> u = utf16(word);
    EncodedText* t = font.file.encodeText(u.data(), length(u), true);
    ASSERT_NE(t, nullptr);
    std::vector<uint32_t> ours;
    for (const GlyphRun& run : t->lines[0].runs) {
      std::vector<uint32_t> g = runGlyphs(run);
      if (run.rightToLeft) std::reverse(g.begin(), g.end());
      ours.insert(run.rightToLeft ? ours.begin() : ours.end(), g.begin(), g.end());
    }
    freeEncodedText(t);
    const std::vector<uint32_t> hb = hbShape(path, word);
    if (hb.empty()) GTEST_SKIP() << "hb-shape not installed";
    EXPECT_EQ(ours, hb);
  }
}

// Plain joining: initial, medial and final forms inside a word, the final
// form before a digit, the isolated form of a letter standing alone. (Words
// whose shapes in this font come from contextual rules past the first
// subtable of a lookup are not simple cases.)
TEST(EncodeText, ArabicJoiningAsHarfBuzz) {
  expectShapedLikeHarfBuzz("Amiri-Regular.ttf",
                           {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xD9\x83\xD8\xAA\xD8\xA8",
                            "\xD9\x86\xD9\x88\xD8\xB1", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85" "12",
                            "\xD8\xA8" "1", "\xD8\xAF\xD8\xA7\xD8\xB1 \xD9\x88"});
}

// Lam-alef where the font has it as a required ligature.
TEST(EncodeText, LamAlefLigatureAsHarfBuzz) {
  expectShapedLikeHarfBuzz("DejaVuSans.ttf", {"\xD9\x84\xD8\xA7", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
                                              "\xD9\x83\xD9\x84\xD8\xA7\xD9\x85"});
}

TEST(EncodeText, HebrewRunKeepsLogicalOrder) {
  OpenFont dejavu("DejaVuSans.ttf");
  if (!dejavu.ok) GTEST_SKIP() << "DejaVu not installed";
  const std::string path = testfonts::fontFile("DejaVuSans.ttf");
  const char* word = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom
  const std::vector<uint16_t> u = utf16(word);
  EncodedText* t = dejavu.file.encodeText(u.data(), length(u), true);
  ASSERT_NE(t, nullptr);
  const GlyphRun& run = t->lines[0].runs[0];
  EXPECT_EQ(run.rightToLeft, 1);
  std::vector<uint32_t> hb = hbShape(path, word);
  if (hb.empty()) GTEST_SKIP() << "hb-shape not installed";
  std::reverse(hb.begin(), hb.end());
  EXPECT_EQ(runGlyphs(run), hb);
  freeEncodedText(t);
}

TEST(EncodeText, VerticalFormsAsHarfBuzz) {
  OpenFont ipa("ipag.ttf", 0, 0x10);
  if (!ipa.ok) GTEST_SKIP() << "IPAGothic not installed";
  const std::string path = testfonts::fontFile("ipag.ttf");
  const char* text = "\xE3\x80\x81\xE3\x80\x82\xE3\x83\xBC\xE3\x80\x8C\xE6\x97\xA5\xE3\x80\x8D";  // 、。ー「日」
  const std::vector<uint16_t> u = utf16(text);
  EncodedText* t = ipa.file.encodeText(u.data(), length(u), false);
  ASSERT_NE(t, nullptr);
  const GlyphRun& run = t->lines[0].runs[0];
  ASSERT_EQ(run.glyphCount, 6);
  const std::vector<uint32_t> hb = hbShape(path, text, "--direction=ttb");
  if (hb.empty()) GTEST_SKIP() << "hb-shape not installed";
  EXPECT_EQ(runGlyphs(run), hb);
  // The forms differ from the horizontal glyphs, and both are used.
  EXPECT_NE(run.records[0].glyph, ipa.file.subsetter.glyphForCodePoint(0x3001));
  EXPECT_TRUE(ipa.file.subsetter.isGlyphUsed(ipa.file.subsetter.glyphForCodePoint(0x3001)));
  freeEncodedText(t);
}

TEST(EncodeText, MeasureAddsEveryRunAndRecordsUse) {
  OpenFont dejavu("DejaVuSans.ttf");
  if (!dejavu.ok) GTEST_SKIP() << "DejaVu not installed";
  TrueTypeSubsetter& s = dejavu.file.subsetter;
  const std::vector<uint16_t> u = utf16("ab\xD7\xA9\xD7\x9C\n1");
  uint32_t want = 0;
  for (uint32_t c : {0x61u, 0x62u, 0x5E9u, 0x5DCu, 0x20u, 0x31u}) want += s.advanceWidth(s.glyphForCodePoint(c), 0);
  EXPECT_EQ(dejavu.file.measureText(u.data(), length(u)), want);
  EXPECT_TRUE(dejavu.file.usedChars.contains(0x5E9));
  EXPECT_NE(dejavu.file.findGlyphText(s.glyphForCodePoint(0x5DC)), nullptr);
  // Bold adds 40 per glyph; vertical bold does not.
  dejavu.file.embedFlags = 1;
  EXPECT_EQ(dejavu.file.measureText(u.data(), length(u)), want + 6 * 40);
  EXPECT_EQ(dejavu.file.measureText(u.data(), 0), 0u);
}

TEST(EncodeText, NothingWithoutAFont) {
  EmbeddedFontFile f;
  const std::vector<uint16_t> u = utf16("abc");
  EXPECT_EQ(f.encodeText(u.data(), length(u), false), nullptr);
  EXPECT_EQ(f.measureText(u.data(), length(u)), 0u);
  // A file that is not a font opens (so the font stops asking) but encodes
  // nothing.
  const std::string junk = testsupport::scratchDir() + "/junk.ttf";
  ASSERT_TRUE(testsupport::writeFile(junk, std::string(100, 'x')));
  EXPECT_TRUE(f.open(junk.c_str(), 0));
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(f.encodeText(u.data(), length(u), false), nullptr);
  EXPECT_FALSE(f.open("/nonexistent/font.ttf", 0));
  EXPECT_FALSE(f.isOpen());
}

}  // namespace
}  // namespace vex
