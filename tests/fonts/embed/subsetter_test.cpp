// The subsetter and the subset writers on small made-up fonts: what a load
// refuses (and why), the code-to-glyph maps with hostile indices, names and
// flags, composite marking, the writers' layout and checksums, the cmap for
// codes past the basic plane, and failures of the output stream.
#include "fonts/embed/truetype_subsetter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "base/mem.h"
#include "fonts/embed/code_range_set.h"
#include "fonts/embed/glyph_encoder.h"
#include "fonts/embed/subset_writer.h"
#include "fonts/face/font_face.h"
#include "fonts/sfnt/big_endian.h"
#include "mini_font.h"

namespace vex {
namespace {

// Glyphs: 0 .notdef, 1 and 2 boxes, 3 a composite of 1 and 2 (the second
// with a two-by-two transform), 4 a composite of 3 and 5 (nested), 5 a box,
// 6 a box nobody maps. cmap: A-D -> 1-4, a-b through the glyph array
// {2, 99}, x -> 200 (past the glyphs).
MiniFont baseFont() {
  MiniFont f;
  f.glyphs = {boxGlyph(0, 0, 500, 700),
              boxGlyph(10, 0, 600, 700),
              boxGlyph(20, 0, 400, 500),
              compositeGlyph({{1, 0, {}}, {2, 0x0080, {0x4000, 0, 0, 0x4000}}}),
              compositeGlyph({{3, 0x0008, {0x2000}}, {5, 0, {}}}),
              boxGlyph(0, 0, 100, 100),
              boxGlyph(0, 0, 200, 200)};
  f.advances = {500, 600, 700, 800, 900, 1000, 1100};
  f.segments = {{0x41, 0x44, static_cast<uint16_t>(1 - 0x41), 0},
                {0x61, 0x62, 0, 6},
                {0x78, 0x78, static_cast<uint16_t>(200 - 0x78), 0}};
  f.glyphIdArray = {2, 99};
  return f;
}

struct Loaded {
  std::vector<uint8_t> bytes;
  MemoryStream stream;
  TrueTypeSubsetter sub;
  Status status = Status::failed;

