// Glyph outlines to path nodes (start points, quadratic runs, cubic pairs,
// a cubic control point left alone at a contour's end) and the standard-font
// outline files, well-formed and broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fonts/face/font_face.h"
#include "fonts/outline/glyph_path.h"
#include "fonts/outline/std_font_files.h"
#include "fonts/outline/std_outlines.h"
#include "fonts/tables/std_metrics.h"
#include "test_outline.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace outlinetest;

// Node types and end points in outline units (scale 16384 = identity).
std::string nodes(Outline o) {
  GlyphPathBuilder b;
  b.scaleX = b.scaleY = 16384;
  pathInit(b.path);
  GlyphOutline g = o.view();
  outlineToPath(&g, &b);
  std::string out;
  for (int32_t i = 0; i < b.path.count; ++i) {
    const PathNode& n = b.path.nodes[i];
    const char* kinds = "MLQCZ";
    out += kinds[n.type];
    if (n.type != PATH_CLOSE) out += "(" + std::to_string(n.x) + "," + std::to_string(n.y) + ")";
  }
  pathReset(b.path);
  return out;
}

TEST(OutlineToPath, ContourShapes) {
  // Triangle of on-curve points: move, lines to the other points, close.
  EXPECT_EQ(nodes({{0, 0, 10, 0, 0, 10}, {ON, ON, ON}, {2}}), "M(0,0)L(10,0)L(0,10)Z");
  // A single point: only the move (two nodes or fewer get no close).
  EXPECT_EQ(nodes({{5, 5}, {ON}, {0}}), "M(5,5)");
  // quad, quad, on, quad: starts at the midpoint of the first and last
  // points, quadratic runs meet at midpoints, and the last control point
  // curves back to the start.
  EXPECT_EQ(nodes({{0, 0, 10, 0, 10, 10, 0, 10}, {QUAD, QUAD, ON, QUAD}, {3}}),
            "M(0,5)Q(0,0)L(5,0)Q(10,0)L(10,10)Q(0,10)L(0,5)Z");
  // First point on-curve, last a quadratic control point: closes with a
  // quadratic to the first point.
  EXPECT_EQ(nodes({{0, 0, 10, 0, 10, 10}, {ON, ON, QUAD}, {2}}), "M(0,0)L(10,0)Q(10,10)L(0,0)Z");
  // Two cubic control points after the last on-curve point: a cubic to the
  // start point.
  EXPECT_EQ(nodes({{0, 0, 10, 0, 10, 10, 0, 10}, {ON, ON, CUBIC, CUBIC}, {3}}),
            "M(0,0)L(10,0)C(10,10)C(0,10)L(0,0)Z");
  // One cubic control point alone at the end: the curve closes to the start
  // point without reading past the contour (or the points array).
  EXPECT_EQ(nodes({{0, 0, 10, 0, 10, 10}, {ON, ON, CUBIC}, {2}}), "M(0,0)L(10,0)C(10,10)C(10,10)L(0,0)Z");
  // Two contours.
  EXPECT_EQ(nodes({{0, 0, 1, 0, 1, 1, 5, 5, 6, 5, 6, 6}, {ON, ON, ON, ON, ON, ON}, {2, 5}}),
            "M(0,0)L(1,0)L(1,1)ZM(5,5)L(6,5)L(6,6)Z");
  // Contour ends out of order or past the points stop the walk.
  EXPECT_EQ(nodes({{0, 0, 1, 0, 1, 1}, {ON, ON, ON}, {2, 9}}), "M(0,0)L(1,0)L(1,1)Z");
  EXPECT_EQ(nodes({{0, 0, 1, 0, 1, 1}, {ON, ON, ON}, {7}}), "");
}

