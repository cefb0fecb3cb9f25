// The text-showing operator of one glyph run (Tj for left to right, a TJ
// array placing right-to-left glyphs from the right end) and the ToUnicode
// CMap text of a glyph list, byte for byte: blocks of 100, entries without
// text passed over, surrogate pairs and long texts in one value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/io_stream.h"
#include "fonts/pdf/glyph_text_output.h"

namespace vex {
namespace {

std::string taken(GrowableMemoryStream* s) { return std::string(reinterpret_cast<char*>(s->data), s->end); }

std::string show(const std::vector<ShownGlyph>& glyphs, bool rtl) {
  GrowableMemoryStream s;
  EXPECT_TRUE(writeGlyphShow(glyphs.data(), static_cast<int32_t>(glyphs.size()), rtl, &s));
  return taken(&s);
}

TEST(GlyphShow, RunsWriteTjOrPlacedTj) {
  struct Case {
    std::vector<ShownGlyph> glyphs;
    bool rtl;
    const char* expected;
  } cases[] = {
      {{}, false, ""},
      {{}, true, ""},
      {{{0x12, 500}, {0x1AB, 300}}, false, "<001201AB> Tj\r\n"},
      {{{0xFFFF, 1}}, false, "<FFFF> Tj\r\n"},
      {{{0x24, 500}, {0x25, 500}}, true, "[-500<0024> 1000<0025> -500] TJ\r\n"},
      {{{0xABC, 600}}, true, "[0<0ABC> 0] TJ\r\n"},
      {{{1, 100}, {2, 200}, {3, 300}}, true, "[-500<0001> 300<0002> 500<0003> -300] TJ\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(c.glyphs, c.rtl), c.expected);
}

// The TJ numbers put glyph i at (sum of the advances of glyphs i+1..n-1),
// in thousandths, and leave the pen at the run's total: a replay of the TJ
// rule over the written numbers.
TEST(GlyphShow, RightToLeftPlacementReplays) {
  std::vector<ShownGlyph> glyphs;
  for (int i = 0; i < 40; ++i) glyphs.push_back({static_cast<uint16_t>(i + 3), (i * 37) % 900 + 100});
  const std::string text = show(glyphs, true);
  std::vector<long long> numbers;
  for (size_t p = 1; p < text.size();) {
    size_t q = text.find_first_of("<]", p);
    numbers.push_back(std::stoll(text.substr(p, q - p)));
    if (text[q] == ']') break;
    p = text.find(' ', q) + 1;
  }
  ASSERT_EQ(numbers.size(), glyphs.size() + 1);
  long long pen = 0, total = 0;
  for (const ShownGlyph& g : glyphs) total += g.advance;
  long long after = total;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    pen -= numbers[i];
    after -= glyphs[i].advance;
    EXPECT_EQ(pen, after) << i;
    pen += glyphs[i].advance;
  }
  pen -= numbers.back();
  EXPECT_EQ(pen, total);
}

const char kHeader[] =
    "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n/CIDSystemInfo\r\n"
    "<< /Registry (Identity)\r\n/Ordering (UCS)\r\n/Supplement 0\r\n>> def\r\n/CMapName /Identity def\r\n"
    "/CMapType 2 def\r\n1 begincodespacerange\r\n<0000> <FFFF>\r\nendcodespacerange\r\n";
const char kTrailer[] = "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";

std::string cmap(const std::vector<GlyphTextView>& entries) {
  GrowableMemoryStream s;
  EXPECT_TRUE(writeToUnicodeEntries(entries.data(), static_cast<int32_t>(entries.size()), &s));
  return taken(&s);
}

TEST(ToUnicodeCMap, SmallListsByteExact) {
  const uint16_t a[] = {0x41}, fi[] = {0x66, 0x69}, smile[] = {0xD83D, 0xDE00},
                 five[] = {0x66, 0x66, 0x69, 0x6C, 0x65}, four[] = {0xD83D, 0xDE00, 0xD83D, 0xDE01};
  struct Case {
    std::vector<GlyphTextView> entries;
    std::string body;
  } cases[] = {
      {{}, ""},
      {{{0x24, 1, a}}, "1 beginbfchar\r\n<0024><0041>\r\nendbfchar\r\n"},
      {{{0x41, 2, smile}}, "1 beginbfchar\r\n<0041><D83DDE00>\r\nendbfchar\r\n"},
      {{{3, 2, fi}, {7, 5, five}, {9, 4, four}},
       "3 beginbfchar\r\n<0003><00660069>\r\n<0007><006600660069006C0065>\r\n<0009><D83DDE00D83DDE01>\r\n"
       "endbfchar\r\n"},
      // Entries without text are passed over; a list of them alone writes no block.
      {{{1, 0, nullptr}, {2, 1, a}, {3, 0, nullptr}}, "1 beginbfchar\r\n<0002><0041>\r\nendbfchar\r\n"},
      {{{1, 0, nullptr}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cmap(c.entries), kHeader + c.body + kTrailer);
}

TEST(ToUnicodeCMap, BlocksHoldAHundredEntriesWithText) {
  static uint16_t units[300];
  std::vector<GlyphTextView> entries;
  for (int i = 0; i < 250; ++i) {
    units[i] = static_cast<uint16_t>(0x4E00 + i);
    entries.push_back({static_cast<uint16_t>(i + 1), 1, &units[i]});
  }
  // Ten entries without text inside the first block do not count toward its 100.
  for (int i = 0; i < 10; ++i) entries.insert(entries.begin() + 20 + i, GlyphTextView{0, 0, nullptr});
  const std::string text = cmap(entries);
  std::vector<std::string> counts;
  for (size_t p = 0; (p = text.find(" beginbfchar", p)) != std::string::npos; ++p) {
    size_t start = text.rfind('\n', p) + 1;
    counts.push_back(text.substr(start, p - start));
  }
  EXPECT_EQ(counts, (std::vector<std::string>{"100", "100", "50"}));
  EXPECT_EQ(text.substr(0, sizeof kHeader - 1), kHeader);
  EXPECT_EQ(text.substr(text.size() - (sizeof kTrailer - 1)), kTrailer);
  EXPECT_NE(text.find("<0001><4E00>\r\n"), std::string::npos);
  EXPECT_NE(text.find("<00FA><4EF9>\r\nendbfchar\r\nendcmap"), std::string::npos);
}

// A stream that refuses writes is reported, not taken as written.
TEST(ToUnicodeCMap, ShortWritesAreReported) {
  uint8_t room[64];
  MemoryStream small(room, sizeof room);
  EXPECT_FALSE(writeToUnicodeEntries(nullptr, 0, &small));
  const ShownGlyph g[] = {{1, 1}};
  EXPECT_FALSE(writeGlyphShow(g, 1, false, nullptr));
}

}  // namespace
}  // namespace vex
