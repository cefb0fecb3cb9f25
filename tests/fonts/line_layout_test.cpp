// The page-content builder's font operations, text measuring and line
// layout over a stub font whose widths the tests choose.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "fonts/layout/page_content.h"
#include "fonts/layout/text_measure.h"
#include "layout_stub_font.h"

namespace vex {
namespace {

// The pointer is good for as long as the string lives; a temporary made from a literal lasts until
// the end of the full expression, which covers the call it is passed to. c_str() supplies the zero
// that marks the end of the text.
const uint16_t* units(const std::u16string& s) { return reinterpret_cast<const uint16_t*>(s.c_str()); }

std::string contentOf(const PageContent& c) { return std::string(c.data(), c.length); }

// A builder whose current font is a stub with spaces 5 wide and every other
// unit 10 (unless a case sets more widths).
struct StubLayout {
  // Sets the font and size directly instead of through setFont, so no Tf operator is written and
  // the content starts with what the layout itself puts out.
  explicit StubLayout(float size = 1) {
    font.widths[' '] = 5;
    pc.font = &entry.entry;
    pc.fontSize = size;
  }
  std::vector<WrittenLine> lines() const { return parseWrittenLines(std::string(pc.data(), pc.length)); }

  // The order matters: entry keeps a pointer to font and pc one to entry, so members are destroyed
  // from the user back to the used.
  LayoutStubFont font;
  StubFontEntry entry{&font};
  PageContent pc;
};

double toDouble(Fixed26 v) { return static_cast<double>(v) / FIXED26_ONE; }

// ---- Measuring ----

struct MeasureCase {
  const char* name;
  const char* text;
  bool vertical;
  // Scales across and down, then the spacing added per character (cs) and the extra per space
  // (ws).
  double x, y, cs, ws;
  double width, height;
};

TEST(MeasureTextBox, SizesOfLinesAndColumns) {
  // With units of 0.5, "a\nabc\nab" at 12 by 10 is as wide as its longest line, 3 * 0.5 * 12 = 18,
  // and three lines high, -30. Vertical text swaps the roles: "ab\ncde" makes two columns, 2 * -10
  // = -20 across, and its longer column is three advances of 1.0, 3 * 12 = 36. In "a b" character
  // spacing counts three times and word spacing once.
  const MeasureCase cases[] = {
      {"two letters", "ab", false, 12, 14, 0, 0, 12, -14},
      {"trailing break adds no line", "ab\n", false, 12, 14, 0, 0, 12, -14},
      {"CR LF is one break", "a\r\nb", false, 12, 14, 0, 0, 6, -28},
      {"widest line wins", "a\nabc\nab", false, 12, 10, 0, 0, 18, -30},
      {"spaces add word spacing", "a b", false, 1, 1, 1, 2, 1.5 + 3 + 2, -1},
      {"only spaces get word spacing", "ab", false, 1, 1, 1, 2, 1 + 2, -1},
      {"vertical columns", "ab\ncde", true, 10, 12, 0, 0, -20, 36},
      {"vertical spacing", "a b", true, 10, 2, 1, 4, -10, 6 + 3 + 4},
  };
  LayoutStubFont font;
  font.defaultWidth = 0.5;
  StubFontEntry e(&font);
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned rather than or-ed, because one font serves all the cases and a vertical one must
    // not affect the next.
    font.flags = c.vertical ? static_cast<uint32_t>(FONT_FLAG_VERTICAL) : 0u;
    const std::u16string text = u16(c.text);
    const TextBoxSize box = measureTextBox(&e.entry, units(text), static_cast<Fixed26>(c.x * FIXED26_ONE),
                                           static_cast<Fixed26>(c.y * FIXED26_ONE),
                                           static_cast<Fixed26>(c.cs * FIXED26_ONE),
                                           static_cast<Fixed26>(c.ws * FIXED26_ONE));
    EXPECT_NEAR(toDouble(box.width), c.width, 1e-6);
    EXPECT_NEAR(toDouble(box.height), c.height, 1e-6);
    const TextBoxSize f = measureText(&e.entry, units(text), static_cast<float>(c.x), static_cast<float>(c.y),
                                      static_cast<float>(c.cs), static_cast<float>(c.ws));
    // The float entry point must agree exactly, without a tolerance; the scales and spacings in
    // the table are whole numbers, which a float holds without loss.
    EXPECT_EQ(f.width, box.width);
    EXPECT_EQ(f.height, box.height);
  }
}

TEST(MeasureTextBox, NothingToMeasureIsZero) {
  LayoutStubFont font;
  StubFontEntry e(&font);
  ResourceEntry noFont{nullptr, 0, {nullptr}};
  const std::u16string empty, ab = u16("ab");
  // In order: no entry, an entry without a font, no text, and text that is just its terminator.
  const TextBoxSize sizes[] = {
      measureTextBox(nullptr, units(ab), FIXED26_ONE, FIXED26_ONE, 0, 0),
      measureTextBox(&noFont, units(ab), FIXED26_ONE, FIXED26_ONE, 0, 0),
      measureTextBox(&e.entry, nullptr, FIXED26_ONE, FIXED26_ONE, 0, 0),
      measureTextBox(&e.entry, units(empty), FIXED26_ONE, FIXED26_ONE, 0, 0),
  };
  for (const TextBoxSize& s : sizes) {
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
  }
}

TEST(MeasureTextBox, SurrogatePairMeasuresAsOneCharacter) {
  LayoutStubFont font;
  font.widths[0xD840] = 2;  // the pair's width; each half alone measures 0
  StubFontEntry e(&font);
  const std::u16string text = {0xD840, 0xDC0B, u'a'};
  // charWidth gives 0 for either half, so a measurement unit by unit would come to 10 here instead
  // of 12.
  const TextBoxSize box = measureTextBox(&e.entry, units(text), FIXED26_ONE, FIXED26_ONE, 0, 0);
  EXPECT_NEAR(toDouble(box.width), 2 + 10, 1e-6);
}

// ---- The builder ----

TEST(PageContentBuilder, AppendRuleGrowsBy4096) {
  struct Case {
    int64_t bytes;
    int32_t capacity;
  };
  // The expected sizes match length plus two rounded up to a multiple of 4096: 4094 + 2 fills one
  // block exactly, while 4095 + 2 = 4097 needs a second and 8191 + 2 = 8193 a third.
  const Case cases[] = {{0, 4096}, {4094, 4096}, {4095, 8192}, {5000, 8192}, {8191, 12288}};
  for (const Case& c : cases) {
    PageContent pc;
    std::string bytes(static_cast<size_t>(c.bytes), 'q');
    ASSERT_TRUE(pc.append(bytes.data(), c.bytes));
    EXPECT_EQ(pc.capacity, c.capacity) << c.bytes;
    EXPECT_EQ(pc.length, c.bytes);
    // The content stays zero-terminated, and the terminator is not counted in length.
    EXPECT_EQ(pc.text[pc.length], 0);
  }
}

TEST(PageContentBuilder, FontAndResourceOperators) {
  LayoutStubFont font;
  StubFontEntry f(&font, "vxf000");
  StubFontEntry g(nullptr, "vxg0001");
  StubFontEntry img(nullptr, "vxi1000");
  PageContent pc;
  EXPECT_EQ(pc.length, 0);
  // None of these five calls may write anything: the first has no font to write with, the others
  // get no resource.
  pc.drawText(units(u"before any font"));
  pc.setFont(nullptr, 3);
  pc.setGState(nullptr);
  pc.drawImage(nullptr);
  pc.drawForm(nullptr);
  EXPECT_EQ(contentOf(pc), "");
  pc.setFont(&f.entry, 12);
  pc.setGState(&g.entry);
  pc.drawImage(&img.entry);
  // The operator is built from the entry's name, so a font's entry serves here as well as a
  // form's.
  pc.drawForm(&f.entry);
  pc.drawText(units(u""));
  pc.drawText(units(u"ab"));
  EXPECT_EQ(contentOf(pc), "/vxf000 12.000000 Tf\r\n/vxg0001 gs\r\n/vxi1000 Do\r\n/vxf000 Do\r\n<00610062> Tj\r\n");
  EXPECT_EQ(pc.font, &f.entry);
  EXPECT_EQ(pc.fontSize, 12.0f);
  // One recorded call for two drawText calls with a font set: the empty text did not reach the
  // font.
  ASSERT_EQ(font.singleLineFlags.size(), 1u);
  EXPECT_EQ(font.singleLineFlags[0], 0);  // drawText writes in multi-line mode
}

// A process whose numbers are formatted with a decimal comma still writes
// PDF numbers with a point.
TEST(PageContentBuilder, DecimalCommaLocaleWritesPoints) {
  // Copied into a string because the next setlocale call may overwrite the storage the returned
  // pointer refers to.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // The same locale goes by different spellings on different systems, so both are tried before the
  // test is skipped.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
    GTEST_SKIP() << "no German locale on this machine";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%f", 0.5);
  LayoutStubFont font;
  StubFontEntry f(&font);
  PageContent pc;
  pc.setFont(&f.entry, 12.5f);
  // 375 / 12.5 gives a box of 30 text units. "xx" is 20 wide, so centring leaves 5 on the left,
  // and the offset is written in page units: 5 * 12.5 = 62.5.
  pc.drawText2(1, units(u"xx"), 375 * FIXED26_ONE, 1);  // 30 text units
  // The locale belongs to the whole process, so it is restored before the checks and later tests
  // do not run with the comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_STREQ(probe, "0,500000");  // the locale really uses a comma
  EXPECT_EQ(contentOf(pc), "/vxf000 12.500000 Tf\r\n62.500000 0.000000 Td\r\n<00780078> Tj\r\nT*\r\n");
}

// ---- Line layout ----

struct LayoutCase {
  const char* name;
  const char* text;
  // 0 is left, 1 centred and 2 right; a right-to-left line with 0 goes to the right.
  int32_t alignment;
  double width;
  int32_t wrap;
  std::vector<std::pair<double, const char*>> lines;  // Td x and text of each line
  // When wrapping, one more than the number of lines written; without wrapping, 1.
  int32_t result;
};

// Td moves from the start of the previous line, so the expected x values are differences. Centred
// in 100, lines of 60 and 80 start at 20 and 10, which is written as 20 and then -10. For "xxxx
// xx" centred in 42, the first line starts at 1; the second centres its 20 units at 11 and lets
// the leading space of 5 hang out to the left, so it starts at 6 and its offset is 5. Unwrapped
// text may overhang the box: (20 - 85) / 2 = -32.5.
TEST(DrawTextLines, FillsAlignsAndBreaks) {
  // Widths: every unit 10 wide, a space 5.
  const LayoutCase cases[] = {
      {"centred lines move relative to the previous one", "xxxxxx\nxxxxxxxx", 1, 100, 1,
       {{20, "xxxxxx"}, {-10, "xxxxxxxx"}}, 3},
      {"right aligned", "xx\nxxxx", 2, 100, 1, {{80, "xx"}, {-20, "xxxx"}}, 3},
      {"left-aligned right-to-left line sits at the right", "אאאאאא\nxxxx", 0, 100, 1,
       {{40, "אאאאאא"}, {-40, "xxxx"}}, 3},
      {"spaces stay, at a line's end or start", "xx xx  xx", 0, 35, 1,
       {{0, "xx "}, {0, "xx  "}, {0, "xx"}}, 4},
      {"trailing spaces do not count when centring", "xx xx xx", 1, 45, 1,
       {{12.5, "xx "}, {0, "xx "}, {0, "xx"}}, 4},
      {"nor when aligning right", "xx xx", 2, 35, 1, {{15, "xx "}, {0, "xx"}}, 3},
      {"a continuation line's leading space does not count", "xxxx xx", 1, 42, 1, {{1, "xxxx"}, {5, " xx"}}, 3},
      {"nor right-aligned", "xxxx xx", 2, 42, 1, {{2, "xxxx"}, {15, " xx"}}, 3},
      {"long Latin word cut into pieces that fit", "xxxxxxxxxxxxxxx", 0, 45, 1,
       {{0, "xxxx"}, {0, "xxxx"}, {0, "xxxx"}, {0, "xxx"}}, 5},
      {"punctuation stays with its word", "ab, cd. ef", 0, 45, 1, {{0, "ab, "}, {0, "cd. "}, {0, "ef"}}, 4},
      {"CJK breaks between any two characters", "一二三四五", 0, 25, 1, {{0, "一二"}, {0, "三四"}, {0, "五"}}, 4},
      {"blank lines produce nothing", "xx\r\n\r\nyy", 0, 100, 1, {{0, "xx"}, {0, "yy"}}, 3},
      {"same as a single LF", "xx\nyy", 0, 100, 1, {{0, "xx"}, {0, "yy"}}, 3},
      {"a word exactly as wide as the box does not fit beside another", "xxxx x", 0, 40, 1,
       {{0, "xxxx"}, {0, " x"}}, 3},
      {"non-wrapping mode joins lines with a space", "a\nb", 0, 100, 0, {{0, "a b"}}, 1},
      {"non-wrapping mode never breaks", "xxxx xxxx", 1, 20, 0, {{-32.5, "xxxx xxxx"}}, 1},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    StubLayout l;
    const std::u16string text = u16(c.text);
    const int32_t r =
        l.pc.drawTextLines(c.alignment, units(text), static_cast<Fixed26>(c.width * FIXED26_ONE), c.wrap);
    EXPECT_EQ(r, c.result);
    const std::vector<WrittenLine> lines = l.lines();
    // Must be fatal, since the loop below indexes the expected lines by the position of the
    // written ones.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NEAR(lines[i].x, c.lines[i].first, 1e-6) << i;
      EXPECT_TRUE(lines[i].text == u16(c.lines[i].second)) << i;
      // Wrapped output ends each line with T*, the last one included; unwrapped output has none.
      EXPECT_EQ(lines[i].nextLine, c.wrap != 0) << i;
    }
    // Line breaking is finished before the font is called, so each line is passed as single-line
    // text, whereas drawText passes 0.
    for (int32_t flag : l.font.singleLineFlags) EXPECT_EQ(flag, 1);
  }
}

