// Composite fonts on small documents built here: W/DW and W2/DW2 per CID
// (with empty, short and odd entries), the CIDToGIDMap table, the collection
// names (also past any fixed buffer), code-space decoding with the Unicode
// text by code or by CID, the Thai replacement, the conformance codes, and
// a million random strings under random CMaps decoded without reading past
// their end and with at least one byte used per call.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "font_doc.h"
#include "fonts/pdf/cid_font.h"
#include "fonts/registry/global_instance.h"
#include "fonts/registry/global_resources.h"

namespace vex {
namespace {

class CMapResources : public ::testing::Environment {
 public:
  void SetUp() override {
    globalResources().setCMapsPath(VEX_RESOURCE_DIR "/cmap_resources.bin", VEX_RESOURCE_DIR "/unicode_maps.bin");
  }
};
const auto* const kCMapResources = ::testing::AddGlobalTestEnvironment(new CMapResources);

Fixed26 th(int32_t v) { return fixedMul(fixedFromInt(v), kThousandth); }

const char* const kInfo = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";

// A Type 0 font (object 3) over a descendant (object 4) with the given
// entries; extra bodies follow as objects 5, 6, ...
FontDoc type0Doc(const std::string& fontEntries, const std::string& descendantEntries,
                 std::vector<Body> extra = {}) {
  std::vector<Body> bodies = {
      {"<< /Type /Font /Subtype /Type0 /BaseFont /Test " + fontEntries + " /DescendantFonts [4 0 R] >>"},
      {"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Test " + descendantEntries + " >>"}};
  for (Body& b : extra) bodies.push_back(std::move(b));
  return FontDoc(bodies);
}

Fixed26 advanceOf(PdfFont* f, uint32_t cid) {
  CharMetrics m;
  f->getCharMetrics(cid, &m);
  EXPECT_EQ(m.vAdvance, 0);
  EXPECT_EQ(m.originX, 0);
  EXPECT_EQ(m.originY, 0);
  return m.advance;
}

TEST(CidWidths, EntriesInFileOrderAndDefaults) {
  struct Case {
    const char* entries;
    std::vector<std::pair<uint32_t, Fixed26>> expect;
  };
  const Fixed26 one = FIXED26_ONE;
  const Case cases[] = {
      {"/W [1 [500 600] 10 20 700]", {{1, th(500)}, {2, th(600)}, {3, one}, {10, th(700)}, {20, th(700)}, {21, one}}},
      {"/W [1 [500] 1 [900]]", {{1, th(500)}}},
      {"/W [70000 [500]]", {{4464, th(500)}, {4465, one}, {70000, one}}},
      {"/DW 1000", {{5, th(1000)}}},
      {"/DW /x", {{5, 0}}},
      // An empty list covers no CID (it would reach from its first CID to the
      // last 32-bit value otherwise).
      {"/W [0 [] 5 [300]]", {{0, one}, {4, one}, {5, th(300)}, {70000, one}}},
      {"/W [1 [500] 3]", {{1, th(500)}, {3, one}}},
      {"/W [1 5]", {{1, one}, {3, one}}},
      {"/W [1 /x 700 8 [250.6]]", {{1, one}, {8, fixedMul(static_cast<Fixed26>(250.6 * 67108864.0), kThousandth)}}},
      {"/W [1.6 3 400]", {{1, one}, {2, th(400)}, {3, th(400)}}},
      {"/W [5 3 400 2 -1 300]", {{5, one}, {4, one}, {2, one}, {0xFFFFFFFF, one}}},
  };
  for (const Case& c : cases) {
    FontDoc d = type0Doc("/Encoding /Identity-H", std::string(kInfo) + " " + c.entries);
    PdfFont* f = d.font(3);
    ASSERT_NE(f, nullptr);
    for (const auto& [cid, width] : c.expect) EXPECT_EQ(advanceOf(f, cid), width) << c.entries << " CID " << cid;
  }
  // W is read only beside a CIDSystemInfo.
  FontDoc d = type0Doc("/Encoding /Identity-H", "/W [1 [500]]");
  EXPECT_EQ(advanceOf(d.font(3), 1), FIXED26_ONE);
}

TEST(CidWidths, VerticalMetricsFromW2AndDW2) {
  const CharMetrics defaults{0, -FIXED26_ONE, FIXED26_ONE / 2, kDefaultVerticalOriginY};
  auto m = [](int32_t w1, int32_t vx, int32_t vy) { return CharMetrics{0, th(w1), th(vx), th(vy)}; };
  // DW2 gives vy and the advance; vx is half the glyph's horizontal width
  // (1.0 without DW, W's 600 for CID 2), not half of DW2's advance.
  const CharMetrics dw2{0, th(-1100), FIXED26_ONE / 2, th(900)};
  const CharMetrics dw2w{0, th(-1100), th(600) / 2, th(900)};
  struct Case {
    const char* entries;
    std::vector<std::pair<uint32_t, CharMetrics>> expect;
  };
  const Case cases[] = {
      {"", {{1, defaults}}},
      {"/DW2 [900 -1100]", {{1, dw2}}},
      {"/DW2 [900 -1100] /W [2 [600]]", {{1, dw2}, {2, dw2w}}},
      {"/DW2 [900]", {{1, defaults}}},
      {"/W2 [5 [-1000 500 880 -1200 600 900 7]]", {{5, m(-1000, 500, 880)}, {6, m(-1200, 600, 900)}, {7, defaults}}},
      {"/W2 [10 20 -1000 500 880]", {{10, m(-1000, 500, 880)}, {20, m(-1000, 500, 880)}, {21, defaults}}},
      {"/W2 [0 [] 3 [1 2]]", {{0, defaults}, {3, defaults}, {70000, defaults}}},
      {"/W2 [10 20 -1000 500]", {{10, defaults}}},
  };
  for (const Case& c : cases) {
    FontDoc d = type0Doc("/Encoding /Identity-V", std::string(kInfo) + " " + c.entries);
    PdfFont* f = d.font(3);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->flags & FONT_FLAG_VERTICAL, 0u);
    for (const auto& [cid, e] : c.expect) {
      CharMetrics got;
      f->getCharMetrics(cid, &got);
      EXPECT_EQ(got.advance, e.advance) << c.entries << " CID " << cid;
      EXPECT_EQ(got.vAdvance, e.vAdvance) << c.entries << " CID " << cid;
      EXPECT_EQ(got.originX, e.originX) << c.entries << " CID " << cid;
      EXPECT_EQ(got.originY, e.originY) << c.entries << " CID " << cid;
    }
  }
}

TEST(CidFontFields, CidToGidMapAndCollectionNames) {
  FontDoc d = type0Doc("/Encoding /Identity-H",
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 2 >> /CIDToGIDMap 5 0 R",
                       {{"", true, std::string("\x00\x05\x01\x02\xFF\xFE\x07", 7)}});
  auto* f = d.font<PdfFontType0>(3);
  ASSERT_EQ(f->cidToGidCount, 3);
  EXPECT_EQ(f->cidToGid[0], 5);
  EXPECT_EQ(f->cidToGid[1], 0x0102);
  EXPECT_EQ(f->cidToGid[2], 0xFFFE);
  EXPECT_STREQ(f->ordering, "Korea1");
  EXPECT_STREQ(f->unicodeMapName, "Adobe-Korea1-UCS2");

  // A 200-byte Registry and a 50-byte Ordering: cut to 100 and 31 bytes,
  // and the name kept within its field.
  const std::string registry(200, 'R'), ordering(50, 'O');
  FontDoc big = type0Doc("/Encoding /Identity-H", "/CIDSystemInfo << /Registry (" + registry + ") /Ordering (" +
                                                      ordering + ") >>");
  auto* g = big.font<PdfFontType0>(3);
  EXPECT_EQ(std::string(g->ordering), ordering.substr(0, 31));
  const std::string name = g->unicodeMapName;
  EXPECT_LT(name.size(), sizeof g->unicodeMapName);
  EXPECT_EQ(name.substr(0, 101), registry.substr(0, 100) + "-");

  // A CIDFont used as a font of its own shows no text but uses its bytes.
  FontDoc direct({{"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X >>"}});
  PdfFont* c = direct.font(3);
  int32_t used = 0, unicode = 0, n = 0;
  uint16_t text[4];
  const uint8_t bytes[3] = {1, 2, 3};
  c->decodeNextChar(bytes, 3, &used, &unicode, text, &n);
  EXPECT_EQ(used, 2);
  EXPECT_EQ(n, 0);
  c->decodeNextChar(bytes + 2, 1, &used, &unicode, text, &n);
  EXPECT_EQ(used, 1);
}

struct Decoded {
  int32_t cid;
  int32_t used;
  std::u16string text;
  int32_t unicode;
};

std::vector<Decoded> decode(PdfFont* f, const std::string& s) {
  std::vector<Decoded> out;
  size_t at = 0;
  while (at < s.size()) {
    // The rest of the string in a block of its own size, so that a read
    // past its end is seen.
    std::vector<uint8_t> rest(s.begin() + static_cast<std::ptrdiff_t>(at), s.end());
    int32_t used = 0, unicode = 0, n = 0;
    uint16_t text[4] = {};
    const int32_t cid = f->decodeNextChar(rest.data(), static_cast<int32_t>(rest.size()), &used, &unicode, text, &n);
    EXPECT_GE(used, 1);
    EXPECT_LE(used, static_cast<int32_t>(rest.size()));
    if (used < 1) break;
    out.push_back({cid, used, std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(n)), unicode});
    at += static_cast<size_t>(used);
  }
  return out;
}

