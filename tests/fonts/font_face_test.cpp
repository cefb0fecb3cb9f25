// Font faces over FreeType: unscaled outlines equal fontTools' glyph
// coordinates point by point, the style and cache rules, and faces that do
// not open.
#include "fonts/face/font_face.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "font_files.h"
#include "test_support.h"

namespace vex {
namespace {

// Owns one FreeType library per test. It is declared before the faces so that it is destroyed
// after them; FT_Done_FreeType also discards the faces still open in it.
struct Library {
  FT_Library lib = nullptr;
  Library() { FT_Init_FreeType(&lib); }
  ~Library() { FT_Done_FreeType(lib); }
};

TEST(FontFace, UnscaledOutlinesEqualFontTools) {
  const std::string path = testfonts::fontFile("DejaVuSans.ttf");
  if (path.empty()) GTEST_SKIP() << "DejaVu not installed";
  std::string text;
  ASSERT_TRUE(testfonts::runOracle("glyph_dump.py", {path, "1", "400"}, &text));
  Library lib;
  FontFace face;
  openFaceFromPath(&face, path.c_str(), 0, lib.lib, 1);
  ASSERT_NE(face.ftFace, nullptr);
  EXPECT_EQ(face.hasUnicodeCharmap, 1);
  EXPECT_STREQ(face.pathText(), path.c_str());
  std::istringstream lines(text);
  std::string line;
  int glyphs = 0;
  // Each line gives a glyph id, a contour count, the contour ends and the points. A line with only
  // the first two fields leaves both strings empty, which is also what an outline without contours
  // prints.
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    int gid, contours;
    std::string ends, points;
    in >> gid >> contours >> ends >> points;
    const GlyphOutline* o = getFaceGlyphOutlineUnscaled(&face, static_cast<uint32_t>(gid));
    ASSERT_NE(o, nullptr) << gid;
    ASSERT_EQ(o->nContours, contours) << gid;
    std::ostringstream e, p;
    for (int i = 0; i < o->nContours; ++i) e << (i ? "," : "") << o->contourEnds[i];
    // Points are stored as x, y pairs, so point i sits at 2i and 2i + 1. Bit 0 of a FreeType tag
    // is set for a point on the curve. An on-curve (0, 5) followed by an off-curve (3, 7) prints
    // as 0,5,1;3,7,0.
    for (int i = 0; i < o->nPoints; ++i) {
      p << (i ? ";" : "") << o->points[2 * i] << "," << o->points[2 * i + 1] << "," << (o->tags[i] & 1);
    }
    EXPECT_EQ(e.str(), ends) << gid;
    EXPECT_EQ(p.str(), points) << gid;
    ++glyphs;
  }
  // Without this, an oracle that printed nothing would let the loop pass with no glyph compared.
  EXPECT_GT(glyphs, 150);
}

TEST(FontFace, StylesAndCacheKeys) {
  const std::string path = testfonts::fontFile("DejaVuSans.ttf");
  if (path.empty()) GTEST_SKIP() << "DejaVu not installed";
  Library lib;
  FontFace face;
  openFaceFromPath(&face, path.c_str(), 0, lib.lib, 0);
  const uint32_t a = FT_Get_Char_Index(face.ftFace, 'A');
  const uint32_t space = FT_Get_Char_Index(face.ftFace, ' ');
  const GlyphOutline* plain = getFaceGlyphOutline(&face, a);
  ASSERT_NE(plain, nullptr);
  ASSERT_GT(plain->nPoints, 0);
  const int32_t plainX = plain->points[0];
  EXPECT_EQ(getFaceGlyphOutline(&face, a), plain);  // served from the cache
  EXPECT_EQ(face.cache.size(), 1);

  // Scaled and unscaled outlines of one glyph are cached apart.
  const GlyphOutline* units = getFaceGlyphOutlineUnscaled(&face, a);
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(face.cache.size(), 2);
  EXPECT_NE(getFaceGlyphOutline(&face, a)->points[0], units->points[0]);

  setFaceStyle(&face, 1, 0, 0);
  const GlyphOutline* bold = getFaceGlyphOutline(&face, a);
  // Plain, unscaled and bold make three entries: a style change adds outlines under a new key and
  // leaves the earlier ones held.
  EXPECT_EQ(face.cache.size(), 3);
  EXPECT_NE(bold->points[0], plainX);

  // Italic with and without the vertical shear: different outlines, different keys.
  setFaceStyle(&face, 0, 1, 0);
  const GlyphOutline* italic = getFaceGlyphOutline(&face, a);
  setFaceStyle(&face, 0, 1, 1);
  EXPECT_EQ(face.vertical, 1);  // DejaVu Sans has a GSUB table
  const GlyphOutline* italicVertical = getFaceGlyphOutline(&face, a);
  // The three earlier entries plus one for each italic variant.
  EXPECT_EQ(face.cache.size(), 5);
  EXPECT_NE(italic, italicVertical);

  // A glyph without contours is cached with no block.
  const GlyphOutline* blank = getFaceGlyphOutline(&face, space);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->nContours, 0);
  EXPECT_EQ(blank->points, nullptr);

