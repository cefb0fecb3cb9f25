// CMap and ToUnicode text parsing: the keyword windows, the entry forms, the
// range-replacement rules, and hostile arrays and destinations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/parse_buffer.h"
#include "fonts/cmap/cmap.h"
#include "fonts/cmap/to_unicode_map.h"

namespace vex {
namespace {

// A header long enough for the 22-byte window in front of /CMapName.
const std::string kHead = "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin\n";

struct ParsedCMap {
  CMap map;
  explicit ParsedCMap(const std::string& text) {
    map.init();
    MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    parseCMap(&map, &in);
  }
};

struct ParsedUnicode {
  ToUnicodeMap map;
  explicit ParsedUnicode(const std::string& text) {
    map.init();
    MemoryInput in(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
    parseToUnicode(&map, &in);
  }
  std::u16string text(uint32_t code, bool* found = nullptr) const {
    uint16_t out[5] = {};
    int32_t n = 0;
    const bool f = map.lookup(code, out, &n);
    if (found) *found = f;
    return std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(n));
  }
};

TEST(CMapParse, CodeSpaceNamesAndWritingMode) {
  ParsedCMap a(kHead + "/CMapName /Test-H def\n/CMapType 1 def\n/WMode 1 def\n2 begincodespacerange\n<00> <80>\n<8140> <9FFC>\n"
                       "endcodespacerange\n");
  EXPECT_STREQ(a.map.name, "Test-H");
  EXPECT_EQ(a.map.wMode, 1);
  ASSERT_EQ(a.map.codeSpaceCount, 2);
  EXPECT_EQ(a.map.codeSpaceRanges[0].lo, 0x00u);
  EXPECT_EQ(a.map.codeSpaceRanges[0].hi, 0x80u);
  EXPECT_EQ(a.map.codeSpaceRanges[0].byteCount, 1);
  EXPECT_EQ(a.map.codeSpaceRanges[1].lo, 0x8140u);
  EXPECT_EQ(a.map.codeSpaceRanges[1].hi, 0x9FFCu);
  EXPECT_EQ(a.map.codeSpaceRanges[1].byteCount, 2);

  // /WMode after the code-space block is not read.
  ParsedCMap b(kHead + "/CMapName /T def\n1 begincodespacerange <00> <FF> endcodespacerange\n/WMode 1 def\n");
  EXPECT_EQ(b.map.wMode, 0);

  // usecmap before /CMapName names the parent; after it, it is not seen.
  ParsedCMap c(kHead + "/Parent-H usecmap\n/CMapName /Child-V def\n");
  EXPECT_STREQ(c.map.parentName, "Parent-H");
  EXPECT_STREQ(c.map.name, "Child-V");
  ParsedCMap d(kHead + "/CMapName /Child-V def\n/Parent-H usecmap\n");
  EXPECT_STREQ(d.map.parentName, "");

  // A name longer than the field is cut to 63 bytes.
  ParsedCMap e(kHead + "/CMapName /" + std::string(100, 'N') + " def\n");
  EXPECT_EQ(std::string(e.map.name), std::string(63, 'N'));
}

TEST(CMapParse, MappingBlocks) {
  ParsedCMap m(kHead +
               "/CMapName /T def\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
               "2 begincidrange\n<0000> <00FF> 1\n<0100> <01FF> 300\nendcidrange\n"
               "1 begincidrange\n<0010> <0020> 5\nendcidrange\n"
               "2 begincidchar\n<8140> 633\n<8141> <0010>\nendcidchar\n"
               "1 begincidchar\n<8140> 99\nendcidchar\n"
               "1 begincidrange\n<0300> <0302> [10 <14> 30]\nendcidrange\n"
               "begincidchar\n<9000> 5\nendcidchar\n");
  const struct {
    uint32_t code;
    int32_t cid;
  } cases[] = {{0x0105, 305}, {0x0200, 0}, {0x0015, 22}, {0x8140, 633}, {0x8141, 16},
               {0x0300, 10},  {0x0301, 20}, {0x0302, 30}, {0x9000, 5}};  // a block without a count is read too
  for (const auto& c : cases) EXPECT_EQ(m.map.lookup(c.code), c.cid) << std::hex << c.code;
}

TEST(CMapParse, CodesOfDifferentLengthsAreDifferentCodes) {
  // <20> and <0020> are two codes of a map with one- and two-byte codes: a
  // one-byte space takes its own entry, written after the two-byte one.
  ParsedCMap m(kHead + "/CMapName /T def\n2 begincodespacerange <20> <20> <0000> <19FF> endcodespacerange\n"
                       "3 begincidchar\n<0020> 32\n<0041> 65\n<20> 229\nendcidchar\n"
                       "1 begincidrange\n<10> <11> 500\nendcidrange\n");
  const struct {
    uint32_t code;
    int32_t bytes, cid;
  } cases[] = {{0x20, 1, 229}, {0x20, 2, 32}, {0x41, 2, 65},
               // No entry of the code's length: one of another length maps it.
               {0x41, 1, 65}, {0x10, 2, 500}, {0x11, 1, 501},
               // Length unknown: the first entry of the code.
               {0x20, 0, 32}};
  for (const auto& c : cases) EXPECT_EQ(m.map.lookup(c.code, c.bytes), c.cid) << std::hex << c.code << " " << c.bytes;
}

TEST(CMapParse, ArrayRangesStopAtTheBracketOrTheEnd) {
  // lo..hi spans 2^32 codes, but the array holds two values: reading stops
  // at ']' and the later block is still read.
  ParsedCMap m(kHead + "/CMapName /T def\n1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n"
                       "1 begincidrange\n<00000000> <FFFFFFFF> [7 8]\nendcidrange\n"
                       "1 begincidchar\n<00000100> 42\nendcidchar\n");
  EXPECT_EQ(m.map.lookup(0), 7);
  EXPECT_EQ(m.map.lookup(1), 8);
  EXPECT_EQ(m.map.lookup(2), 0);
  EXPECT_EQ(m.map.lookup(0x100), 42);
  EXPECT_EQ(m.map.cidRanges.size(), 2);
  // An array cut off by the end of the text.
  ParsedCMap cut(kHead + "/CMapName /T def\n1 begincodespacerange <00> <FF> endcodespacerange\n"
                         "1 begincidrange\n<00> <FF> [1 2 3");
  EXPECT_EQ(cut.map.lookup(2), 3);
  EXPECT_EQ(cut.map.cidRanges.size(), 3);
  ParsedUnicode u(kHead + "/CMapName /U def\n1 begincodespacerange <00> <FF> endcodespacerange\n"
                          "1 beginbfrange\n<00000000> <FFFFFFFF> [<0041> <0042>]\nendbfrange\n");
  EXPECT_EQ(u.text(1), u"B");
  EXPECT_EQ(u.map.ranges.size(), 2);
}

TEST(ToUnicodeParse, EntriesAndDestinations) {
  ParsedUnicode u(kHead +
                  "/CMapName /Adobe-Identity-UCS def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                  "4 beginbfchar\n<0003> <00660066>\n<0004> <D835DC00>\n<0005> <00410042004300440045>\n"
                  "<0006> (\\000a)\nendbfchar\n"
                  "1 beginbfchar\n<0003> <0058>\nendbfchar\n"
                  "3 beginbfrange\n<0010> <0012> <0041>\n<0020> <0021> [<0058> <0059>]\n"
                  "<0030> <0032> <00660069>\nendbfrange\n"
                  "1 beginbfrange\n<0040> <0041> <D835DC00>\nendbfrange\n");
  EXPECT_STREQ(u.map.name, "Adobe-Identity-UCS");
  EXPECT_EQ(u.text(3), u"X");                      // the later entry replaces the earlier
  EXPECT_EQ(u.text(4), u"\xD835\xDC00");          // a surrogate pair
  EXPECT_EQ(u.text(5), u"ABCD");                  // at most four units
  EXPECT_EQ(u.text(6), u"a");
  EXPECT_EQ(u.text(0x11), u"B");
  EXPECT_EQ(u.text(0x20), u"X");
  EXPECT_EQ(u.text(0x21), u"Y");
  // A destination of several units keeps them all and counts up the last.
  EXPECT_EQ(u.text(0x30), u"fi");
  EXPECT_EQ(u.text(0x32), u"fk");
  EXPECT_EQ(u.text(0x41), u"\xD835\xDC01");
  bool found = true;
  EXPECT_EQ(u.text(0x99, &found), u"\x0099");
  EXPECT_FALSE(found);

  // Without a code-space block the mappings are still read.
  ParsedUnicode none(kHead + "/CMapName /N def\n1 beginbfchar\n<01> <0041>\nendbfchar\n");
  EXPECT_STREQ(none.map.name, "N");
  EXPECT_EQ(none.map.codeSpaceCount, 0);
  EXPECT_EQ(none.text(1), u"A");
}

TEST(ToUnicodeRanges, NewDataReplacesOld) {
  ToUnicodeMap m;
  m.init();
  m.addRange(0x00, 0xFF, 0x1000);
  m.addRange(0x100, 0x1FF, 0x3000);
  m.addRange(0x20, 0x2F, 0x100);  // splits the first range in three
  uint16_t out[4];
  int32_t n = 0;
  const struct {
    uint32_t code;
    uint16_t unit;
  } split[] = {{0x1F, 0x101F}, {0x25, 0x0105}, {0x30, 0x1030}, {0x150, 0x3050}};
  for (const auto& c : split) {
    ASSERT_TRUE(m.lookup(c.code, out, &n));
    EXPECT_EQ(out[0], c.unit) << std::hex << c.code;
  }
  ToUnicodeMap s;
  s.init();
  s.addRange(0x00, 0xFF, 0x1000);
  s.addRange(0x00, 0x0F, 0x50);  // same start, shorter: the rest follows it
  ASSERT_TRUE(s.lookup(0x05, out, &n));
  EXPECT_EQ(out[0], 0x55);
  ASSERT_TRUE(s.lookup(0x10, out, &n));
  EXPECT_EQ(out[0], 0x1010);
  // Same mapping, longer: extends and trims the next range.
  ToUnicodeMap e;
  e.init();
  e.addRange(0x00, 0x0F, 0x100);
  e.addRange(0x10, 0x2F, 0x900);
  e.addRange(0x05, 0x1F, 0x105);
  ASSERT_TRUE(e.lookup(0x1F, out, &n));
  EXPECT_EQ(out[0], 0x11F);
  ASSERT_TRUE(e.lookup(0x20, out, &n));
  EXPECT_EQ(out[0], 0x910);
}

// The count before a block is not trusted: entries are read up to the
// block's end keyword (or whatever stands where the next entry should).
TEST(ToUnicodeParse, BlocksReadToTheirEndKeyword) {
  const std::string space = "/CMapName /U def\n1 begincodespacerange <00> <FF> endcodespacerange\n";
  const struct {
    const char* name;
    std::string blocks;
    const char16_t* text;  // of codes 1 to 6, unmapped codes left out
  } cases[] = {
      {"count too small", "1 beginbfchar\n<01> <0041>\n<02> <0042>\n<03> <0043>\nendbfchar\n", u"ABC"},
      {"range count too small", "1 beginbfrange\n<01> <02> <0061>\n<03> <03> [<0078>]\n<04> <06> <0031>\nendbfrange\n",
       u"abx123"},
      {"count too large", "40 beginbfchar\n<01> <004F>\n<02> <006B>\nendbfchar\n9 beginbfrange\n<03> <04> <0078>\n"
                          "endbfrange\n",
       u"Okxy"},
      {"no count, no end keyword", "beginbfchar\n<01> <0043>\n<02> <0075>\nbeginbfrange <03> <03> <0074> endbfrange\n",
       u"Cut"},
      {"zero count, comments", "0 beginbfchar % codes\n<01> <0041> % A\n\n<02>\t<0042>\nendbfchar\n", u"AB"},
      {"huge count, text ends", "999999 beginbfchar\n<01> <0041>\n<02> <0042", u"AB"},
      {"stray text ends a block", "2 beginbfchar\n<01> <0041>\nfoo <02> <0042>\nendbfchar\n", u"A"},
  };
  for (const auto& c : cases) {
    ParsedUnicode u(kHead + space + c.blocks);
    std::u16string text;
    for (uint32_t code = 1; code <= 6; ++code) {
      bool found = false;
      const std::u16string t = u.text(code, &found);
      if (found) text += t;
    }
    EXPECT_EQ(text, std::u16string(c.text)) << c.name;
  }
}

// The CID forms of the blocks in a ToUnicode map give characters as the bf
// forms do (pdftotext and mutool read them so): an encoding CMap written as
// a font's ToUnicode, such as Identity-H's blocks of a hundred ranges, maps
// each code to itself. They were skipped, leaving no map at all.
TEST(ToUnicodeParse, CidBlocksMapCodesToCharacters) {
  const std::string space = "/CMapName /Identity-H def\n1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
  std::string identity;
  for (int block = 0; block < 3; ++block) {
    const int from = block * 100, to = block == 2 ? 256 : from + 100;
    identity += std::to_string(to - from) + " begincidrange\n";
    for (int r = from; r < to; ++r) {
      char row[48];
      std::snprintf(row, sizeof row, "<%04x> <%04x> %d\n", r << 8, (r << 8) | 0xFF, r << 8);
      identity += row;
    }
    identity += "endcidrange\n";
  }
  const struct {
    const char* name;
    std::string blocks;
    uint32_t codes[3];
    const char16_t* text;  // of the three codes, unmapped ones left out
  } cases[] = {
      {"Identity-H as ToUnicode", identity, {0x48, 0x0108, 0xFFFF}, u"H\u0108\uFFFF"},
      {"one range", "1 begincidrange\n<0000> <FFFF> 0\nendcidrange\n", {0x65, 0x6C, 0x4E2D}, u"el\u4E2D"},
      {"decimal, hex and array starts",
       "2 begincidrange\n<0001> <0002> 72\n<0010> <0011> <0061>\nendcidrange\n"
       "1 begincidrange\n<0020> <0021> [33 <003F>]\nendcidrange\n",
       {0x02, 0x11, 0x21}, u"Ib?"},
      {"single codes", "2 begincidchar\n<0005> 111\n<0006> <0021>\nendcidchar\n", {0x05, 0x06, 0x07}, u"o!"},
      {"beside bf blocks", "1 beginbfchar\n<0001> <0041>\nendbfchar\n1 begincidchar\n<0002> 66\nendcidchar\n"
                           "1 beginbfrange\n<0003> <0003> <0043>\nendbfrange\n",
       {0x01, 0x02, 0x03}, u"ABC"},
  };
  for (const auto& c : cases) {
    ParsedUnicode u(kHead + space + c.blocks);
    std::u16string text;
    for (uint32_t code : c.codes) {
      bool found = false;
      const std::u16string t = u.text(code, &found);
      if (found) text += t;
    }
    EXPECT_EQ(text, std::u16string(c.text)) << c.name;
  }
  // Without a code-space block too.
  ParsedUnicode bare(kHead + "/CMapName /B def\n1 begincidrange\n<0000> <00FF> 0\nendcidrange\n");
  EXPECT_EQ(bare.text(0x41), u"A");
}

TEST(CMapParse, BlocksReadToTheirEndKeyword) {
  const struct {
    const char* name;
    std::string text;
    int32_t codeSpaces;
    int32_t cids[4];  // of codes 0x8140 to 0x8143
  } cases[] = {
      {"counts too small",
       "1 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
       "1 begincidrange <8140> <8140> 10 <8141> <8142> 20 endcidrange\n1 begincidchar <8143> 5 endcidchar\n",
       2, {10, 20, 21, 5}},
      {"counts too large",
       "3 begincodespacerange <8140> <9FFC> endcodespacerange\n"
       "9 begincidchar <8140> 7 endcidchar\n2 begincidrange <8141> <8143> [1 2 <03>] endcidrange\n",
       1, {7, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    ParsedCMap m(kHead + "/CMapName /T def\n" + c.text);
    EXPECT_EQ(m.map.codeSpaceCount, c.codeSpaces) << c.name;
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(m.map.lookup(0x8140 + i), c.cids[i]) << c.name << " code " << i;
  }
}

// Ranges whose destination has several units expand into one entry per
// code; the whole map holds a bounded number of those, however many such
// ranges the text lists.
TEST(ToUnicodeParse, ExpandedRangesAreBounded) {
  std::string text = kHead + "/CMapName /U def\n1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n"
                             "beginbfrange\n";
  for (int i = 0; i < 64; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "<%04X0000> <%04XFFFF> <00660069>\n", i, i);
    text += line;
  }
  ParsedUnicode u(text + "endbfrange\n");
  EXPECT_EQ(u.text(0x00000001), u"fj");
  EXPECT_LE(u.map.singles.size(), 0x20000);
  EXPECT_GE(u.map.singles.size(), 0x10000);
}

// A map listed backwards parses as quickly as one in code order (entries are
// sorted once, not inserted one by one), the last entry for a code wins, and
// the ranges of one parse are bounded.
TEST(ToUnicodeParse, LargeMapsInAnyOrder) {
  std::string text = kHead + "/CMapName /U def\n1 begincodespacerange <0000> <FFFF> endcodespacerange\nbeginbfchar\n";
  char line[64];
  for (int32_t code = 0xFFFF; code >= 0; --code) {
    std::snprintf(line, sizeof line, "<%04X> <%04X>\n", code, 0x4E00 + (code & 0xFF));
    text += line;
  }
  text += "<0005> <005A>\nendbfchar\n";
  ParsedUnicode u(text);
  ASSERT_EQ(u.map.singles.size(), 0x10000);
  for (int32_t i = 1; i < u.map.singles.size(); ++i) ASSERT_LT(u.map.singles[i - 1].code, u.map.singles[i].code);
  EXPECT_EQ(u.text(5), u"Z");  // the later entry wins
  EXPECT_EQ(u.text(0x1234), u"\x4E34");

  std::string ranges = kHead + "/CMapName /U def\n1 begincodespacerange <000000> <FFFFFF> endcodespacerange\nbeginbfrange\n";
  for (int32_t i = 0; i < 0x10010; ++i) {
    std::snprintf(line, sizeof line, "<%06X> <%06X> <0041>\n", 2 * i, 2 * i);
    ranges += line;
  }
  ParsedUnicode r(ranges + "endbfrange\n");
  EXPECT_EQ(r.map.ranges.size(), 0x10000);
  EXPECT_EQ(r.text(2 * 0xFFFF), u"A");
}

TEST(CMapParse, ParsedEntriesAreBounded) {
  std::string text = kHead + "/CMapName /T def\n1 begincodespacerange <000000> <FFFFFF> endcodespacerange\n";
  std::string chars = "begincidchar\n", ranges = "begincidrange\n";
  char line[64];
  for (int32_t i = 0; i < 0x10010; ++i) {
    std::snprintf(line, sizeof line, "<%06X> %d\n", 2 * i, i);
    chars += line;
    std::snprintf(line, sizeof line, "<%06X> <%06X> %d\n", 2 * i + 1, 2 * i + 1, i);
    ranges += line;
  }
  ParsedCMap m(text + chars + "endcidchar\n" + ranges + "endcidrange\n");
  EXPECT_EQ(m.map.singleCodes.size(), 0x10000);
  EXPECT_EQ(m.map.cidRanges.size(), 0x10000);
  EXPECT_EQ(m.map.lookup(2 * 0xFFFF), 0xFFFF);
  EXPECT_EQ(m.map.lookup(2 * 0x10000), 0);
}

// Every prefix of a CMap text parses without reading past it.
TEST(CMapParse, TruncatedTextsEndCleanly) {
  const std::string text = kHead +
                           "/Base usecmap\n/CMapName /T def /WMode 1 def\n2 begincodespacerange <00> <80> <8140> "
                           "<9FFC>\nendcodespacerange\n2 begincidrange <00> <7F> 1 <8140> <8142> [1 2 3]\n"
                           "endcidrange\n1 begincidchar <81> 5 endcidchar\n2 beginbfchar <01> (ab) <02> <0041>\n"
                           "endbfchar 1 beginbfrange <10> <12> <00660069> endbfrange\n";
  for (size_t n = 0; n <= text.size(); ++n) {
    const std::string part = text.substr(0, n);
    ParsedCMap c(part);
    ParsedUnicode u(part);
    (void)c.map.lookup(0x8141);
    uint16_t out[4];
    int32_t k;
    (void)u.map.lookup(0x11, out, &k);
  }
}

}  // namespace
}  // namespace vex