std::string cmapText(const std::string& body, const std::string& use = "") {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap " + use +
         " /CMapName /Test-H def /CMapType 1 def " + body + " endcmap end end";
}

TEST(Type0Decoding, CodeSpacesIdentityAndTextSources) {
  // Identity-H, no ToUnicode, no built-in map for Identity: the text is the CID.
  {
    FontDoc d = type0Doc("/Encoding /Identity-H", kInfo);
    const auto r = decode(d.font(3), std::string("\x4E\x2D\x41", 3));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].cid, 0x4E2D);
    EXPECT_EQ(r[0].used, 2);
    EXPECT_EQ(r[0].text, u"\u4E2D");
    EXPECT_EQ(r[1].used, 1);  // a code cut short by the string's end
    EXPECT_EQ(d.font(3)->codeToUnicode(0x4E00), 0x4E00);
  }
  // One- and two-byte code spaces; bytes no range takes go one by one.
  {
    const std::string cmap = cmapText(
        "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange "
        "1 begincidrange <8140> <817E> 633 endcidrange 1 begincidchar <41> 300 endcidchar");
    FontDoc d = type0Doc("/Encoding 5 0 R /ToUnicode 6 0 R", kInfo,
                         {{"", true, cmap},
                          {"", true,
                           cmapText("1 begincodespacerange <00> <FF> endcodespacerange "
                                    "1 beginbfchar <41> <0041> endbfchar 1 beginbfrange <8140> <8141> <3000> endbfrange")}});
    const auto r = decode(d.font(3), std::string("\x41\x81\x40\xA0\x41\x42\x43\x81\x41", 9));
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].cid, 300);
    EXPECT_EQ(r[0].used, 1);
    // The ToUnicode map is keyed by the code 0x41, not the CID 300.
    EXPECT_EQ(r[0].text, u"A");
    EXPECT_EQ(r[1].cid, 633);
    EXPECT_EQ(r[1].used, 2);
    EXPECT_EQ(r[1].text, u"\u3000");
    EXPECT_EQ(r[2].cid, 0xA0);
    EXPECT_EQ(r[2].used, 1);
    EXPECT_EQ(r[3].text, u"A");
    EXPECT_EQ(r[4].cid, 0);  // 0x42 is in a range but mapped by nothing
    EXPECT_EQ(r[6].cid, 634);
    EXPECT_EQ(r[6].text, u"\u3001");
  }
  // A one-byte code and a two-byte code of the same value map apart: the
  // word space <20> is CID 229, not the glyph of <0020> written before it.
  {
    const std::string cmap = cmapText(
        "2 begincodespacerange <20> <20> <0000> <19FF> endcodespacerange "
        "3 begincidchar <0020> 32 <0041> 65 <20> 229 endcidchar");
    FontDoc d = type0Doc("/Encoding 5 0 R", kInfo, {{"", true, cmap}});
    const auto r = decode(d.font(3), std::string("\x00\x41\x20\x00\x20", 5));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].cid, 65);
    EXPECT_EQ(r[1].cid, 229);
    EXPECT_EQ(r[1].used, 1);
    EXPECT_EQ(r[2].cid, 32);
    EXPECT_EQ(r[2].used, 2);
  }
  // A two-byte range that holds one-byte values takes two bytes.
  {
    const std::string cmap = cmapText("1 begincodespacerange <0000> <FFFF> endcodespacerange "
                                      "1 begincidrange <4100> <42FF> 10 endcidrange");
    FontDoc d = type0Doc("/Encoding 5 0 R", kInfo, {{"", true, cmap}});
    const auto r = decode(d.font(3), "AB");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].cid, 10 + 0x42);
  }
  // A predefined CMap and the collection's built-in Unicode map, by CID.
  {
    FontDoc d = type0Doc("/Encoding /UniJIS-UCS2-H",
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >>");
    auto* f = d.font<PdfFontType0>(3);
    ASSERT_NE(f->encodingCMap, nullptr);
    ASSERT_NE(f->unicodeMap, nullptr);
    const auto r = decode(f, std::string("\x65\xE5\x00\x41", 4));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NE(r[0].cid, 0x65E5);
    EXPECT_EQ(r[0].text, u"\u65E5");
    EXPECT_EQ(r[1].text, u"A");
  }
  // Identity-V sets vertical writing; a vertical predefined CMap does too.
  for (const char* enc : {"/Identity-V", "/UniJIS-UCS2-V"}) {
    FontDoc d = type0Doc(std::string("/Encoding ") + enc,
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >>");
    EXPECT_NE(d.font(3)->flags & FONT_FLAG_VERTICAL, 0u) << enc;
  }
}

TEST(Type0Decoding, JasmineThaiLettersForPrivateUseText) {
  FontDoc d({{"<< /Type /Font /Subtype /Type0 /BaseFont /AngsanaJasmineUPC /Encoding /Identity-H "
              "/DescendantFonts [4 0 R] /ToUnicode 5 0 R >>"},
             {std::string("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X ") + kInfo + " >>"},
             {"", true,
              cmapText("1 begincodespacerange <0000> <FFFF> endcodespacerange "
                       "2 beginbfchar <0096> <F700> <0078> <F701> endbfchar")}});
  const auto r = decode(d.font(3), std::string("\x00\x96\x00\x78", 4));
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].text, u"\u0E13");
  EXPECT_EQ(r[0].unicode, 0xF700);
  EXPECT_EQ(r[1].text, std::u16string(1, u'\0'));
  EXPECT_EQ(jasmineThaiLetter(110), 0x0E48);
  EXPECT_EQ(jasmineThaiLetter(220), 0x0E5B);
  EXPECT_EQ(jasmineThaiLetter(115), 0);
  EXPECT_EQ(jasmineThaiLetter(221), 0);
}