TEST(DrawTextLines, CentredTdTextAtFontSizeOne) {
  LayoutStubFont font;
  StubFontEntry f(&font);
  PageContent pc;
  pc.font = &f.entry;
  // Compares the raw bytes, because parsing drops the second Td operand and does not check where
  // operators stand. Six units leave (100 - 60) / 2 = 20, and eight start 10 further left.
  pc.drawTextLines(1, units(u"xxxxxx\nxxxxxxxx"), 100 * FIXED26_ONE, 1);
  EXPECT_EQ(contentOf(pc),
            "20.000000 0.000000 Td\r\n<007800780078007800780078> Tj\r\nT*\r\n"
            "-10.000000 0.000000 Td\r\n<00780078007800780078007800780078> Tj\r\nT*\r\n");
}

// Before the fix a word that could not be cut and did not fit ended its
// paragraph: the rest of it was never written. Now a single character is
// placed alone and a longer word is cut by character.
TEST(DrawTextLines, UnsplittableWordKeepsTheRestOfTheParagraph) {
  struct Case {
    const char* name;
    const char* text;
    double width;
    std::vector<const char*> lines;
  };
  // Where a case sets no width, a unit is 10 wide. In 25 the Hebrew run goes two letters at a
  // time; the fifth letter and the space make 15, and adding x would make exactly 25, which does
  // not count as fitting. The 50-wide character overflows its line alone, and the next two, 20
  // together, share one. Each surrogate pair is 10 wide in a box of 5, yet is written whole.
  const Case cases[] = {
      {"wide CJK character alone", "一二三", 25, {"一", "二三"}},
      {"right-to-left run cut by character", "אאאאא x", 25, {"אא", "אא", "א ", "x"}},
      {"wide symbol then Latin", "€ab", 15, {"€", "a", "b"}},
      {"surrogate pair never cut", "\xF0\xA0\x80\x8B\xF0\xA0\x80\x8B", 5, {"\xF0\xA0\x80\x8B", "\xF0\xA0\x80\x8B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StubLayout l;
    l.font.widths[u'一'] = 50;
    l.font.widths[u'€'] = 20;
    const std::u16string text = u16(c.text);
    const int32_t r = l.pc.drawTextLines(0, units(text), static_cast<Fixed26>(c.width * FIXED26_ONE), 1);
    const std::vector<WrittenLine> lines = l.lines();
    ASSERT_EQ(lines.size(), c.lines.size());
    EXPECT_EQ(r, static_cast<int32_t>(c.lines.size()) + 1);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].text == u16(c.lines[i])) << i;
  }
}

