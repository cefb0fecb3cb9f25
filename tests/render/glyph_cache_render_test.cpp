// Glyph paths kept by each font between drawings: pages of outline text (the
// standard fonts, embedded TrueType and Type 1, every render mode, spacing,
// scaling, rise and text matrices) drawn again, at other sizes, in other
// orders and in gray, with the fonts' kept glyphs in use, give the bytes of
// the same page drawn first in a document of its own.
#include <gtest/gtest.h>

#include <vector>

#include "document/pages/pdf_page.h"
#include "fixture_pages.h"
#include "page_oracle.h"
#include "test_support.h"

namespace vex {
namespace {

using namespace rendertest;

struct Drawing {
  double dpi;
  bool gray;
};

constexpr Drawing kDrawings[] = {{72, false}, {150, false}, {100, true}, {72, false}, {150, false}};

// Page index drawn in a document opened for it alone.
Pixels drawAlone(const char* fixture, int32_t index, const Drawing& d) {
  EngineContext engine;
  installTextDrawing(&engine, VEX_RESOURCE_DIR "/stdfonts");
  FixtureFile file;
  Pixels out;
  if (file.open(testsupport::fixturePath(fixture).c_str(), &engine) != OPEN_OK) return out;
  PdfPage* page = file.takePage(index);
  if (page == nullptr) return out;
  EXPECT_EQ(0, renderOurs(page, d.dpi, d.gray, &out));
  file.dropPage(page);
  return out;
}

TEST(GlyphCacheRender, PagesDrawnAgainGiveTheSameBytes) {
  const char* fixture = "render/text.pdf";
  EngineContext engine;
  installTextDrawing(&engine, VEX_RESOURCE_DIR "/stdfonts");
  FixtureFile file;
  ASSERT_EQ(OPEN_OK, file.open(testsupport::fixturePath(fixture).c_str(), &engine));
  const int32_t pages = file.pageCount();
  ASSERT_GT(pages, 0);
  std::vector<std::vector<Pixels>> alone(pages);
  for (int32_t i = 0; i < pages; ++i)
    for (const Drawing& d : kDrawings) alone[i].push_back(drawAlone(fixture, i, d));
  // Every page at every size, twice over, backwards, in one document: the
  // second round and the later sizes draw from the glyphs the first kept.
  for (int round = 0; round < 2; ++round)
    for (int32_t i = pages - 1; i >= 0; --i)
      for (size_t k = 0; k < std::size(kDrawings); ++k) {
        PdfPage* page = file.takePage(i);
        ASSERT_NE(page, nullptr);
        Pixels again;
        EXPECT_EQ(0, renderOurs(page, kDrawings[k].dpi, kDrawings[k].gray, &again));
        file.dropPage(page);
        ASSERT_GT(alone[i][k].width, 0);
        EXPECT_EQ(alone[i][k].width, again.width);
        EXPECT_EQ(alone[i][k].height, again.height);
        EXPECT_TRUE(alone[i][k].data == again.data) << "page " << i + 1 << " drawing " << k << " round " << round;
      }
}

}  // namespace
}  // namespace vex