TEST(Type0Conformance, CodesInOrder) {
  const std::string info = kInfo;
  const std::string japan = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) >>";
  struct Case {
    std::vector<Body> bodies;
    int32_t code;
  };
  auto font = [](const std::string& entries) {
    return Body{"<< /Type /Font /Subtype /Type0 /BaseFont /T " + entries + " >>"};
  };
  const Case cases[] = {
      {{font("/Encoding /Identity-H")}, 2},
      {{font("/DescendantFonts [5]")}, 3},
      {{font("/DescendantFonts [<< >>]")}, 4},
      {{font("/DescendantFonts [4 0 R]"), {"<< /Subtype /CIDFontType2 /FontDescriptor << /Flags 4 >> >>"}}, 0x6020B102},
      {{font("/DescendantFonts [4 0 R]"),
        {"<< /Subtype /CIDFontType2 /FontDescriptor << /CIDSet 5 0 R /FontFile2 5 0 R >> >>"},
        {"", true, "x"}},
       0x6020B0C2},
      {{font("/DescendantFonts [4 0 R] /ToUnicode 5 0 R"), {"<< /Subtype /CIDFontType2 " + info + " >>"},
        {"", true, "x"}},
       0x60304000},
      {{font("/DescendantFonts [4 0 R] /Encoding /Identity-V"), {"<< /Subtype /CIDFontType2 " + info + " >>"}},
       0x60304000},
      {{font("/DescendantFonts [4 0 R] /Encoding /UniJIS-UCS2-H"), {"<< /Subtype /CIDFontType2 " + japan + " >>"}},
       0x60308000},
      // The collection is Registry-Ordering: Adobe-Japan1 has Unicode values.
      {{font("/DescendantFonts [4 0 R] /Encoding 5 0 R"), {"<< /Subtype /CIDFontType2 " + japan + " >>"},
        {"", true, cmapText("")}},
       0x60304000},
      {{font("/DescendantFonts [4 0 R] /Encoding 5 0 R"), {"<< /Subtype /CIDFontType2 " + info + " >>"},
        {"", true, cmapText("")}},
       0x60308000},
  };
  for (const Case& c : cases) {
    FontDoc d(c.bodies);
    PdfFont* f = d.font(3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->checkConformance(), c.code) << c.bodies[0].text;
  }
}