// Counts are 32-bit: a line of more than 65,535 units reaches the font whole.
TEST(DrawTextLines, LinesLongerThan65535Units) {
  const int32_t n = 70000;
  struct Case {
    int32_t wrap;
    std::u16string text;
  };
  std::u16string words;
  for (int32_t i = 0; i < n / 2; ++i) words += u"x ";
  // An unwrapped line, a single long word with wrapping on, and 35,000 short words: the same
  // length reached by different routes through the layout.
  const Case cases[] = {{0, std::u16string(n, u'x')}, {1, std::u16string(n, u'x')}, {1, words}};
  for (const Case& c : cases) {
    StubLayout l;
    // The box is wide enough to hold the whole text on one line, so nothing has to be broken.
    EXPECT_EQ(l.pc.drawTextLines(0, units(c.text), static_cast<Fixed26>(1) << 50, c.wrap), c.wrap ? 2 : 1);
    ASSERT_EQ(l.font.writtenLengths.size(), 1u);
    // A count held in 16 bits would turn 70000 into 4464.
    EXPECT_EQ(l.font.writtenLengths[0], n);
    const TextBoxSize box = measureTextBox(&l.entry.entry, units(c.text), FIXED26_ONE, FIXED26_ONE, 0, 0);
    // At scale 1 and without spacing, the box must equal the font's own sum, including the last
    // space of the text made of words.
    EXPECT_EQ(box.width, l.font.textWidth(units(c.text), static_cast<int32_t>(c.text.size())));
  }
}