  explicit Loaded(std::vector<uint8_t> b, int32_t face = -1) : bytes(std::move(b)), stream(bytes.data(), bytes.size()) {
    status = face < 0 ? sub.load(&stream) : sub.loadFace(&stream, face);
  }
};

void put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The directory record of a tag in a built font.
size_t recordOf(const std::vector<uint8_t>& b, const char* tag) {
  const uint32_t n = be16(b.data() + 4);
  for (uint32_t i = 0; i < n; ++i) {
    if (std::memcmp(b.data() + 12 + 16 * i, tag, 4) == 0) return 12 + 16 * i;
  }
  return 0;
}

TEST(SubsetterLoad, RefusesBrokenFontsWithTheirReason) {
  struct Case {
    const char* what;
    std::function<void(MiniFont*)> font;
    std::function<void(std::vector<uint8_t>*)> bytes;
    int32_t code;
  };
  const Case cases[] = {
      {"no glyphs", [](MiniFont* f) { f->numGlyphs = 0; }, nullptr, kSubsetInvalid},
      {"no name table", [](MiniFont* f) { f->withName = false; }, nullptr, kSubsetMissingTable},
      {"no hmtx", [](MiniFont* f) { f->withHmtx = false; }, nullptr, kSubsetMissingTable},
      {"no style name", [](MiniFont* f) { f->withStyle = false; }, nullptr, kSubsetInvalid},
      {"name and style too long", [](MiniFont* f) { f->style = std::string(120, 'S'); }, nullptr, kSubsetInvalid},
      {"more kept tables than the writer holds", [](MiniFont* f) { f->extraTables = 121; }, nullptr, kSubsetInvalid},
      {"cmap version 1", [](MiniFont* f) { f->cmapVersion = 1; }, nullptr, kSubsetInvalid},
      {"units per em 0", [](MiniFont* f) { f->unitsPerEm = 0; }, nullptr, kSubsetInvalid},
      {"loca format 2", [](MiniFont* f) { f->locFormat = 2; }, nullptr, kSubsetInvalid},
      {"table past the end", nullptr,
       [](std::vector<uint8_t>* b) { put32(b, recordOf(*b, "hmtx") + 12, 0x7FFFFFF0); }, kSubsetInvalid},
      {"loca shorter than the glyph count", nullptr,
       [](std::vector<uint8_t>* b) { put32(b, recordOf(*b, "loca") + 12, 8); }, kSubsetInvalid},
      {"directory of 626 tables", nullptr, [](std::vector<uint8_t>* b) { (*b)[4] = 0x02, (*b)[5] = 0x72; },
       kSubsetInvalid},
      {"cut inside the directory", nullptr, [](std::vector<uint8_t>* b) { b->resize(40); }, kSubsetReadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MiniFont f = baseFont();
    if (c.font) c.font(&f);
    std::vector<uint8_t> b = f.build();
    if (c.bytes) c.bytes(&b);
    Loaded l(b);
    EXPECT_NE(l.status, Status::ok);
    EXPECT_EQ(l.sub.loadCode, c.code);
    EXPECT_EQ(l.sub.tables, nullptr);  // released
    EXPECT_FALSE(l.sub.hasFont());
  }
  // At the limit: 120 kept tables besides the eight load.
  MiniFont f = baseFont();
  f.extraTables = 120;
  Loaded l(f.build());
  EXPECT_EQ(l.status, Status::ok) << l.sub.loadCode;
}

TEST(SubsetterLoad, CollectionsAreToldByTheirHeader) {
  MiniFont second = baseFont();
  second.postScriptName = "Second-Face";
  const std::vector<uint8_t> ttc = collectionOf({baseFont().build(), second.build()});
  struct Case {
    int32_t face;
    int32_t code;
  };
  for (const Case& c : {Case{1, kSubsetLoaded}, Case{2, kSubsetNoSuchFace}, Case{-1, kSubsetNoSuchFace}}) {
    SCOPED_TRACE(c.face);
    MemoryStream s(const_cast<uint8_t*>(ttc.data()), ttc.size());
    TrueTypeSubsetter sub;
    (void)sub.loadFace(&s, c.face);
    EXPECT_EQ(sub.loadCode, c.code);
  }
  // loadAny reads the header, whatever a file name would say.
  MemoryStream s(const_cast<uint8_t*>(ttc.data()), ttc.size());
  TrueTypeSubsetter sub;
  ASSERT_EQ(sub.loadAny(&s, 1), Status::ok);
  EXPECT_STREQ(sub.fontName, "Second-Face");
  const std::vector<uint8_t> single = baseFont().build();
  MemoryStream s1(const_cast<uint8_t*>(single.data()), single.size());
  ASSERT_EQ(sub.loadAny(&s1, 3), Status::ok);
  EXPECT_STREQ(sub.fontName, "Mini-Font");
  EXPECT_NE(sub.loadFace(&s1, 0), Status::ok);
  EXPECT_EQ(sub.loadCode, kSubsetNotCollection);
}

TEST(SubsetterMaps, CodesToGlyphsWithHostileIndices) {
  MiniFont f = baseFont();
  f.groups = {{0x1F600, 0x1F601, 5}, {0x20000, 0x20010, 60000}, {0x10, 0x12, 1}};
  Loaded l(f.build());
  ASSERT_EQ(l.status, Status::ok) << l.sub.loadCode;
  struct Case {
    uint32_t code;
    uint16_t cmap4, cmap12;
  };
  const Case cases[] = {
      {'A', 1, 0}, {'D', 4, 0}, {'E', 0, 0}, {'@', 0, 0},
      {'a', 2, 0},             // through the glyph array
      {'b', 0, 0},             // glyph array entry 99: past the glyphs
      {'x', 0, 0},             // delta to glyph 200: past the glyphs
      {0xFFFF, 0, 0},
      {0x1F600, 0, 5}, {0x1F601, 0, 6}, {0x1F602, 0, 0},
      {0x20005, 0, 0},         // group starting past the glyphs
      {0x11, 0, 2},            // groups are searched in code order
  };
  for (const Case& c : cases) {
    if (c.code <= 0xFFFF) EXPECT_EQ(l.sub.glyphForCharCmap(static_cast<uint16_t>(c.code)), c.cmap4) << std::hex << c.code;
    EXPECT_EQ(l.sub.glyphForChar(c.code), c.cmap12) << std::hex << c.code;
  }
  // A code past the basic plane is never cut to 16 bits, looked up or
  // marked.
  EXPECT_EQ(l.sub.glyphForCodePoint(0x10041), 0);
  EXPECT_EQ(l.sub.glyphForCodePoint(0x1F600), 5);
  EXPECT_EQ(l.sub.glyphForCodePoint('A'), 1);
  l.sub.markCharUsed(0x10041);
  EXPECT_FALSE(l.sub.isGlyphUsed(1));
}

TEST(SubsetterMaps, FormatZeroOnly) {
  MiniFont f = baseFont();
  f.format0 = true;
  f.format0Glyphs.assign(256, 0);
  f.format0Glyphs['A'] = 1;
  f.format0Glyphs['z'] = 250;  // past the glyphs
  Loaded l(f.build());
  ASSERT_EQ(l.status, Status::ok) << l.sub.loadCode;
  EXPECT_EQ(l.sub.glyphForCharCmap('A'), 1);
  EXPECT_EQ(l.sub.glyphForCharCmap(0x141), 1);  // the low byte
  EXPECT_EQ(l.sub.glyphForCharCmap('z'), 0);
  EXPECT_EQ(l.sub.glyphForCharCmap('B'), 0);
}

TEST(SubsetterNames, NameStyleAndFlags) {
  struct Case {
    const char* style;
    bool windows;
    const char* name;
    uint32_t flags;
  };
  const Case cases[] = {
      {"Regular", false, "Mini-Font", 32},
      {"Bold Italic", false, "Mini-Font,BoldItalic", 32 | 64 | 0x40000},
      {"Bold Italic", true, "Mini-Font,BoldItalic", 32 | 64 | 0x40000},
      {"Italic", true, "Mini-Font,Italic", 32 | 64},
      {"Semi Bold", false, "Mini-Font,SemiBold", 32 | 0x40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    MiniFont f = baseFont();
    f.style = c.style;
    f.windowsNames = c.windows;
    Loaded l(f.build());
    ASSERT_EQ(l.status, Status::ok) << l.sub.loadCode;
    EXPECT_STREQ(l.sub.fontName, c.name);
    EXPECT_EQ(l.sub.flags, c.flags);
  }
  // A Windows name of 11 bytes counts as 6 characters: with a style of 113
  // characters the total is 127 (accepted), with 114 it is 128.
  for (int styleLength : {113, 114}) {
    MiniFont f = baseFont();
    f.windowsNames = true;
    f.postScriptName = "ABCDE";
    f.style = std::string(static_cast<size_t>(styleLength), 'S');
    std::vector<uint8_t> b = f.build();
    // Make the PostScript name's record 11 bytes long.
    const size_t name = be32(b.data() + recordOf(b, "name") + 8);
    const uint16_t count = be16(b.data() + name + 2);
    for (uint16_t i = 0; i < count; ++i) {
      uint8_t* r = b.data() + name + 6 + 12 * i;
      if (be16(r + 6) == 6) r[8] = 0, r[9] = 11;
    }
    Loaded l(b);
    EXPECT_EQ(l.sub.loadCode, styleLength == 113 ? kSubsetLoaded : kSubsetInvalid) << styleLength;
  }
}

TEST(SubsetterMetrics, AdvancesBoundsAndMetricsInThousandths) {
  MiniFont f = baseFont();
  f.unitsPerEm = 2048;
  f.numberOfHMetrics = 3;
  // 'H' on glyph 1 (700 high), 'x' on glyph 5 (100 high).
  f.segments = {{0x41, 0x44, static_cast<uint16_t>(1 - 0x41), 0},
                {0x48, 0x48, static_cast<uint16_t>(1 - 0x48), 0},
                {0x78, 0x78, static_cast<uint16_t>(5 - 0x78), 0}};
  f.glyphIdArray.clear();
  Loaded l(f.build());
  ASSERT_EQ(l.status, Status::ok) << l.sub.loadCode;
  struct Case {
    uint16_t glyph;
    uint32_t style;
    uint16_t advance;
  };
  const Case cases[] = {
      {1, 0, 600 * 1000 / 2048},  {2, 0, 700 * 1000 / 2048},
      {5, 0, 700 * 1000 / 2048},  // past numberOfHMetrics: the last advance
      {1, 1, 600 * 1000 / 2048 + 40},  {1, 0x11, 600 * 1000 / 2048},  {1, 0x10, 600 * 1000 / 2048},
      {7, 0, 500 * 1000 / 2048},  // past the glyphs: the default width
      {7, 1, 500 * 1000 / 2048 + 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(l.sub.advanceWidth(c.glyph, c.style), c.advance) << c.glyph << " " << c.style;
  }
  EXPECT_EQ(l.sub.ascent, 800 * 1000 / 2048);
  EXPECT_EQ(l.sub.descent, -200 * 1000 / 2048);
  EXPECT_EQ(l.sub.lineGap, 90 * 1000 / 2048);
  EXPECT_EQ(l.sub.fontBox[0], static_cast<float>(-50 * 1000 / 2048));
  EXPECT_EQ(l.sub.capHeight, 700 * 1000 / 2048);
  EXPECT_EQ(l.sub.xHeight, 100 * 1000 / 2048);
  // No vertical metrics: 1000 whatever the glyph, and the glyph is marked.
  EXPECT_EQ(l.sub.verticalAdvance(6, 1), 1000);
  EXPECT_TRUE(l.sub.isGlyphUsed(6));

  // More long metrics than glyphs reads only the glyphs' own.
  MiniFont g = baseFont();
  g.numberOfHMetrics = 40;
  std::vector<uint8_t> b = g.build();
  Loaded m(b);
  ASSERT_EQ(m.status, Status::ok) << m.sub.loadCode;
  EXPECT_EQ(m.sub.advanceWidth(6, 0), 1100);
}

TEST(SubsetterMarking, CompositesBringTheirComponentsAtAnyDepth) {
  Loaded l(baseFont().build());
  ASSERT_EQ(l.status, Status::ok);
  EXPECT_TRUE(l.sub.isGlyphUsed(0));
  l.sub.markCharUsed('D');  // glyph 4: 3 (itself 1 + 2) and 5
  for (uint16_t g : {0, 1, 2, 3, 4, 5}) EXPECT_TRUE(l.sub.isGlyphUsed(g)) << g;
  EXPECT_FALSE(l.sub.isGlyphUsed(6));
  l.sub.markGlyphUsed(7);  // past the glyphs: nothing
  l.sub.markGlyphUsed(0xFFFF);
  uint8_t* bits = l.sub.usedGlyphBits();
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits[0], 0xFC);  // glyphs 0-5, most significant bit first
  for (int i = 1; i < 8192; ++i) ASSERT_EQ(bits[i], 0) << i;
  memFree(bits);

  // A composite whose component list runs past its data, and one that names
  // itself, end their walks.
  MiniFont f = baseFont();
  std::vector<uint8_t> cut = compositeGlyph({{1, 0, {}}, {2, 0, {}}});
  cut.resize(cut.size() - 6);
  f.glyphs[3] = cut;
  f.glyphs[4] = compositeGlyph({{4, 0, {}}, {6, 0, {}}});
  Loaded m(f.build());
  ASSERT_EQ(m.status, Status::ok);
  m.sub.markGlyphUsed(3);
  m.sub.markGlyphUsed(4);
  EXPECT_TRUE(m.sub.isGlyphUsed(1));
  EXPECT_FALSE(m.sub.isGlyphUsed(2));
  EXPECT_TRUE(m.sub.isGlyphUsed(6));
}

TEST(SubsetterMarking, WithoutLocaNoUsedGlyphsAndNoSubset) {
  MiniFont f = baseFont();
  f.withLoca = false;
  Loaded l(f.build());
  ASSERT_EQ(l.status, Status::ok) << l.sub.loadCode;
  EXPECT_EQ(l.sub.usedGlyphBits(), nullptr);
  l.sub.markGlyphUsed(1);
  EXPECT_FALSE(l.sub.isGlyphUsed(1));
  GrowableMemoryStream out;
  EXPECT_NE(writeSubsetFontRaw(&l.sub, &out, nullptr), Status::ok);
}

uint32_t fileSum(const std::vector<uint8_t>& f) {
  std::vector<uint8_t> padded = f;
  while (padded.size() % 4) padded.push_back(0);
  uint32_t sum = 0;
  for (size_t i = 0; i < padded.size(); i += 4) sum += be32(padded.data() + i);
  return sum;
}

struct TableSpan {
  uint32_t offset = 0, length = 0;
};

TableSpan tableOf(const std::vector<uint8_t>& f, const char* tag) {
  const size_t r = recordOf(f, tag);
  if (r == 0) return {};
  return {be32(f.data() + r + 8), be32(f.data() + r + 12)};
}

std::vector<uint8_t> writeRaw(TrueTypeSubsetter* sub, const CodeRangeSet* chars) {
  GrowableMemoryStream out;
  EXPECT_EQ(writeSubsetFontRaw(sub, &out, chars), Status::ok);
  return std::vector<uint8_t>(out.data, out.data + out.end);
}

TEST(SubsetWriter, LayoutChecksumsAndGlyphs) {
  for (int16_t locFormat : {0, 1}) {
    SCOPED_TRACE(locFormat);
    MiniFont f = baseFont();
    f.locFormat = locFormat;
    Loaded l(f.build());
    ASSERT_EQ(l.status, Status::ok);
    l.sub.markCharUsed('C');  // glyph 3 with 1 and 2
    CodeRangeSet chars;
    ASSERT_EQ(chars.add('C'), Status::ok);
    const std::vector<uint8_t> out = writeRaw(&l.sub, &chars);
    // Eight tables: searchRange 128, entrySelector 3, rangeShift 0.
    ASSERT_GE(out.size(), 12u);
    EXPECT_EQ(be16(out.data() + 4), 8);
    EXPECT_EQ(be16(out.data() + 6), 128);
    EXPECT_EQ(be16(out.data() + 8), 3);
    EXPECT_EQ(be16(out.data() + 10), 0);
    EXPECT_EQ(fileSum(out), 0xB1B0AFBAu);
    EXPECT_EQ(l.sub.tables->totalSize, out.size());
    // Tables follow each other without padding; "head" is 54 bytes.
    const TableSpan head = tableOf(out, "head"), maxp = tableOf(out, "maxp");
    EXPECT_EQ(head.length, 54u);
    EXPECT_EQ(maxp.offset, head.offset + 54);
    EXPECT_EQ(be16(out.data() + head.offset + 50), static_cast<uint16_t>(locFormat));
    // Used glyphs byte-identical, unused ones empty (same offset as the next).
    const TableSpan loca = tableOf(out, "loca"), glyf = tableOf(out, "glyf");
    auto offsetOf = [&](int g) {
      return locFormat == 1 ? be32(out.data() + loca.offset + 4 * g) : 2u * be16(out.data() + loca.offset + 2 * g);
    };
    for (int g = 0; g < 7; ++g) {
      const uint32_t a = offsetOf(g), b = offsetOf(g + 1);
      const bool used = g <= 3;
      ASSERT_EQ(b - a, used ? f.glyphs[g].size() : 0u) << g;
      if (used) EXPECT_EQ(0, std::memcmp(out.data() + glyf.offset + a, f.glyphs[g].data(), b - a)) << g;
    }
  }
}

struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() { FT_Init_FreeType(&lib); }
  ~FtLibrary() { FT_Done_FreeType(lib); }
};

// What FreeType's Unicode charmap of a font file maps the codes to.
std::vector<uint32_t> freeTypeGlyphs(const std::vector<uint8_t>& font, const std::vector<uint32_t>& codes) {
  FtLibrary ft;
  FT_Face face = nullptr;
  std::vector<uint32_t> out;
  if (FT_New_Memory_Face(ft.lib, font.data(), static_cast<FT_Long>(font.size()), 0, &face) != 0) return out;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
    for (uint32_t c : codes) out.push_back(FT_Get_Char_Index(face, c));
  }
  FT_Done_Face(face);
  return out;
}

TEST(SubsetWriter, CmapMapsEveryCodeAlsoPastTheBasicPlane) {
  MiniFont f = baseFont();
  f.groups = {{0x1F600, 0x1F601, 5}, {0x41, 0x44, 1}};
  Loaded l(f.build());
  ASSERT_EQ(l.status, Status::ok);
  struct Case {
    const char* what;
    std::vector<uint32_t> codes;
    std::vector<uint32_t> glyphs;
    bool format12;
  };
  const Case cases[] = {
      {"basic plane only", {'A', 'B', 'D', 'a', 'q'}, {1, 2, 4, 2, 0}, false},
      {"a code past the basic plane", {'A', 0x1F600, 0x1F601, 0x10041}, {1, 5, 6, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CodeRangeSet chars;
    for (uint32_t code : c.codes) {
      ASSERT_EQ(chars.add(code), Status::ok);
      l.sub.markCharUsed(code);
    }
    const std::vector<uint8_t> out = writeRaw(&l.sub, &chars);
    EXPECT_EQ(freeTypeGlyphs(out, c.codes), c.glyphs);
    const TableSpan cmap = tableOf(out, "cmap");
    const uint16_t n = be16(out.data() + cmap.offset + 2);
    bool has12 = false;
    for (uint16_t i = 0; i < n; ++i) has12 |= be16(out.data() + cmap.offset + 4 + 8 * i + 2) == 10;
    EXPECT_EQ(has12, c.format12);
    // Every format-4 subtable ends with the closing segment.
    const uint32_t sub = cmap.offset + be32(out.data() + cmap.offset + 8);
    const uint16_t segX2 = be16(out.data() + sub + 6);
    EXPECT_EQ(be16(out.data() + sub + 14 + segX2 - 2), 0xFFFF);
    EXPECT_EQ(fileSum(out), 0xB1B0AFBAu);
  }
  // No characters: a cmap of version and count only.
  const std::vector<uint8_t> empty = writeRaw(&l.sub, nullptr);
  EXPECT_EQ(tableOf(empty, "cmap").length, 4u);
}

TEST(SubsetWriter, ManySegmentsSplitIntoSubtablesAndStayMapped) {
  // 5000 single-code segments (every other code), mapped to glyph 1.
  MiniFont f = baseFont();
  f.segments = {{0x1000, 0x4000, 0, 4}};
  f.glyphIdArray.assign(0x3001, 0);
  for (uint32_t i = 0; i < 0x3001; i += 2) f.glyphIdArray[i] = 1;
  Loaded l(f.build());
  ASSERT_EQ(l.status, Status::ok) << l.sub.loadCode;
  CodeRangeSet chars;
  std::vector<uint32_t> codes, want;
  for (uint32_t i = 0; i < 5000; ++i) {
    ASSERT_EQ(chars.add(0x1000 + 2 * i), Status::ok);
    ASSERT_EQ(chars.add(0x1000 + 2 * i + 1), Status::ok);
  }
  ASSERT_EQ(chars.count(), 1);
  for (uint32_t c : {0x1000u, 0x1001u, 0x2FFEu, 0x2FFFu, 0x370Eu}) {
    codes.push_back(c);
    want.push_back(l.sub.glyphForCharCmap(static_cast<uint16_t>(c)));
  }
  const std::vector<uint8_t> out = writeRaw(&l.sub, &chars);
  const TableSpan cmap = tableOf(out, "cmap");
  // 10000 codes alternate between glyph 1 and glyph 0: 5001 segments (each
  // code mapped to 0 joins the code after it), two format-4 subtables of
  // 4096 and 905 segments, each with the closing segment, and the format-12
  // one that readers prefer.
  EXPECT_EQ(be16(out.data() + cmap.offset + 2), 3);
  EXPECT_EQ(be32(out.data() + cmap.offset + 8), 4u + 3 * 8);
  EXPECT_EQ(be32(out.data() + cmap.offset + 16) - be32(out.data() + cmap.offset + 8), 16u + 8 * 4097);
  EXPECT_EQ(be32(out.data() + cmap.offset + 24) - be32(out.data() + cmap.offset + 16), 16u + 8 * 906);
  EXPECT_EQ(freeTypeGlyphs(out, codes), want);
}

// An output stream that takes only so many bytes.
class ShortStream : public IoStream {
 public:
  explicit ShortStream(int64_t room) : room_(room) {}
  int64_t getSize() override { return written_; }
  int64_t tell() override { return written_; }
  int seek(int, int64_t) override { return 1; }
  int64_t read(void*, int64_t) override { return 0; }
  int64_t write(const void*, int64_t count) override {
    const int64_t n = count < room_ - written_ ? count : room_ - written_;
    written_ += n;
    return n;
  }

 private:
  int64_t room_, written_ = 0;
};

TEST(SubsetWriter, AFailedWriteIsAFailure) {
  Loaded l(baseFont().build());
  ASSERT_EQ(l.status, Status::ok);
  l.sub.markCharUsed('A');
  const size_t full = writeRaw(&l.sub, nullptr).size();
  for (int64_t room : {int64_t{0}, int64_t{11}, int64_t{100}, static_cast<int64_t>(full) - 1}) {
    ShortStream out(room);
    EXPECT_EQ(writeSubsetFontRaw(&l.sub, &out, nullptr), Status::ioError) << room;
  }
  // A fixed memory block too small for the file.
  std::vector<uint8_t> block(full / 2);
  MemoryStream small(block.data(), block.size());
  EXPECT_NE(writeSubsetFontRaw(&l.sub, &small, nullptr), Status::ok);
  ShortStream enough(static_cast<int64_t>(full));
  EXPECT_EQ(writeSubsetFontRaw(&l.sub, &enough, nullptr), Status::ok);
  // No font loaded.
  TrueTypeSubsetter none;
  GrowableMemoryStream out;
  EXPECT_NE(writeSubsetFontRaw(&none, &out, nullptr), Status::ok);
}

// The exact curve at t, for comparing flattened points.
double bezier(const std::vector<double>& p, double t) {
  std::vector<double> v = p;
  for (size_t n = v.size(); n > 1; --n) {
    for (size_t i = 0; i + 1 < n; ++i) v[i] = v[i] * (1 - t) + v[i + 1] * t;
  }
  return v[0];
}

TEST(GlyphEncoder, FlattenedPointsLieOnTheCurve) {
  struct Case {
    std::vector<GlyphPoint> controls;
  };
  const Case cases[] = {
      {{{0, 0}, {500, 1000}, {1000, 0}}},
      {{{-300, 40}, {7, -999}, {1200, 333}}},
      {{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}},
      {{{100, -50}, {-400, 900}, {1300, 800}, {-20, 10}}},
  };
  for (const Case& c : cases) {
    GrowArray<GlyphPoint> out;
    const auto& p = c.controls;
    if (p.size() == 3) {
      ASSERT_TRUE(flattenConic(p[0], p[1], p[2], &out));
    } else {
      ASSERT_TRUE(flattenCubic(p[0], p[1], p[2], p[3], &out));
    }
    const int32_t n = p.size() == 3 ? 4 : 16;
    ASSERT_EQ(out.size(), n);
    std::vector<double> xs, ys;
    for (const GlyphPoint& q : p) xs.push_back(static_cast<double>(q.x)), ys.push_back(static_cast<double>(q.y));
    for (int32_t k = 0; k < n; ++k) {
      const double t = static_cast<double>(k + 1) / n;
      // Each halving truncates, so the error stays within a few units.
      EXPECT_NEAR(static_cast<double>(out[k].x), bezier(xs, t), 3.0) << k;
      EXPECT_NEAR(static_cast<double>(out[k].y), bezier(ys, t), 3.0) << k;
    }
    EXPECT_EQ(out[n - 1].x, p.back().x);
    EXPECT_EQ(out[n - 1].y, p.back().y);
  }
}

// A glyph the face writer made, read back by FreeType: every point on the
// curve, deltas of every size, maxp raised to cover the points.
TEST(GlyphEncoder, FaceWriterGlyphsReadBackThroughFreeType) {
  MiniFont f = baseFont();
  // Glyph 1: first and last points off-curve (start at their midpoint);
  // glyph 2: deltas of -256, -255, 255 and 256.
  f.glyphs[1] = contourGlyph({{0, 0, 0}, {0, 600, 1}, {600, 600, 0}, {600, 0, 0}});
  f.glyphs[2] = contourGlyph({{300, 300, 1}, {44, 300, 1}, {44, 45, 1}, {299, 45, 1}, {555, 45, 1}});
  f.maxPoints = 5;
  const std::vector<uint8_t> source = f.build();
  MemoryStream s(const_cast<uint8_t*>(source.data()), source.size());
  TrueTypeSubsetter sub;
  ASSERT_EQ(sub.load(&s), Status::ok);
  sub.markGlyphUsed(1);
  sub.markGlyphUsed(2);
  sub.markGlyphUsed(3);  // composite: merged into one simple glyph
  FtLibrary ft;
  FontFace face;
  openFaceFromMemory(&face, source.data(), static_cast<int32_t>(source.size()), ft.lib);
  ASSERT_NE(face.ftFace, nullptr);
  GrowableMemoryStream out;
  ASSERT_EQ(writeSubsetFont(&sub, &out, &face, nullptr), Status::ok);
  const std::vector<uint8_t> bytes(out.data, out.data + out.end);
  EXPECT_EQ(fileSum(bytes), 0xB1B0AFBAu);
  EXPECT_EQ(be16(bytes.data() + tableOf(bytes, "head").offset + 50), 1);

  FT_Face back = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(ft.lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &back), 0);
  // Glyph 2 keeps its points exactly (all on-curve, straight).
  ASSERT_EQ(FT_Load_Glyph(back, 2, FT_LOAD_NO_SCALE), 0);
  const int16_t want2[][2] = {{300, 300}, {44, 300}, {44, 45}, {299, 45}, {555, 45}};
  ASSERT_EQ(back->glyph->outline.n_points, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(back->glyph->outline.points[i].x, want2[i][0]) << i;
    EXPECT_EQ(back->glyph->outline.points[i].y, want2[i][1]) << i;
  }
  // Glyph 1: starts at the midpoint of its off-curve ends (300, 0); three
  // conics of 4 points each after the start, all on-curve.
  ASSERT_EQ(FT_Load_Glyph(back, 1, FT_LOAD_NO_SCALE), 0);
  const FT_Outline& o = back->glyph->outline;
  ASSERT_EQ(o.n_points, 13);
  EXPECT_EQ(o.points[0].x, 300);
  EXPECT_EQ(o.points[0].y, 0);
  for (int i = 0; i < o.n_points; ++i) EXPECT_EQ(o.tags[i] & 1, 1) << i;
  EXPECT_EQ(o.points[12].x, 300);  // back at the start
  // Glyph 3 is simple now with both boxes: 2 contours.
  ASSERT_EQ(FT_Load_Glyph(back, 3, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
  EXPECT_EQ(back->glyph->format, FT_GLYPH_FORMAT_OUTLINE);
  EXPECT_EQ(back->glyph->outline.n_contours, 2);
  FT_Done_Face(back);
  const TableSpan maxp = tableOf(bytes, "maxp");
  EXPECT_GE(be16(bytes.data() + maxp.offset + 6), 13);
  EXPECT_GE(be16(bytes.data() + maxp.offset + 8), 2);
}

TEST(CodeRangeSetTest, MergesAndMatchesASetOfValues) {
  CodeRangeSet a;
  for (uint32_t v : {5u, 7u, 6u}) ASSERT_EQ(a.add(v), Status::ok);
  ASSERT_EQ(a.count(), 1);
  EXPECT_EQ(a.ranges[0].first, 5u);
  EXPECT_EQ(a.ranges[0].last, 7u);
  // Pseudo-random values (with the edges of the value range) against a
  // plain set: sorted, disjoint, never touching, same members.
  CodeRangeSet s;
  std::vector<bool> member(4096 + 2, false);
  uint32_t x = 12345;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245u + 12345u;
    const uint32_t v = (x >> 8) % 4096;
    ASSERT_EQ(s.add(v), Status::ok);
    member[v] = true;
  }
  for (uint32_t v : {0u, 0xFFFFFFFFu, 0xFFFFFFFEu}) ASSERT_EQ(s.add(v), Status::ok);
  for (int32_t i = 0; i < s.count(); ++i) {
    EXPECT_LE(s.ranges[i].first, s.ranges[i].last);
    if (i > 0) EXPECT_GT(s.ranges[i].first, s.ranges[i - 1].last + 1);
  }
  for (uint32_t v = 0; v < 4096; ++v) EXPECT_EQ(s.contains(v), member[v] || v == 0) << v;
  EXPECT_TRUE(s.contains(0xFFFFFFFFu));
  EXPECT_FALSE(s.contains(0xFFFFFFFDu));
}

}  // namespace
}  // namespace vex