  int32_t bearings[2] = {0, 0};
  // Back to the plain style, so that the point count can be compared with the first outline.
  setFaceStyle(&face, 0, 0, 0);
  const GlyphOutline* loaded = loadFaceGlyph(&face, a, bearings);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->nPoints, plain->nPoints);
  EXPECT_GT(bearings[1], 0);
  clearGlyphCache(&face);
  EXPECT_EQ(face.cache.size(), 0);
}

TEST(FontFace, CacheIndexServesEveryGlyphAndStaysBounded) {
  const std::string path = testfonts::fontFile("DejaVuSans.ttf");
  if (path.empty()) GTEST_SKIP() << "DejaVu not installed";
  Library lib;
  FontFace face;
  openFaceFromPath(&face, path.c_str(), 0, lib.lib, 0);
  ASSERT_NE(face.ftFace, nullptr);
  // Hundreds of glyphs in two styles: each is loaded once, and every later
  // ask (in another order) returns the same outline as loading it afresh.
  const uint32_t glyphs = 700;
  // Slot bold * glyphs + g - 1 holds the first x of a glyph: plain glyph 1 is at 0, bold glyph 1
  // at 700 and bold glyph 700 at 1399. Glyphs without points keep INT32_MIN, and the second pass
  // does not compare them.
  std::vector<int32_t> firstPoints(2 * glyphs, INT32_MIN);
  for (int32_t bold = 0; bold < 2; ++bold) {
    setFaceStyle(&face, bold, 0, 0);
    for (uint32_t g = 1; g <= glyphs; ++g) {
      const GlyphOutline* o = getFaceGlyphOutline(&face, g);
      ASSERT_NE(o, nullptr) << g;
      if (o->nPoints > 0) firstPoints[bold * glyphs + g - 1] = o->points[0];
    }
  }
  // Glyphs 1 to 700 in two styles make 1400 entries, blank glyphs included.
  ASSERT_EQ(face.cache.size(), static_cast<int32_t>(2 * glyphs));
  for (int32_t bold = 1; bold >= 0; --bold) {
    setFaceStyle(&face, bold, 0, 0);
    // The counter is unsigned, so the loop has to stop at 1; a test for g >= 0 would never fail.
    for (uint32_t g = glyphs; g >= 1; --g) {
      const GlyphOutline* o = getFaceGlyphOutline(&face, g);
      ASSERT_NE(o, nullptr) << g;
      if (o->nPoints > 0) {
        ASSERT_EQ(o->points[0], firstPoints[bold * glyphs + g - 1]) << g << " bold " << bold;
      }
      int32_t bearings[2];
      // Copied before the fresh load, so the comparison does not depend on the cached outline
      // staying valid through that call.
      const int32_t n = o->nPoints, x = n > 0 ? o->points[0] : 0;
      const GlyphOutline* fresh = loadFaceGlyph(&face, g, bearings);
      if (fresh != nullptr && n > 0) {
        ASSERT_EQ(fresh->points[0], x) << g;
      }
    }
  }
  // Neither the repeated asks nor the direct loads added entries.
  EXPECT_EQ(face.cache.size(), static_cast<int32_t>(2 * glyphs));
  EXPECT_GT(face.cacheBytes, 0u);
  // A small limit: the cache is emptied when the next outline would pass it,
  // and what it holds never passes it.
  clearGlyphCache(&face);
  EXPECT_EQ(face.cacheBytes, 0u);
  face.cacheLimitBytes = 4096;
  setFaceStyle(&face, 0, 0, 0);
  int32_t emptied = 0, last = 0;
  for (uint32_t g = 1; g <= 200; ++g) {
    const GlyphOutline* o = getFaceGlyphOutline(&face, g);
    ASSERT_NE(o, nullptr);
    ASSERT_LE(face.cacheBytes, face.cacheLimitBytes);
    // A new glyph normally raises the count by one, so a count that did not grow shows that the
    // cache was emptied first. Going from 5 entries to 1 counts, and so does staying at 1, hence
    // <= and not <. The first glyph goes from 0 to 1 and is not counted.
    if (face.cache.size() <= last) ++emptied;
    last = face.cache.size();
    EXPECT_EQ(getFaceGlyphOutline(&face, g), o);  // the newest is always held
  }
  EXPECT_GT(emptied, 3);
}