TEST(OutlineToPath, ScaleOffsetAndTheType1Lift) {
  Outline o{{16384, -16384, 0, 0, 100, 100}, {ON, ON, ON}, {2}};
  GlyphOutline g = o.view();
  GlyphPathBuilder b;
  b.scaleX = fixedFromInt(12);
  b.scaleY = fixedFromInt(-12);
  b.offsetX = fixedFromInt(100);
  b.offsetY = fixedFromInt(200);
  pathInit(b.path);
  outlineToPath(&g, &b);
  ASSERT_EQ(b.path.count, 4);
  EXPECT_EQ(b.path.nodes[0].x, fixedFromInt(112));
  EXPECT_EQ(b.path.nodes[0].y, fixedFromInt(212));
  pathReset(b.path);
  const int32_t lifted[2] = {0, static_cast<int32_t>(0xFFF70000u)};
  b.scaleX = b.scaleY = 16384;
  b.offsetX = b.offsetY = 0;
  outlineToPathType1(&g, lifted, &b);
  EXPECT_EQ(b.path.nodes[1].y, 0x83000);
  pathReset(b.path);
  const int32_t plain[2] = {0, -100};
  outlineToPathType1(&g, plain, &b);
  EXPECT_EQ(b.path.nodes[1].y, 0);
  pathReset(b.path);
  outlineToPath(nullptr, &b);
  EXPECT_EQ(b.path.count, 0);
}

void put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>(v >> 8 & 0xFF));
}
void put32(std::string* s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// An outline file of one character (U+0041, key 7) whose glyph is a
// triangle; corrupt() may change the bytes afterwards.
std::string oneGlyphFile(uint32_t offsetDelta = 0, int16_t contourEnd = 2, uint16_t glyphCount = 1) {
  std::string f;
  put16(&f, 1);
  put32(&f, 0x41);
  put16(&f, 7);
  put16(&f, 0);
  put16(&f, glyphCount);
  const uint32_t dataAt = static_cast<uint32_t>(f.size() + 8 * glyphCount);
  for (uint16_t i = 0; i < glyphCount; ++i) {
    put16(&f, 7 + i);
    put16(&f, 0);
    put32(&f, i == 0 ? dataAt + offsetDelta : 0);
  }
  put16(&f, 1);
  put16(&f, 3);
  put16(&f, static_cast<uint16_t>(contourEnd));
  f += std::string("\x01\x01\x01", 3);
  for (int32_t v : {0, 0, 100, 0, 0, 100}) put32(&f, static_cast<uint32_t>(v));
  return f;
}

std::string writeTemp(const std::string& bytes) {
  static int32_t n = 0;
  const std::string path = testsupport::scratchDir() + "/outline" + std::to_string(n++) + ".stdfont";
  EXPECT_TRUE(testsupport::writeFile(path, bytes));
  return path;
}

TEST(StdOutlineFile, LoadLookupUnloadAndBrokenFiles) {
  const int32_t slot = kStdCourierOblique;
  const StdOutlineSlot* s = &stdFontMetrics(slot)->outline;
  unloadStdFontOutlines(slot);
  ASSERT_EQ(loadStdFontOutlines(slot, writeTemp(oneGlyphFile()).c_str()), 1);
  EXPECT_EQ(stdOutlineKey(s, 0x41), 7);
  EXPECT_EQ(stdOutlineKey(s, 0x42), 0);
  const GlyphOutline* g = stdOutlineGlyph(s, 7);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->nPoints, 3);
  EXPECT_EQ(g->points[2], 100);
  EXPECT_EQ(stdOutlineGlyph(s, 8), nullptr);
  // A second file does not replace the first until the slot is emptied.
  ASSERT_EQ(loadStdFontOutlines(slot, writeTemp(oneGlyphFile(0, 2, 2)).c_str()), 1);
  EXPECT_EQ(s->glyphCount, 1);
  unloadStdFontOutlines(slot);
  EXPECT_FALSE(s->loaded());
  ASSERT_EQ(loadStdFontOutlines(slot, writeTemp(oneGlyphFile(0, 2, 2)).c_str()), 1);
  EXPECT_EQ(s->glyphCount, 2);
  unloadStdFontOutlines(slot);

  const std::string good = oneGlyphFile();
  std::string manyGlyphs = good;
  manyGlyphs[10] = 40;
  const std::vector<std::string> broken = {
      "",
      good.substr(0, 5),                 // inside the character entries
      good.substr(0, good.size() - 3),   // inside the points
      oneGlyphFile(1000),                // glyph offset past the end
      oneGlyphFile(0, 9),                // contour end beyond the points
      manyGlyphs,                        // more glyph entries than the file holds
  };
  for (size_t i = 0; i < broken.size(); ++i) {
    EXPECT_EQ(loadStdFontOutlines(slot, writeTemp(broken[i]).c_str()), 0) << i;
    EXPECT_FALSE(s->loaded()) << i;
  }
  EXPECT_EQ(loadStdFontOutlines(slot, "/nonexistent/file.stdfont"), 0);
  EXPECT_EQ(loadStdFontOutlines(slot, nullptr), 0);
  EXPECT_EQ(loadStdFontOutlines(14, writeTemp(good).c_str()), 0);
  EXPECT_EQ(loadStdFontOutlines(-1, writeTemp(good).c_str()), 0);
  unloadStdFontOutlines(99);
}