TEST(Type0Conformance, IdentityCidToGidMapRepairAndRefusals) {
  FontDoc d({{"<< /Type /Font /Subtype /Type0 /BaseFont /T /Encoding /Identity-H /DescendantFonts [4 0 R] >>"},
             {"<< /Subtype /CIDFontType2 /FontDescriptor << /CIDSet 5 0 R /FontFile2 5 0 R >> >>"},
             {"", true, "x"},
             {"<< /Type /Font /Subtype /Type0 /BaseFont /T /Encoding /UniJIS-UCS2-H /DescendantFonts [4 0 R] >>"}});
  PdfFont* f = d.font(3);
  ASSERT_EQ(f->checkConformance(), 0x6020B0C2);
  EXPECT_EQ(f->fixConformance(0x6020B0C2), 1);
  EXPECT_EQ(f->checkConformance(), 0x60304000);  // on to the next rows
  // Other encodings are not repaired; a CIDSet needs a program to come from.
  const int32_t changed = d.doc()->changed.size();
  EXPECT_EQ(d.font(6)->fixConformance(0x6020B0C2), 0);
  EXPECT_EQ(f->fixConformance(0x6020B102), 0);
  EXPECT_EQ(f->fixConformance(0x12345), 0);
  EXPECT_EQ(d.doc()->changed.size(), changed);
}

