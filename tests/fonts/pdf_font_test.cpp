// The font factory and cache, the simple-font encodings, widths and per-code
// text, BaseFont and FontDescriptor reading, on small documents built here;
// among them the hostile cases: strings ending inside a code, names longer
// than any fixed buffer, a font program past the size limit.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/pdf_value.h"
#include "document/file/object_store.h"
#include "document/file/pdf_document.h"
#include "document/services/services.h"
#include "fonts/font_service_impl.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/pdf/face_select.h"
#include "fonts/pdf/font_descriptor.h"
#include "fonts/registry/global_instance.h"
#include "fonts/simple/simple_encoding.h"
#include "fonts/simple/truetype_font.h"
#include "fonts/simple/type1_font.h"
#include "fonts/simple/type3_font.h"
#include "fonts/tables/encodings.h"
#include "fonts/tables/glyph_names.h"
#include "fonts/tables/std_metrics.h"
#include "font_doc.h"

namespace vex {
namespace {

// Results are compared exactly with this, so it goes through the same fixed-point constant instead
// of dividing by 1000, which could round differently.
Fixed26 thousandths(int32_t v) { return fixedMul(fixedFromInt(v), kThousandth); }

// The standard fonts draw from the outline files made at build time, so that
// fonts without any face still have glyphs and Unicode values.
class StdOutlines : public ::testing::Environment {
 public:
  // Runs once before the first test. A fatal failure here keeps the tests from running at all,
  // rather than letting them fail one by one for lack of outlines.
  void SetUp() override { ASSERT_EQ(loadStdFontOutlineDir(VEX_RESOURCE_DIR "/stdfonts"), kStdFontFileCount); }
};
// The variable exists so that the registration happens during static initialization, before the
// tests start. The framework takes ownership of the object, so it is not deleted here.
const auto* const kStdOutlines = ::testing::AddGlobalTestEnvironment(new StdOutlines);

// Decodes a byte string the way a caller shows it: each call reports the bytes it used and the
// units it produced, and the next starts after those bytes. Units from 0x80 up are printed as
// their decimal value in angle brackets, so that surrogates and ligatures can be compared in plain
// strings.
std::string decodeAll(PdfFont* font, const std::string& bytes) {
  std::u16string text;
  size_t at = 0;
  while (at < bytes.size()) {
    int32_t used = 0, unicode = 0, units = 0;
    uint16_t t[4] = {};
    font->decodeNextChar(reinterpret_cast<const uint8_t*>(bytes.data()) + at, static_cast<int32_t>(bytes.size() - at),
                         &used, &unicode, t, &units);
    // A font that consumes nothing would otherwise keep this loop running for ever.
    if (used <= 0) break;
    // The count comes from the font, since t need not end in a zero when a code fills it.
    text.append(reinterpret_cast<const char16_t*>(t), static_cast<size_t>(units));
    at += static_cast<size_t>(used);
  }
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
  return out;
}

TEST(FontFactory, OneCountedObjectPerReferenceANewOnePerDirectDictionary) {
  FontDoc d({{"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
  PdfObject ref;
  // The objects passed to FontDoc are numbered from 3 in the order listed, so 3 is the first one;
  // the other tests count on this too.
  setRefValue(&ref, 3, 0);
  PdfFont* a = loadFont(d.doc(), &ref);
  PdfFont* b = loadFont(d.doc(), &ref);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  ASSERT_EQ(d.doc()->fonts.size(), 1);
  // Both loads went through the cache entry for object 3, which counts its users. Each load needs
  // its own unloadFont; the entry goes away with the last.
  EXPECT_EQ(d.doc()->fonts[0].useCount, 2);
  unloadFont(d.doc(), a);
  EXPECT_EQ(d.doc()->fonts[0].useCount, 1);
  unloadFont(d.doc(), b);
  EXPECT_EQ(d.doc()->fonts.size(), 0);

  PdfValue direct;
  // Resolving the reference yields the dictionary itself, which carries no object number to find a
  // cached font by. Each load therefore builds a separate font that stays out of the document's
  // list, yet must still be given back with unloadFont.
  resolveInto(d.doc(), direct.get(), &ref);
  PdfFont* x = loadFont(d.doc(), direct.get());
  PdfFont* y = loadFont(d.doc(), direct.get());
  ASSERT_NE(x, nullptr);
  EXPECT_NE(x, y);
  EXPECT_EQ(d.doc()->fonts.size(), 0);
  unloadFont(d.doc(), x);  // deleted at once (the sanitizer sees any leak)
  unloadFont(d.doc(), y);
}

TEST(FontFactory, ClassBySubtype) {
  FontDoc d({{"<< /Type /Font /Subtype /Type1C /BaseFont /X >>"},
             {"<< /Type /Font /Subtype /OpenType /BaseFont /X >>"},
             {"<< /Type /Font /BaseFont /X >>"},
             {"<< /Type /Font /Subtype /TrueType /BaseFont /X >>"},
             {"<< /Type /Font /Subtype /Type3 >>"},
             {"<< /Type /Font /Subtype /Type0 /BaseFont /X >>"},
             {"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X >>"},
             {"[1 2]"}});
  // A Type1C subtype is handled as Type 1, and a descendant CID font can be loaded by itself. An
  // unknown subtype (4), a missing one (5) and an object that is not a dictionary (10) give no
  // font.
  EXPECT_EQ(d.font(3)->kind, FONT_KIND_TYPE1);
  EXPECT_EQ(d.font(4), nullptr);
  EXPECT_EQ(d.font(5), nullptr);
  EXPECT_EQ(d.font(6)->kind, FONT_KIND_TRUETYPE);
  EXPECT_EQ(d.font(7)->kind, FONT_KIND_TYPE3);
  EXPECT_EQ(d.font(8)->kind, FONT_KIND_TYPE0);
  EXPECT_EQ(d.font(8)->flags & 0x80, 0x80u);
  EXPECT_EQ(d.font(9)->kind, FONT_KIND_CID);
  EXPECT_EQ(d.font(10), nullptr);
  EXPECT_EQ(d.font(7)->checkConformance(), 0x60304000);
}

TEST(FontFactory, AnEntryWithoutAFontTakesTheNewFontInsteadOfATwin) {
  FontDoc d({{"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}});
  // Leaves an entry for object 3 that holds no font, so the load below finds the number but
  // nothing to share.
  ASSERT_TRUE(d.doc()->cacheFont(3, nullptr));
  PdfFont* f = d.font(3);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(d.doc()->fonts.size(), 1);
  // The new font has to go into the existing entry: a second one for the same number would make
  // the list two long. The count of 1 stands for this load alone.
  EXPECT_EQ(d.doc()->fonts[0].font, f);
  EXPECT_EQ(d.doc()->fonts[0].useCount, 1);
}

TEST(SimpleEncodingTest, DifferencesAndBaseTables) {
  struct Case {
    const char* encoding;
    bool trueType;
    std::vector<std::pair<int, const char*>> expect;  // code, name (null: none)
  };
  // Code 300 is outside a byte, so /a is dropped rather than wrapped to 300 - 256 = 44, and
  // numbering restarts at 65. After -1 both names are dropped, even /b, which would have reached
  // 0. When a code is named twice the later name wins, and an element that is neither number nor
  // name is skipped without advancing: /z still lands on 3. The second case shows that a TrueType
  // font ignores Differences that come without a base encoding.
  const Case cases[] = {
      {"<< /Differences [0 /a /b] >>", false, {{0, "a"}, {1, "b"}, {2, nullptr}}},
      {"<< /Differences [0 /a /b] >>", true, {{0, nullptr}, {1, nullptr}}},
      {"<< /Differences [300 /a 65 /b] >>", false, {{65, "b"}, {66, nullptr}, {44, nullptr}}},
      {"<< /Differences [-1 /a /b] >>", false, {{0, nullptr}, {1, nullptr}}},
      {"<< /Differences [65 /x 65 /y 3 (s) /z] >>", false, {{65, "y"}, {3, "z"}}},
      {"/MacRomanEncoding", false, {{240, "apple"}, {173, "notequal"}, {65, "A"}}},
      {"/WinAnsiEncoding", false, {{127, "bullet"}, {160, "space"}, {128, "Euro"}}},
      {"<< /BaseEncoding /WinAnsiEncoding /Differences [65 /B] >>", false, {{65, "B"}, {66, "B"}, {128, "Euro"}}},
  };
  for (const Case& c : cases) {
    FontDoc d({{std::string("<< /Type /Font /Subtype /Type1 /Encoding ") + c.encoding + " >>"}});
    PdfValue dict;
    PdfObject ref;
    setRefValue(&ref, 3, 0);
    // readSimpleEncoding takes the font dictionary itself, so the reference is resolved first.
    resolveInto(d.doc(), dict.get(), &ref);
    SimpleEncoding enc;
    readSimpleEncoding(d.doc(), dict->dict, c.trueType, &enc);
    // With null as the second argument, a code named neither by the dictionary nor by its base
    // table stays null, which the cases with a null name depend on.
    mergeBase(&enc, nullptr);
    for (const auto& [code, name] : c.expect) {
      if (name == nullptr) {
        EXPECT_EQ(enc.names[code], nullptr) << c.encoding << " code " << code;
      } else {
        ASSERT_NE(enc.names[code], nullptr) << c.encoding << " code " << code;
        EXPECT_STREQ(enc.names[code], name) << c.encoding;
      }
    }
  }
}

TEST(SimpleEncodingTest, PlainTextOfLigaturesAndDashes) {
  // One character can become several units, as 0xFB03 becomes three. The private-use small
  // capitals come back as ordinary capitals: 0xF761 gives A and 0xF7E1 gives the accented one.
  const std::pair<uint32_t, std::u16string> cases[] = {
      {0xFB01, u"fi"}, {0xFB03, u"ffi"}, {0x2014, u"--"}, {0xF761, u"A"},
      {0xF7E1, u"\u00C1"}, {0x0041, u"A"}, {0x2122, u"TM"}, {0x00A0, u" "},
  };
  for (const auto& [u, want] : cases) {
    uint16_t out[4] = {};
    const int32_t n = simplifiedText(u, out);
    // The text is cut to the returned count, as the buffer is longer than most results.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(n)), want) << std::hex << u;
  }
}

TEST(GlyphNames, FormsAndList) {
  // A list name takes precedence over a pattern: "union" begins like a "uni" name but is the union
  // sign. Digits after "uni" are hexadecimal and read as one number, so "uni00410042" gives
  // 0x410042 and not two characters. Digits after "a" are decimal, so "a20" is 20. A single
  // character stands for itself, and "g123" has no value, which is reported as 0.
  const std::pair<const char*, uint32_t> cases[] = {
      {"uniFB01", 0xFB01}, {"union", 0x222A},    {"a20", 20},     {"aacute", 0xE1},  {"quotedbl", 0x22},
      {"\"", 0x22},        {"g123", 0},          {"uni00410042", 0x410042}, {"A", 0x41}, {"quoteright", 0x2019},
      {"Delta", 0x2206},   {"SF010000", 0x250C}, {"Zcaronsmall", 0xF6FF}, {"", 0},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(glyphNameToUnicode(name), value) << name;
  EXPECT_EQ(glyphNameToUnicode(nullptr), 0u);
  // The 4281 AGL names and the 41 printable ASCII characters that are not
  // AGL names themselves ("exclamleft" has no AGL value: it maps to 0).
  EXPECT_EQ(glyphListCount(), 4322);
  EXPECT_EQ(glyphNameToUnicode("exclamleft"), 0u);
}

TEST(StdMetrics, TellingWidths) {
  int32_t w = 0;
  // This name exists in the bold table but not in the regular one, so the pair shows that each
  // font is looked up in its own table and that a missing name returns false instead of some
  // default width.
  EXPECT_TRUE(stdGlyphWidth(stdFontMetrics(kStdHelveticaBold), "dbldaggerumlaut", &w));
  EXPECT_EQ(w, 556);
  EXPECT_FALSE(stdGlyphWidth(stdFontMetrics(kStdHelvetica), "dbldaggerumlaut", &w));
  const std::tuple<int32_t, const char*, int32_t> rows[] = {
      {kStdCourier, "A", 600},      {kStdHelvetica, "W", 944},     {kStdHelvetica, "Euro", 556},
      {kStdTimesRoman, "space", 250}, {kStdTimesBold, "W", 1000},   {kStdTimesBoldItalic, "A", 667},
      {kStdSymbol, "alpha", 631},   {kStdZapfDingbats, "a191", 918}, {kStdZapfDingbats, "a1", 974},
  };
  for (const auto& [font, name, width] : rows) {
    ASSERT_TRUE(stdGlyphWidth(stdFontMetrics(font), name, &w)) << name;
    EXPECT_EQ(w, width) << name;
  }
  // The first index past the fourteen standard fonts and the one before them give null rather than
  // reading outside the table.
  EXPECT_EQ(stdFontMetrics(14), nullptr);
  EXPECT_EQ(stdFontMetrics(-1), nullptr);
}

TEST(SimpleFontWidths, ArrayStandardFontOrHalf) {
  std::string widths300 = "[";
  // Each width equals its own index, so an advance tells which element was read. The array runs
  // past 255, the last one-byte code.
  for (int i = 0; i < 300; ++i) widths300 += std::to_string(i) + " ";
  widths300 += "]";
  // Objects 3 to 10 in this order: standard name, unknown name, an unmeasurable Differences name,
  // a long Widths array, a short one with MissingWidth, a standard name as TrueType, a symbolic
  // font, and a serif bold one. The descriptor flags are bit values: 4 is symbolic, and 34 is 32
  // (nonsymbolic) plus 2 (serif).
  FontDoc d({
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 "
       "/LastChar 126 >>"},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /NotStandard >>"},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /g123] >> >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /NotStandard /FirstChar 0 /LastChar 255 /Widths " + widths300 +
       " >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /X /FirstChar 10 /LastChar 20 /Widths [500] "
       "/FontDescriptor << /MissingWidth 250 >> >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 "
       "/LastChar 126 >>"},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /NotStandard /FontDescriptor << /Flags 4 >> >>"},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /NotStandard-Bold /FontDescriptor << /Flags 34 >> >>"},
  });
  CharMetrics m;
  PdfFont* helv = d.font(3);
  // Without Widths, a code goes through the encoding to a glyph name and from there to the
  // Helvetica table: 32 is "space", 278 thousandths.
  helv->getCharMetrics(32, &m);
  EXPECT_EQ(m.advance, thousandths(278));
  helv->getCharMetrics('A', &m);
  EXPECT_EQ(m.advance, thousandths(667));
  EXPECT_EQ(m.vAdvance, 0);
  helv->getCharMetrics(200, &m);  // above LastChar, no descriptor: MissingWidth 0
  EXPECT_EQ(m.advance, 0);
  // A font of no standard name without Widths measures by the standard font
  // of its family (sans without a descriptor's word), as a drawing of it
  // does; a symbolic one of an unknown family measures 0.5 everywhere.
  d.font(4)->getCharMetrics('A', &m);
  EXPECT_EQ(m.advance, thousandths(667));
  d.font(9)->getCharMetrics('A', &m);
  EXPECT_EQ(m.advance, FIXED26_HALF);
  d.font(10)->getCharMetrics('A', &m);  // Times-Bold
  EXPECT_EQ(m.advance, thousandths(722));
  d.font(5)->getCharMetrics('A', &m);  // a Differences name the table lacks
  EXPECT_EQ(m.advance, FIXED26_HALF);
  // The unknown name at 65 affects that code alone; its neighbour still finds its width.
  d.font(5)->getCharMetrics('B', &m);
  EXPECT_EQ(m.advance, thousandths(667));
  auto* wide = d.font<PdfFontTrueType>(6);
  wide->getCharMetrics(255, &m);
  EXPECT_EQ(m.advance, thousandths(255));
  // Lies beyond both the array and LastChar; such a code advances a full em instead of taking
  // MissingWidth.
  wide->getCharMetrics(300, &m);  // a two-byte code
  EXPECT_EQ(m.advance, FIXED26_ONE);
  PdfFont* missing = d.font(7);
  // The array is indexed from FirstChar, so code 10 reads element 0. Code 21 lies just past
  // LastChar and takes the descriptor's MissingWidth.
  missing->getCharMetrics(10, &m);
  EXPECT_EQ(m.advance, thousandths(500));
  missing->getCharMetrics(21, &m);
  EXPECT_EQ(m.advance, fixedMul(fixedFromInt(250), kThousandth));
  d.font(8)->getCharMetrics(32, &m);  // TrueType over standard widths
  EXPECT_EQ(m.advance, thousandths(278));
}

// ZapfDingbats and Symbol without Widths measure each code by the glyph
// their own encodings name there, as mutool trace and pdftotext's boxes do.
// ZapfDingbats's record names its codes through Mac Roman ("n"), which its
// widths (a1 to a191) lack: every such code measured half an em.
TEST(SimpleFontWidths, DingbatsAndSymbolByTheirOwnGlyphNames) {
  // Object 3 relies on the built-in encoding, 4 renames three codes, 5 is Symbol, and 6 repeats
  // the dingbats as TrueType, which must measure alike.
  FontDoc d({
      {"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding << /Differences [1 /a109 /space /n] >> >>"},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /ZapfDingbats >>"},
  });
  // In object 4 codes 1 and 2 take the widths of a109 and space. Code 3 is named "n", which is no
  // dingbat name, and measures 761, the same as code 'n' in the font's own encoding.
  const struct {
    int32_t font;
    uint32_t code;
    int32_t width;  // thousandths of an em
  } cases[] = {
      {3, 'n', 761},  {3, '!', 974}, {3, 'H', 816},  {3, '4', 846}, {3, 0xA8, 776}, {3, 'l', 791}, {3, ' ', 278},
      {3, 0xCA, 788},  // a150, which Mac Roman names "space" as it does 32
      {4, 1, 626},    {4, 2, 278},   {4, 3, 761},    {4, 'n', 761}, {5, 'a', 631},  {5, 'W', 768}, {5, 0xB9, 549},
      {6, 'n', 761},  {6, '!', 974},
  };
  for (const auto& c : cases) {
    CharMetrics m;
    d.font(c.font)->getCharMetrics(c.code, &m);
    EXPECT_EQ(m.advance, thousandths(c.width)) << "font " << c.font << " code " << c.code;
  }
}

TEST(SimpleFontText, ToUnicodeTextKeepsEveryUnit) {
  // Code 1 maps to two characters, code 2 to a surrogate pair, and code 3 to the replacement
  // character, which carries no usable text.
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "3 beginbfchar\n<01> <00660069>\n<02> <D835DC00>\n<03> <FFFD>\nendbfchar\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  FontDoc d({
      {"<< /Type /Font /Subtype /TrueType /BaseFont /NoSuchFace /ToUnicode 5 0 R >>"},
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [3 /A] >> "
       "/ToUnicode 5 0 R >>"},
      {"", true, cmap},
  });
  auto* tt = d.font<PdfFontTrueType>(3);
  ASSERT_NE(tt, nullptr);
  // Confirms that the map was read, so that the text checked next comes from it and not from a
  // fallback.
  EXPECT_NE(tt->flags & TRUETYPE_TO_UNICODE, 0u);
  // 55349 and 56320 are 0xD835 and 0xDC00: both halves of the pair must arrive, not just the first
  // unit.
  EXPECT_EQ(decodeAll(tt, "\x01\x02"), "fi<55349><56320>");
  // The Type 1 class takes the glyph name's value over a lone U+FFFD.
  EXPECT_EQ(decodeAll(d.font(4), std::string("\x01\x03", 2)), "fiA");
}

TEST(SimpleFontText, GlyphNameTextWithoutToUnicode) {
  FontDoc d({{"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
              "/Differences [1 /fi /ffi /emdash /g123] >> >>"}});
  PdfFont* f = d.font(3);
  // With the standard outlines not loaded and no system face, names still
  // give their text; an unknown name gives the code.
  EXPECT_EQ(decodeAll(f, "\x01\x02\x03"), "fiffi--");
}

TEST(SimpleFontText, NoCodeReadsPastTheString) {
  FontDoc d({{"<< /Type /Font /Subtype /TrueType /BaseFont /X >>"},
             {"<< /Type /Font /Subtype /Type1 /BaseFont /X >>"},
             {"<< /Type /Font /Subtype /Type3 >>"}});
  for (int32_t n : {3, 4, 5}) {
    PdfFont* f = d.font(n);
    ASSERT_NE(f, nullptr);
    // Forces two-byte reading on the TrueType font, so a code would want one byte more than the
    // string has.
    if (n == 3) f->flags |= TRUETYPE_TWO_BYTE;  // as for a GB1 font without its Unicode map
    // Exactly one byte on the heap: the sanitizer sees any read beyond it.
    std::unique_ptr<uint8_t[]> one(new uint8_t[1]{0xB0});
    // Starts at -1 so that a font which leaves the value unset fails the check.
    int32_t used = -1, unicode = 0, units = 0;
    uint16_t text[4] = {};
    f->decodeNextChar(one.get(), 1, &used, &unicode, text, &units);
    EXPECT_EQ(used, 1) << n;
    // With nothing remaining, 0 bytes are reported as used; decodeAll ends on that value.
    f->decodeNextChar(one.get(), 0, &used, &unicode, text, &units);
    EXPECT_EQ(used, 0) << n;
  }
}

TEST(BaseFontAndDescriptor, NamesAndVerticalMetrics) {
  // Objects 3 to 6 and 10 are about names, 7 to 9 about the descriptor's vertical metrics.
  FontDoc d({
      {"<< /Type /Font /Subtype /TrueType /BaseFont /TimesNewRomanPSMT >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Arial-BoldMT >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+ArialMT >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /MT >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /X /FontDescriptor << /Ascent 300 /Descent -100 /Flags 32.4 "
       "/ItalicAngle -11.6 >> >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /X /FontDescriptor << /Ascent 700 /Descent -300 >> >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont /X /FontDescriptor << /Ascent -5 >> >>"},
      {"<< /Type /Font /Subtype /TrueType /BaseFont (Str Name) >>"},
  });
  // The PSMT or MT ending is removed before the standard metrics are chosen, so Arial-BoldMT
  // becomes Arial-Bold and measures as Helvetica-Bold. A name with a subset prefix is left whole,
  // ending included, and a name that is nothing but the ending becomes empty, not null.
  EXPECT_STREQ(d.font(3)->baseFontName(), "TimesNewRoman");
  EXPECT_EQ(d.font(3)->stdMetrics, stdFontMetrics(kStdTimesRoman));
  EXPECT_STREQ(d.font(4)->baseFontName(), "Arial-Bold");
  EXPECT_EQ(d.font(4)->stdMetrics, stdFontMetrics(kStdHelveticaBold));
  EXPECT_STREQ(d.font(5)->baseFontName(), "ABCDEF+ArialMT");
  EXPECT_STREQ(d.font(6)->baseFontName(), "");
  const FontDescriptor& small = d.font(7)->descriptor;
  // An ascent of 300 and a descent of -100 span 400 and are scaled to span 1000: 300 * 1000 / 400
  // = 750 and -250. The pair 700 and -300 already spans 1000 and stays as it is.
  EXPECT_EQ(small.ascent, fixedFromInt(750));
  EXPECT_EQ(small.descent, fixedFromInt(-250));
  // Real numbers are accepted where integers are expected and rounded to the nearest: 32.4 to 32
  // and -11.6 to -12.
  EXPECT_EQ(small.flags, 32);
  EXPECT_EQ(small.italicAngle, fixedFromInt(-12));
  EXPECT_EQ(d.font(8)->descriptor.ascent, fixedFromInt(700));
  EXPECT_EQ(d.font(8)->descriptor.descent, fixedFromInt(-300));
  // A negative ascent with no descent is not usable, so both values are replaced by the defaults
  // 880 and -120.
  EXPECT_EQ(d.font(9)->descriptor.ascent, fixedFromInt(880));
  EXPECT_EQ(d.font(9)->descriptor.descent, fixedFromInt(-120));
  EXPECT_STREQ(d.font(10)->baseFontName(), "Str Name");
}

TEST(FaceSelection, NamesLongerThanAnyBufferAndTables) {
  // 600 bytes of name with style endings: stripped in place, looked up,
  // and nothing is found (the registry has no faces).
  const std::string longName = std::string(600, 'N') + ",Bold-Italic";
  FontDoc d({{"<< /Type /Font /Subtype /TrueType /BaseFont /" + longName + " >>"}});
  PdfFont* f = d.font(3);
  ASSERT_NE(f, nullptr);
  // The name is 600 + 12 = 612 bytes and is reported whole, without being cut to a fixed size.
  EXPECT_EQ(std::strlen(f->baseFontName()), longName.size());
  EXPECT_EQ(f->face, nullptr);

  // Different spellings of one family share an index, with the style after a comma taken into
  // account. A mere beginning of a name, such as "Zapf", does not match.
  EXPECT_EQ(stdFontAliasIndex("Arial,BoldItalic"), 6);
  EXPECT_EQ(stdFontAliasIndex("TimesNewRomanPSMT,Italic"), 12);
  EXPECT_EQ(stdFontAliasIndex("ZapfDingbats"), 13);
  EXPECT_EQ(stdFontAliasIndex("Zapf"), -1);
  // The family is recognized even between a subset prefix and a suffix.
  EXPECT_EQ(isTrickyFontFamily("ABCDEF+MingLiU-ExtB"), 1);
  EXPECT_EQ(isTrickyFontFamily("HuaTianKaiTi"), 0);  // the question mark is part of the name
  EXPECT_EQ(isTrickyFontFamily("HuaTianKaiTi?"), 1);
}

std::string deflated(const std::string& data) {
  // On entry n is the room available, at least what the worst case needs; compress2 replaces it
  // with the size used, to which the string is then cut.
  uLongf n = compressBound(data.size());
  std::string out(n, '\0');
  // A fatal assertion is not possible in a function that returns a value, so this one lets the
  // function go on.
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
                      data.size(), 9),
            Z_OK);
  out.resize(n);
  return out;
}

TEST(EmbeddedProgram, OverTheLimitIsRefusedNotCut) {
  // A "program" one byte past 16 MiB, and one that FreeType cannot open: no
  // embedded face either way; the nameless font keeps no made-up name.
  const std::string big = deflated(std::string(kMaxFontProgram + 1, '\0'));
  // The zeros compress to a small fraction of their size, so the limit can be noticed only while
  // inflating, not from the length of the stream. Object 3 points to that stream as 5, and object
  // 4 to the plain text in 6.
  FontDoc d({
      {"<< /Type /Font /Subtype /TrueType /BaseFont /Big /FontDescriptor << /FontFile2 5 0 R >> >>"},
      {"<< /Type /Font /Subtype /Type3 /FontDescriptor << /FontFile 6 0 R >> >>"},
      {"/Filter /FlateDecode", true, big},
      {"", true, "not a font program"},
  });
  const FontDescriptor& a = d.font(3)->descriptor;
  EXPECT_EQ(a.embeddedFace, nullptr);
  EXPECT_FALSE(a.fontProgram);
  // The reference to the program is kept even though the program was refused.
  EXPECT_EQ(a.fontFileRef.objNum, 5);
  PdfFont* t3 = d.font(4);
  EXPECT_EQ(t3->descriptor.embeddedFace, nullptr);
  EXPECT_FALSE(t3->descriptor.fontProgram);
  // Null, because the dictionary has no BaseFont at all; a name stripped down to nothing is an
  // empty string instead.
  EXPECT_EQ(t3->baseFontName(), nullptr);
}

TEST(Type3Font, WidthsThroughTheFontMatrixAndCodesOfCharProcs) {
  FontDoc d({
      {"<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 65 /LastChar 66 "
       "/Widths [500 250] /CharProcs << /A 6 0 R /g1 6 0 R >> /FontDescriptor << /MissingWidth 300 >> >>"},
      {"<< /Type /Font /Subtype /Type3 /FontMatrix [0 0.002 -0.002 0 0 0] /Widths [500] "
       "/Encoding << /Differences [0 /g0 /g1] >> >>"},
      {"<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0.001 0 0.001 0 0] /Widths [1000] >>"},
      {"", true, "0 0 m 1 1 l f"},
  });
  auto* a = d.font<PdfFontType3>(3);
  CharMetrics m;
  // Widths are in glyph space and pass through the font matrix: 500 * 0.001 = 0.5.
  a->getCharMetrics(65, &m);
  EXPECT_NEAR(fixedToFloat(m.advance), 0.5f, 0.0001f);
  a->getCharMetrics(67, &m);
  // Code 67 is past LastChar, so MissingWidth applies, counted in thousandths.
  EXPECT_EQ(m.advance, fixedMul(fixedFromInt(300), kThousandth));
  // Without an Encoding, codes come from the names in CharProcs: /A supplies the character for 65.
  EXPECT_EQ(a->codeUnicodes[65], 'A');
  auto* rotated = d.font<PdfFontType3>(4);
  rotated->getCharMetrics(0, &m);
  // The matrix turns the width (500, 0) into (0, 1), so the advance is the length of the
  // transformed vector; its x part alone would be 0. With no FirstChar, the array starts at code
  // 0.
  EXPECT_NEAR(fixedToFloat(m.advance), 1.0f, 0.0001f);
  // Neither code has a character name, so each gives its own value as text. The explicit length of
  // 2 is needed because the first byte is zero.
  EXPECT_EQ(decodeAll(rotated, std::string("\x00\x41", 2)), std::string("\0A", 2));
  auto* sheared = d.font<PdfFontType3>(5);
  sheared->getCharMetrics(0, &m);
  // 1000 units become the vector (1, 1), whose length is the square root of 2.
  EXPECT_NEAR(fixedToFloat(m.advance), 1.41421f, 0.0001f);
  EXPECT_EQ(a->copyToDocument(d.doc()), nullptr);
}

}  // namespace
}  // namespace vex
