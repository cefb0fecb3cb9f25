// Subsets of real fonts checked by independent readers: fontTools decompiles
// every table, finds the used glyphs byte-identical (raw writer) or simple
// (face writer), the checksums right and the cmap as in the source; FreeType
// loads the file, every used glyph and every used code.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/io_stream.h"
#include "base/utf.h"
#include "fonts/embed/code_range_set.h"
#include "fonts/embed/subset_writer.h"
#include "fonts/embed/truetype_subsetter.h"
#include "fonts/face/font_face.h"
#include "font_files.h"
#include "test_support.h"

namespace vex {
namespace {

// One font and the text to subset it by. The face index selects a font within a collection, and
// the text must lead to at least six used glyphs or the test stops.
struct FontCase {
  const char* file;
  int32_t face;
  const char* text;  // UTF-8
};

const FontCase kCases[] = {
    {"DejaVuSans.ttf", 0, "Hello, World! office \xC3\x85\xC3\xA9\xC3\xA7\xC3\xB1 \xE1\xBB\x87\xC7\xBA \xCE\xA9\xCF\x80 "
                          "\xD0\x96\xD0\xB6 \xEF\xAC\x81 \xF0\x9D\x94\xB8 \xE2\x82\xAC"},
    {"ipag.ttf", 0, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88"
                    "\xE3\x80\x81\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A\xE3\x80\x82 ABC \xF0\xA0\x80\x8B"},
    {"wqy-zenhei.ttc", 1, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\x93\xE6\xB5\x8B\xE8\xAF\x95\xEF\xBC\x8C"
                          "\xE6\xB1\x89\xE5\xAD\x97\xE3\x80\x82 abc \xC3\xA0"},
    {"Amiri-Regular.ttf", 0, "\xD8\xA8\xD8\xB3\xD9\x85 \xD8\xA7\xD9\x84\xD9\x84\xD9\x87 \xD8\xA7\xD9\x84\xD8\xB1\xD8\xAD"
                             "\xD9\x85\xD9\x86 abc \xEF\xBB\xBB \xEF\xB7\xB2"},
};

// Converts by way of UTF-16. UTF-8 never yields more UTF-16 units than it has bytes, so strlen is
// room enough, and the extra unit holds the closing zero. A four-byte character becomes two units
// and then one code point.
std::vector<uint32_t> codePoints(const char* utf8) {
  std::vector<uint16_t> units(std::strlen(utf8) + 1);
  const int32_t n = utf8ToUtf16(utf8, units.data(), static_cast<int32_t>(units.size()) - 1);
  std::vector<uint32_t> cps(units.size() + 1);
  units[n] = 0;
  const int32_t m = utf16ToUtf32(units.data(), cps.data(), n);
  cps.resize(m);
  return cps;
}

// Gives decimal numbers with commas between, such as "65,66", as one argument for the checking
// script; an empty list gives an empty string.
std::string joined(const std::vector<uint32_t>& v) {
  std::string s;
  for (uint32_t x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
  return s;
}

// Frees the library on every way out of a scope, including a failed ASSERT. FT_Done_FreeType also
// frees faces still open in it, so a return before FT_Done_Face leaks nothing.
struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() { FT_Init_FreeType(&lib); }
  ~FtLibrary() { FT_Done_FreeType(lib); }
};

// FreeType opens the subset, loads every used glyph and maps every code to
// the glyph the subsetter gives.
void checkWithFreeType(const std::vector<uint8_t>& bytes, const TrueTypeSubsetter& sub,
                       const std::vector<uint32_t>& codes, const std::vector<uint32_t>& used) {
  FtLibrary ft;
  FT_Face face = nullptr;
  // FreeType reads from the caller's buffer without copying it, so bytes must outlive the face. A
  // failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(FT_New_Memory_Face(ft.lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face), 0);
  // The subset keeps the source's glyph count and numbering, which is why ids from the subsetter
  // can be used directly in the new file.
  EXPECT_EQ(face->num_glyphs, sub.numGlyphs());
  ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
  // FT_LOAD_NO_SCALE loads outlines in font units, so no character size has to be set first.
  for (uint32_t g : used) EXPECT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE), 0) << "glyph " << g;
  for (uint32_t c : codes) EXPECT_EQ(FT_Get_Char_Index(face, c), sub.glyphForCodePoint(c)) << "code " << c;
  FT_Done_Face(face);
}

class SubsetFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(SubsetFonts, WritersPassIndependentReaders) {
  const FontCase& fc = GetParam();
  const std::string path = testfonts::fontFile(fc.file);
  if (path.empty()) GTEST_SKIP() << fc.file << " not installed";
  FileStream source(path.c_str(), 1);
  ASSERT_NE(source.file, nullptr);
  TrueTypeSubsetter sub;
  ASSERT_EQ(sub.loadAny(&source, fc.face), Status::ok) << "code " << sub.loadCode;

  const std::vector<uint32_t> codes = codePoints(fc.text);
  CodeRangeSet chars;
  // Each code goes to two places: marking decides which glyphs keep their data, while chars
  // decides which codes the new cmap lists.
  for (uint32_t c : codes) {
    sub.markCharUsed(c);
    ASSERT_EQ(chars.add(c), Status::ok);
  }
  std::vector<uint32_t> used;
  // The list is read back from the subsetter instead of being built from the codes, so it also
  // holds glyph 0 and the components of composites.
  for (uint32_t g = 0; g < sub.numGlyphs(); ++g) {
    if (sub.isGlyphUsed(static_cast<uint16_t>(g))) used.push_back(g);
  }
  ASSERT_GT(used.size(), 5u);

  // Declared before face, so it is destroyed after it.
  FtLibrary ft;
  FontFace face;
  openFaceFromPath(&face, path.c_str(), fc.face, ft.lib, 1);
  ASSERT_NE(face.ftFace, nullptr);

  // Both writers run on the same subsetter with the same marks, so their results can be held
  // against the same used and codes lists.
  for (const char* mode : {"raw", "face"}) {
    SCOPED_TRACE(mode);
    GrowableMemoryStream out;
    const bool raw = std::string(mode) == "raw";
    // The raw writer works from the subsetter alone; the other also takes the opened face.
    ASSERT_EQ(raw ? writeSubsetFontRaw(&sub, &out, &chars) : writeSubsetFont(&sub, &out, &face, &chars), Status::ok);
    ASSERT_EQ(sub.tables->totalSize, out.end);
    std::vector<uint8_t> bytes(out.data, out.data + out.end);
    // The name carries font and mode, so no run overwrites another's file.
    const std::string file = testsupport::scratchDir() + "/" + fc.file + "." + mode + ".ttf";
    ASSERT_TRUE(testsupport::writeFile(file, bytes.data(), bytes.size()));

    std::string report;
    ASSERT_TRUE(testfonts::runOracle("subset_check.py",
                                     {path, std::to_string(fc.face), file, mode, joined(used), joined(codes)},
                                     &report))
        << report;
    // A successful run is not enough: the report must be free of errors and also say that
    // something was checked, so an empty report fails.
    EXPECT_EQ(report.find("ERR "), std::string::npos) << report;
    EXPECT_NE(report.find("CHECKED "), std::string::npos) << report;
    // Advances in thousandths are the source's hmtx advance * 1000 / upm,
    // 40 more for bold text.
    std::istringstream lines(report);
    std::string tag;
    int checked = 0;
    for (std::string line; std::getline(lines, line);) {
      unsigned g, adv, upm;
      // Lines of other kinds are skipped; an ADV line gives glyph, advance and units per em.
      if (std::sscanf(line.c_str(), "ADV %u %u %u", &g, &adv, &upm) != 3) continue;
      // The division truncates: advance 1229 at 2048 units per em gives 600, so style 1 expects
      // 640 and style 0x11 expects 600 again.
      EXPECT_EQ(sub.advanceWidth(static_cast<uint16_t>(g), 0), adv * 1000 / upm) << "glyph " << g;
      EXPECT_EQ(sub.advanceWidth(static_cast<uint16_t>(g), 1), adv * 1000 / upm + 40) << "glyph " << g;
      EXPECT_EQ(sub.advanceWidth(static_cast<uint16_t>(g), 0x11), adv * 1000 / upm) << "glyph " << g;
      ++checked;
    }
    // Without this count, a report lacking ADV lines would pass with no advance compared.
    EXPECT_EQ(checked, static_cast<int>(used.size()));
    checkWithFreeType(bytes, sub, codes, used);
    std::printf("%s face %d: %zu codes, %zu used glyphs of %u, %s subset %zu bytes (source %lld)\n", fc.file, fc.face,
                codes.size(), used.size(), sub.numGlyphs(), mode, bytes.size(),
                static_cast<long long>(source.getSize()));
  }
}

INSTANTIATE_TEST_SUITE_P(SystemFonts, SubsetFonts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FontCase>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "wqy-zenhei.ttc" becomes "wqy_zenhei_ttc". They must also be unique,
                           // so a second case for the same file would need its face index in the
                           // name.
                           std::string n = info.param.file;
                           for (char& c : n) {
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace vex