// Random CMaps of one- to four-byte code spaces, with parents from the
// store, and random strings: every call uses between one byte and what is
// left, and never reads past the string (each string is a block of its
// own exact size).
TEST(Type0Decoding, MillionRandomStringsUnderRandomCMaps) {
  std::mt19937 rng(22);
  const char* const parents[] = {"", "/90ms-RKSJ-H usecmap", "/UniGB-UCS2-H usecmap", "/Identity-H usecmap"};
  int64_t strings = 0;
  for (int32_t map = 0; map < 100; ++map) {
    std::string ranges;
    const int32_t n = 1 + static_cast<int32_t>(rng() % 4);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t bytes = 1 + static_cast<int32_t>(rng() % 4);
      uint32_t lo = 0, hi = 0;
      for (int32_t b = 0; b < bytes; ++b) {
        const uint32_t x = rng() & 0xFF, y = rng() & 0xFF;
        lo = lo << 8 | std::min(x, y);
        hi = hi << 8 | std::max(x, y);
      }
      char buf[64];
      std::snprintf(buf, sizeof buf, "<%0*X> <%0*X> ", bytes * 2, lo, bytes * 2, hi);
      ranges += buf;
    }
    const std::string body = std::to_string(n) + " begincodespacerange " + ranges +
                             "endcodespacerange 1 begincidrange <00> <FF> 1 endcidrange";
    FontDoc d = type0Doc("/Encoding 5 0 R", kInfo, {{"", true, cmapText(body, parents[map % 4])}});
    PdfFont* f = d.font(3);
    ASSERT_NE(f, nullptr);
    for (int32_t s = 0; s < 10000; ++s, ++strings) {
      const size_t len = 1 + rng() % 9;
      std::vector<uint8_t> bytes(len);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
      size_t at = 0;
      while (at < len) {
        std::vector<uint8_t> rest(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
        int32_t used = 0, unicode = 0, units = 0;
        uint16_t text[4];
        f->decodeNextChar(rest.data(), static_cast<int32_t>(rest.size()), &used, &unicode, text, &units);
        ASSERT_GE(used, 1);
        ASSERT_LE(static_cast<size_t>(used), rest.size());
        ASSERT_LE(units, 4);
        at += static_cast<size_t>(used);
      }
    }
  }
  EXPECT_EQ(strings, 1000000);
}

}  // namespace
}  // namespace vex