TEST(FontFace, VerticalNeedsAGsubTable) {
  const std::string ipa = testfonts::fontFile("ipag.ttf");
  if (ipa.empty()) GTEST_SKIP() << "IPAGothic not installed";
  Library lib;
  FontFace face;
  openFaceFromPath(&face, ipa.c_str(), 0, lib.lib, 1);
  setFaceStyle(&face, 0, 0, 1);
  EXPECT_EQ(face.vertical, 1);
  EXPECT_GT(face.gsub.features.size(), 0);
  // The features are already filled by the style call above; asking again still reports success.
  EXPECT_EQ(loadFaceGsub(&face), 1);

  // The same font from memory.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::readFile(ipa, bytes));
  FontFace mem;
  // The byte buffer is declared before the face and so outlives it; FreeType itself reads a memory
  // font in place.
  openFaceFromMemory(&mem, bytes.data(), static_cast<int32_t>(bytes.size()), lib.lib);
  ASSERT_NE(mem.ftFace, nullptr);
  EXPECT_STREQ(mem.pathText(), "");
  setFaceStyle(&mem, 0, 0, 1);
  EXPECT_EQ(mem.vertical, 1);

  // A face without GSUB stays horizontal but still takes the vertical shear.
  const std::string sans = testfonts::fontFile("DejaVuSans.ttf");
  // A plain return keeps the checks already made as the result, where a skip would report the
  // whole test as skipped.
  if (sans.empty()) return;
  std::vector<uint8_t> font;
  ASSERT_TRUE(testsupport::readFile(sans, font));
  // Bytes 4 and 5 of an sfnt file hold the table count, high byte first: 0x00 0x13 is 19. The
  // 16-byte directory records follow the 12-byte header, each starting with its tag, so record 2
  // begins at 12 + 32 = 44.
  const uint16_t tables = static_cast<uint16_t>((font[4] << 8) | font[5]);
  for (size_t i = 0; i < tables; ++i) {
    uint8_t* tag = font.data() + 12 + 16 * i;
    // Renaming the tag to GSUX hides the table from lookups while every offset and all table data
    // stay in place.
    if (std::memcmp(tag, "GSUB", 4) == 0) tag[3] = 'X';
  }
  FontFace plain;
  openFaceFromMemory(&plain, font.data(), static_cast<int32_t>(font.size()), lib.lib);
  const uint32_t a = FT_Get_Char_Index(plain.ftFace, 'A');
  setFaceStyle(&plain, 0, 1, 0);
  // Index 1 is the y of the first point, the coordinate in which the two shears are expected to
  // differ.
  const int32_t italicX = getFaceGlyphOutline(&plain, a)->points[1];
  setFaceStyle(&plain, 0, 1, 1);
  EXPECT_EQ(plain.vertical, 0);
  // The request is remembered separately from the outcome, which is how the shear can apply while
  // vertical stays 0.
  EXPECT_EQ(plain.verticalRequested, 1);
  EXPECT_NE(getFaceGlyphOutline(&plain, a)->points[1], italicX);
}

TEST(FontFace, FacesThatDoNotOpen) {
  Library lib;
  FontFace missing;
  openFaceFromPath(&missing, "/nonexistent/font.ttf", 0, lib.lib, 1);
  EXPECT_EQ(missing.ftFace, nullptr);
  // A failed open still leaves a use count of 1, while the path stays empty and the glyph calls
  // below return null.
  EXPECT_EQ(missing.refCount, 1);
  EXPECT_STREQ(missing.pathText(), "");
  EXPECT_EQ(getFaceGlyphOutline(&missing, 5), nullptr);
  EXPECT_EQ(getFaceGlyphOutlineUnscaled(&missing, 5), nullptr);
  int32_t b[2];
  EXPECT_EQ(loadFaceGlyph(&missing, 5, b), nullptr);
  // Asking for every style on a face that did not open has to be harmless, and there is no GSUB
  // table to load afterwards.
  setFaceStyle(&missing, 1, 1, 1);
  EXPECT_EQ(loadFaceGsub(&missing), 0);
  const uint8_t junk[] = {1, 2, 3, 4, 5};
  FontFace bad;
  openFaceFromMemory(&bad, junk, sizeof junk, lib.lib);
  EXPECT_EQ(bad.ftFace, nullptr);
  EXPECT_EQ(bad.owned, 1);
  // Closing also works on a face that never opened and takes its use count to zero.
  closeFontFace(&bad);
  EXPECT_EQ(bad.refCount, 0);
}

}  // namespace
}  // namespace vex