TEST(StdOutlineFile, DeferredFolderLoadsEachSlotOnceOnDemand) {
  const int32_t slot = kStdCourierOblique;
  const StdOutlineSlot* s = &stdFontMetrics(slot)->outline;
  unloadStdFontOutlines(slot);
  const std::string dir = testsupport::scratchDir() + "/deferred";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(testsupport::writeFile(dir + "/" + stdFontFiles()[slot].fileName, oneGlyphFile()));
  deferStdFontOutlineDir(dir.c_str());
  EXPECT_FALSE(s->loaded());  // nothing is read before a font asks
  // Several threads asking at once: one load, every caller sees it.
  std::vector<std::thread> threads;
  for (int32_t i = 0; i < 4; ++i) threads.emplace_back([] { requireStdFontOutlines(kStdCourierOblique); });
  for (std::thread& t : threads) t.join();
  ASSERT_TRUE(s->loaded());
  EXPECT_EQ(s->glyphCount, 1);
  EXPECT_EQ(stdOutlineKey(s, 0x41), 7);
  // A slot is tried once per folder setting; setting it again retries.
  unloadStdFontOutlines(slot);
  requireStdFontOutlines(slot);
  EXPECT_FALSE(s->loaded());
  deferStdFontOutlineDir(dir.c_str());
  requireStdFontOutlines(slot);
  EXPECT_TRUE(s->loaded());
  unloadStdFontOutlines(slot);
  // A folder without the file, no folder, indices outside the table.
  deferStdFontOutlineDir((dir + "/missing").c_str());
  requireStdFontOutlines(slot);
  EXPECT_FALSE(s->loaded());
  deferStdFontOutlineDir(nullptr);
  requireStdFontOutlines(slot);
  requireStdFontOutlines(-1);
  requireStdFontOutlines(kStdFontCount);
  EXPECT_FALSE(s->loaded());
}

TEST(StdOutlineFile, TheBuiltFilesCoverTheirFonts) {
  const int32_t loaded = [] {
    int32_t n = 0;
    for (int32_t i = 0; i < kStdFontCount; ++i) {
      unloadStdFontOutlines(i);
      static const char* const kFiles[] = {"Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
                                           "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique",
                                           "Helvetica-Oblique", "Symbol", "Times-Roman", "Times-Bold",
                                           "Times-BoldItalic", "Times-Italic", "ZapfDingbats"};
      n += loadStdFontOutlines(i, (std::string(VEX_RESOURCE_DIR "/stdfonts/") + kFiles[i] + ".stdfont").c_str());
    }
    return n;
  }();
  ASSERT_EQ(loaded, kStdFontCount);
  // Letters by Unicode value, Symbol by its own codes (0x61 alpha), Dingbats
  // by the Mac Roman value of its codes (0x33 is a19).
  for (int32_t i = 0; i < kStdFontCount; ++i) {
    const StdOutlineSlot* s = &stdFontMetrics(i)->outline;
    EXPECT_GT(s->charCount, 180) << i;
    const uint32_t probe = i == kStdSymbol ? 0x61 : 0x41;
    const GlyphOutline* g = stdOutlineGlyph(s, stdOutlineKey(s, probe));
    ASSERT_NE(g, nullptr) << i;
    EXPECT_GT(g->nContours, 0) << i;
  }
  for (int32_t i = 0; i < kStdFontCount; ++i) unloadStdFontOutlines(i);
}

}  // namespace
}  // namespace vex