TEST(DrawTextLines, NoFontOrNoText) {
  LayoutStubFont font;
  StubFontEntry f(&font);
  PageContent pc;
  // Without a font both calls return 0. With a font and empty text they return the first line
  // number, which the limited call packs as 1 shifted left by 20 bits.
  EXPECT_EQ(pc.drawTextLines(0, units(u"ab"), 100 * FIXED26_ONE, 1), 0);
  EXPECT_EQ(pc.drawTextLinesLimited(0, units(u"ab"), 100 * FIXED26_ONE, 3), 0);
  pc.font = &f.entry;
  EXPECT_EQ(pc.drawTextLines(0, units(u""), 100 * FIXED26_ONE, 1), 1);
  EXPECT_EQ(pc.drawTextLinesLimited(0, units(u""), 100 * FIXED26_ONE, 3), 0x100000);
  EXPECT_EQ(pc.length, 0);
}

TEST(DrawTextLinesLimited, StopsAtTheMaximum) {
  struct Case {
    const char* text;
    int32_t maximum;
    float size;
    double width;
    // The line number sits above bit 20 and the index of the next unit below it. Stopped by the
    // maximum, the number is the lines written; when the text runs out, it is one more. So
    // 0x200000 | 6 means two lines written and unit 6 next, while 0x500000 | 11 means four lines
    // and all 11 units consumed.
    int32_t result;
    size_t lines;
    // The number of T* operators. The line that reaches the maximum gets none, so a stopped layout
    // has one fewer than its lines.
    size_t nextLines;
  };
  // Three lines of a word and a space in a box of 26 at size 1, then "yy".
  // A layout stopped by the maximum answers the first unit it did not
  // write: the next word, or the break that ends the paragraph.
  const Case cases[] = {
      {"xx xx xx\nyy", 1, 1, 26, 0x100000 | 3, 1, 0},
      {"xx xx xx\nyy", 2, 1, 26, 0x200000 | 6, 2, 1},
      {"xx xx xx\nyy", 3, 1, 26, 0x300000 | 8, 3, 2},
      {"xx xx xx\n\nyy yy", 4, 1, 26, 0x400000 | 13, 4, 3},
      {"xxxxxx", 1, 1, 26, 0x100000 | 2, 1, 0},  // a word cut by character: after its first piece
      {"xx xx xx\nyy", 9, 1, 26, 0x500000 | 11, 4, 4},
      {"xx xx xx\nyy", 9, 0.5f, 13, 0x500000 | 11, 4, 4},  // the width is divided by the size
      {"xx xx xx\nyy", 9, 0, 1, 0x300000 | 11, 2, 2},        // size 0: no limit
  };
  for (const Case& c : cases) {
    StubLayout l(c.size);
    const std::u16string text = u16(c.text);
    EXPECT_EQ(l.pc.drawTextLinesLimited(0, units(text), static_cast<Fixed26>(c.width * FIXED26_ONE), c.maximum),
              c.result)
        << c.text << " max " << c.maximum << " size " << c.size;
    const std::vector<WrittenLine> lines = l.lines();
    EXPECT_EQ(lines.size(), c.lines);
    size_t next = 0;
    for (const WrittenLine& w : lines) next += w.nextLine ? 1 : 0;
    EXPECT_EQ(next, c.nextLines);
  }
}

TEST(DrawText2, WidthIsTakenInTextSpace) {
  struct Case {
    float size;
    // In page units; drawText2 divides it by the font size before breaking lines, unless the size
    // is 0.
    double width;
    size_t lines;
  };
  // "xxxxxxxxxx xxxxxxxxxx" is two words of 100 and a space of 5.
  const Case cases[] = {
      {0.5f, 100, 2},  // 200 text units: each word fits, not both
      {0.5f, 103, 1},  // 206 text units: both words and the space fit
      {0, 150, 2},     // size 0: the width is used as given
      {2, 250, 2},     // 125 text units
  };
  for (const Case& c : cases) {
    StubLayout l(c.size);
    // Both words with their space need 100 + 5 + 100 = 205 text units, so boxes of 200, 150 and
    // 125 break the text and one of 206 does not.
    l.pc.drawText2(0, units(u"xxxxxxxxxx xxxxxxxxxx"), static_cast<Fixed26>(c.width * FIXED26_ONE), 1);
    EXPECT_EQ(l.lines().size(), c.lines) << c.size << " " << c.width;
  }
}

}  // namespace
}  // namespace vex
