// The viewer page's record, block division, grid, conversions and block
// mode, with the worked examples of its geometry in one table each, and the
// hostile sizes and stale results it must survive.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/geometry.h"
#include "viewer/vn_block.h"
#include "viewer/vn_cache.h"
#include "viewer/vn_page.h"
#include "viewer_test_support.h"

using namespace vex;
using namespace vex::viewertest;

namespace {

// A page with its configuration handle, destroyed at the end of the test
// with every handed-out record freed as the application would.
struct PageUnderTest {
  PageUnderTest(DocHandle* doc, int32_t index, int32_t cw, int32_t ch, bool gray = false) : config{gray} {
    page = newTestPage(doc, index, cw, ch, &config, host);
  }
  ~PageUnderTest() {
    if (page != nullptr) destroyViewerPage(page, listener, host);
    for (VNCache* c : listener.allDeallocated) destroyCell(c);
    for (VNBlock* b : listener.allBlocksDeallocated) destroyBlock(b, host);
  }
  FakeConfig config;
  FakeHost host;
  RecordingListener listener;
  VNPage* page = nullptr;
};

Fixed26 fx(float v) { return fixedFromFloat(v); }

TEST(ViewerPage, CreateMakesCellSidesEvenAndBlocksAtLeast100) {
  BlankDoc d(612, 792);
  ASSERT_TRUE(d.ok());
  struct Case {
    int32_t cw, ch, cellWidth, cellHeight, blockSize;
  } cases[] = {{99, 50, 100, 50, 100}, {51, 51, 52, 52, 100}, {250, 7, 250, 8, 250}, {1, 1, 2, 2, 100}};
  for (const Case& c : cases) {
    PageUnderTest p(d.doc(), 0, c.cw, c.ch);
    ASSERT_NE(p.page, nullptr);
    EXPECT_EQ(p.page->cellWidth, c.cellWidth) << c.cw;
    EXPECT_EQ(p.page->cellHeight, c.cellHeight) << c.ch;
    EXPECT_EQ(p.page->blockSize, c.blockSize) << c.cw;
  }
}

TEST(ViewerPage, CellSideOfZeroOrLessIsRefused) {
  BlankDoc d(612, 792);
  const int32_t sides[][2] = {{0, 10}, {10, 0}, {-2, 10}, {10, -7}, {INT32_MIN, 4}};
  for (const auto& s : sides) {
    PageUnderTest p(d.doc(), 0, s[0], s[1]);
    EXPECT_EQ(p.page, nullptr) << s[0] << " x " << s[1];
    // Nothing was kept of the configuration.
    EXPECT_EQ(p.host.objectsReleased.load(), 1);
  }
}

TEST(ViewerPage, BlockDivisionExamples) {
  struct Case {
    const char* w;
    const char* h;
    int32_t cellWidth;
    int32_t wide, count, lastLength;
    Fixed26 scale;  // -1: the quotient blockSize / short side
  } cases[] = {
      {"612", "792", 100, 0, 1, 130, -1},       // letter: 100/612, L = 130
      {"500", "500", 100, 0, 1, 100, -1},       // square: along y, one block
      {"612", "2000", 100, 0, 3, 127, -1},      // tall: L = 327
      {"2000", "612", 100, 1, 3, 127, -1},      // wide: strips along x
      {"0", "792", 100, 0, 1, 130, -1},         // a zero side: the page is letter paper
      {"612", "0", 100, 0, 1, 130, -1},
      {"0.01", "14400", 100, 0, 1, 100, 0},     // a sliver past the block bound
  };
  for (const Case& c : cases) {
    BlankDoc d(c.w, c.h);
    ASSERT_TRUE(d.ok()) << c.w << " x " << c.h;
    PageUnderTest p(d.doc(), 0, c.cellWidth, c.cellWidth);
    ASSERT_NE(p.page, nullptr);
    const VNPage* pg = p.page;
    EXPECT_EQ(pg->wide, c.wide) << c.w << " x " << c.h;
    ASSERT_EQ(pg->blockCount, c.count) << c.w << " x " << c.h;
    const Fixed26 shortSide = pg->wide ? pg->pageHeight : pg->pageWidth;
    EXPECT_EQ(pg->blockScale, c.scale < 0 ? fixedDiv(fixedFromInt(100), shortSide) : c.scale);
    for (int32_t k = 0; k < pg->blockCount; k++) {
      const VNBlock* b = pg->blocks[k];
      EXPECT_EQ(b->length, k + 1 < pg->blockCount ? 100 : c.lastLength) << k;
      EXPECT_EQ(b->thickness, 100);
      EXPECT_EQ(pg->wide ? b->x : b->y, 100 * k);
      EXPECT_EQ(b->status.load(), BLOCK_IDLE);
      EXPECT_EQ(b->bitmapConfig, pg->bitmapConfig);
    }
  }
}

TEST(ViewerPage, GridExamples) {
  struct Case {
    const char* w;
    bool force;
    int32_t columns, rows, lastWidth;
  } cases[] = {
      {"1000", false, 1, 1, 1000},  // not past 4 cells: a single cell
      {"1001", false, 4, 2, 251},   // a small remainder widens the last column
      {"1130", false, 5, 2, 130},   // past half a cell: a narrower last column
      {"300", true, 1, 2, 300},     // force builds a grid for a small page
  };
  for (const Case& c : cases) {
    BlankDoc d(c.w, "400");
    PageUnderTest p(d.doc(), 0, 250, 250);
    ASSERT_NE(p.page, nullptr);
    layoutPage(p.page, 0, 0, 1.0f);
    clipsPage(p.page, p.listener, c.force);
    ASSERT_EQ(p.page->columns, c.columns) << c.w;
    ASSERT_EQ(p.page->rows, c.rows) << c.w;
    const VNCache* last = p.page->cells[c.columns - 1];
    EXPECT_EQ(last->w, c.lastWidth) << c.w;
    EXPECT_EQ(last->x, (c.columns - 1) * 250) << c.w;
    if (c.rows == 1) EXPECT_EQ(last->h, 400);
  }
}

TEST(ViewerPage, ClipsRebuildsOnlyWhenLayoutChangedTheSize) {
  BlankDoc d(612, 792);
  PageUnderTest p(d.doc(), 0, 200, 200);
  layoutPage(p.page, 0, 0, 1.0f);
  clipsPage(p.page, p.listener, false);
  ASSERT_EQ(p.page->columns * p.page->rows, 1);
  VNCache* first = p.page->cells[0];
  clipsPage(p.page, p.listener, true);  // not outdated: nothing happens
  EXPECT_EQ(p.page->cells[0], first);
  layoutPage(p.page, 5, 5, 1.0001f);  // same rounded size: the grid stays
  EXPECT_EQ(p.page->gridOutdated, 0);
  layoutPage(p.page, 5, 5, 2.0f);
  clipsPage(p.page, p.listener, false);
  EXPECT_EQ(p.page->width, 1224);
  EXPECT_EQ(p.page->height, 1584);
  ASSERT_EQ(p.listener.deallocated.size(), 1u);  // the old grid's cell
  EXPECT_EQ(p.listener.deallocated[0], first);
}

TEST(ViewerPage, BottomRightCellOfALetterPage) {
  BlankDoc d(612, 792);
  PageUnderTest p(d.doc(), 0, 400, 400);
  layoutPage(p.page, 0, 0, 1.0f);
  clipsPage(p.page, p.listener, true);
  ASSERT_EQ(p.page->columns, 2);
  ASSERT_EQ(p.page->rows, 2);
  const VNCache* c = p.page->cells[3];
  EXPECT_EQ(c->x, 400);
  EXPECT_EQ(c->y, 400);
  EXPECT_EQ(c->w, 212);
  EXPECT_EQ(c->h, 392);
  const Matrix m = cellMatrix(*c);
  EXPECT_EQ(m.a, FIXED26_ONE);
  EXPECT_EQ(m.d, -FIXED26_ONE);
  EXPECT_EQ(m.e, -400 * FIXED26_ONE);
  EXPECT_EQ(m.f, 392 * FIXED26_ONE);
}

TEST(ViewerPage, Conversions) {
  BlankDoc d(612, 792);
  PageUnderTest p(d.doc(), 0, 200, 200);
  layoutPage(p.page, 10, 20, 1.5f);
  const VNPage* pg = p.page;
  EXPECT_EQ(pg->height, 1188);
  EXPECT_EQ(pageViewY(pg, 0.0f), 20 + 1188);
  EXPECT_EQ(pagePdfY(pg, 20 + 1188), 0.0f);
  EXPECT_EQ(pageToDibY(pg, 10.7f), pageToDibY(pg, 10.0f));
  EXPECT_EQ(pageViewX(pg, 100.0f), 160);
  EXPECT_FLOAT_EQ(pagePdfX(pg, 160), 100.0f);
  const int32_t gap = 7;
  EXPECT_EQ(pageLocateVertical(pg, 20 - gap, gap), 0);
  EXPECT_EQ(pageLocateVertical(pg, 20 + 1188 + gap, gap), 0);
  EXPECT_EQ(pageLocateVertical(pg, 20 - gap - 1, gap), -1);
  EXPECT_EQ(pageLocateVertical(pg, 20 + 1188 + gap + 1, gap), 1);
  EXPECT_EQ(pageLocateHorizontal(pg, 10 + pg->width + gap + 1, gap), 1);
  // The inverse matrix maps view points as toPDFX and toPDFY do.
  const Matrix inv = pageInvertMatrix(pg, 3.0f, 4.0f);
  const float vx = 70.0f, vy = 90.0f;
  const float px = fixedToFloat(inv.a) * vx + fixedToFloat(inv.e);
  const float py = fixedToFloat(inv.d) * vy + fixedToFloat(inv.f);
  EXPECT_NEAR(px, pageToPdfX(pg, vx, 3.0f), 1e-3);
  EXPECT_NEAR(py, pageToPdfY(pg, vy, 4.0f), 1e-3);
  // Extreme points saturate instead of converting out of range.
  EXPECT_EQ(pageViewX(pg, std::numeric_limits<float>::infinity()), INT32_MAX);
  EXPECT_EQ(pageViewY(pg, std::nanf("")), 20 + 1188);
}

TEST(ViewerPage, ZoomsThatAreNotFiniteAndPositiveChangeNothing) {
  BlankDoc d(612, 792);
  PageUnderTest p(d.doc(), 0, 250, 250);
  layoutPage(p.page, 1, 2, 1.0f);
  for (float z : {0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
    layoutPage(p.page, 50, 60, z);
    EXPECT_EQ(p.page->x, 1);
    EXPECT_EQ(p.page->zoom, 1.0f);
    EXPECT_EQ(p.page->width, 612);
  }
  // A huge zoom saturates the size; the grid it would need is past the
  // bound and not made, and the walks do nothing.
  layoutPage(p.page, 0, 0, 1e30f);
  EXPECT_EQ(p.page->width, INT32_MAX);
  EXPECT_EQ(p.page->height, INT32_MAX);
  clipsPage(p.page, p.listener, false);
  EXPECT_FALSE(p.page->cells);
  EXPECT_FALSE(pageFinished(p.page));
  renderAsync(p.page, p.listener, 0, 0, 1000, 1000);
  EXPECT_TRUE(p.listener.rendered.empty());
}

TEST(ViewerPage, ACellPastThePixelBoundEndsDoneAndWhite) {
  BlankDoc d(612, 792);
  PageUnderTest p(d.doc(), 0, 20000, 20000);
  layoutPage(p.page, 0, 0, 20.0f);  // 12240 x 15840: one cell of 194 M pixels
  clipsPage(p.page, p.listener, false);
  ASSERT_EQ(p.page->columns * p.page->rows, 1);
  VNCache* c = p.page->cells[0];
  renderCell(c, false, true);
  EXPECT_EQ(c->status.load(), CELL_DONE);
  EXPECT_FALSE(c->rgba.hasPixels());
  RecordingTarget t(100, 100);
  EXPECT_EQ(drawPage(p.page, p.listener, t, 0, 0), nullptr);
  ASSERT_EQ(t.calls.size(), 1u);
  EXPECT_EQ(t.calls[0].kind, 'w');
}

TEST(ViewerBlocks, IndexAtBlockPixels) {
  BlankDoc d(612, 2000);  // three strips along y, the last 127 long
  PageUnderTest p(d.doc(), 0, 100, 100);
  ASSERT_EQ(p.page->blockCount, 3);
  // The point b block pixels below the top edge: pageHeight - b / blockScale,
  // the quotient rounded up and a 2^-13 point added so that the product
  // (which drops low bits) reaches b again.
  const Fixed26 s = p.page->blockScale;
  auto below = [&](int64_t halfPixels) {
    const __int128 num = static_cast<__int128>(halfPixels) << 51;
    return fixedWrapSub(p.page->pageHeight, static_cast<Fixed26>((num + s - 1) / s) + (1 << 13));
  };
  struct Case {
    int64_t halfPixels;  // block pixels times 2
    int32_t index;
  } cases[] = {{0, 0}, {100, 0}, {199, 0}, {200, 1}, {398, 1}, {400, 2}, {652, 2}, {-200, 0}, {10000, 2}};
  for (const Case& c : cases) EXPECT_EQ(blockIndexAt(p.page, 0, below(c.halfPixels)), c.index) << c.halfPixels / 2.0;
  // Above the page (y past its top) and below it.
  EXPECT_EQ(blockIndexAt(p.page, 0, fx(2100)), 0);
  EXPECT_EQ(blockIndexAt(p.page, 0, fx(-300)), 2);
}

TEST(ViewerBlocks, StartRequestsAndGivesBack) {
  BlankDoc d(612, 2000);
  PageUnderTest p(d.doc(), 0, 100, 100);
  VNPage* pg = p.page;
  EXPECT_TRUE(blkRendered(pg));
  blkEnd(pg, p.listener);  // all idle: nothing handed back
  EXPECT_TRUE(p.listener.blocksDeallocated.empty());
  // Both points in block 1: one block wanted.
  blkStart(pg, p.listener, 0, fx(2000 - 650), fx(600), fx(2000 - 700));
  ASSERT_EQ(p.listener.blocksRendered.size(), 1u);
  EXPECT_EQ(p.listener.blocksRendered[0], pg->blocks[1]);
  EXPECT_EQ(pg->blocks[1]->status.load(), BLOCK_ASKED);
  EXPECT_FALSE(blkRendered(pg));
  // The same range again asks for nothing and gives nothing back.
  blkStart(pg, p.listener, 0, fx(2000 - 650), fx(600), fx(2000 - 700));
  EXPECT_EQ(p.listener.blocksRendered.size(), 1u);
  EXPECT_TRUE(p.listener.blocksDeallocated.empty());
  // Block 0 instead: block 1 (still asked for) is cancelled and replaced.
  VNBlock* one = pg->blocks[1];
  blkStart2(pg, p.listener, 0, fx(1990));
  ASSERT_EQ(p.listener.blocksDeallocated.size(), 1u);
  EXPECT_EQ(p.listener.blocksDeallocated[0], one);
  EXPECT_EQ(one->status.load(), BLOCK_CANCELLED);
  EXPECT_EQ(one->cancel.load(), 2);
  EXPECT_NE(pg->blocks[1], one);
  EXPECT_EQ(pg->blocks[1]->status.load(), BLOCK_IDLE);
  EXPECT_EQ(pg->blocks[1]->length, one->length);
  // Every block, then none.
  blkStart1(pg, p.listener);  // block 0 is asked for already
  EXPECT_EQ(p.listener.blocksRendered.size(), 4u);
  blkEnd(pg, p.listener);
  EXPECT_EQ(p.listener.blocksDeallocated.size(), 4u);
  EXPECT_TRUE(blkRendered(pg));
  // A range given backwards gives every block back.
  blkStart0(pg, p.listener, 0, fx(1000));
  blkStart(pg, p.listener, 0, fx(100), fx(600), fx(1900));
  EXPECT_TRUE(blkRendered(pg));
}

// The destination rectangles adjoin: each piece starts where the one before
// it ended, across the strips, and spans the same extent across them.
void expectAdjoining(const std::vector<DrawCall>& draws, bool wide, int32_t dx, int32_t dy) {
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].dst[0], dx);
  EXPECT_EQ(draws[0].dst[1], dy);
  for (size_t k = 1; k < draws.size(); k++) {
    if (wide) {
      EXPECT_EQ(draws[k].dst[0], draws[k - 1].dst[2]) << k;
      EXPECT_EQ(draws[k].dst[1], draws[0].dst[1]);
      EXPECT_EQ(draws[k].dst[3], draws[0].dst[3]);
    } else {
      EXPECT_EQ(draws[k].dst[1], draws[k - 1].dst[3]) << k;
      EXPECT_EQ(draws[k].dst[0], draws[0].dst[0]);
      EXPECT_EQ(draws[k].dst[2], draws[0].dst[2]);
    }
  }
}

TEST(ViewerBlocks, DrawInsideOneBlockAndAcrossThree) {
  for (bool wide : {false, true}) {
    BlankDoc d(wide ? 2000 : 612, wide ? 612 : 2000);
    PageUnderTest p(d.doc(), 0, 100, 100);
    VNPage* pg = p.page;
    layoutPage(pg, 0, 0, 1.0f);
    // Inside block 0: one call, its source inside the block's bitmap.
    const float top = wide ? 612.0f : 2000.0f;
    EXPECT_TRUE(blkDraw(pg, p.listener, fx(10), fx(top - 10), fx(100), fx(top - 100), 7, 9));
    ASSERT_EQ(p.listener.draws.size(), 1u) << wide;
    const DrawCall& one = p.listener.draws[0];
    EXPECT_EQ(one.block, pg->blocks[0]);
    EXPECT_GE(one.src[0], 0);
    EXPECT_GE(one.src[1], 0);
    EXPECT_LE(one.src[2], pg->blocks[0]->bitmapWidth());
    EXPECT_LE(one.src[3], pg->blocks[0]->bitmapHeight());
    EXPECT_EQ(one.dst[0], 7);
    EXPECT_EQ(one.dst[1], 9);
    // Across the strip the extent is exact; along it, it is measured from
    // whole block pixels (15 here, each 6.12 view pixels at zoom 1).
    EXPECT_EQ(wide ? one.dst[3] : one.dst[2], (wide ? 9 : 7) + 90);
    EXPECT_EQ(wide ? one.dst[2] : one.dst[0 + 3], (wide ? 7 : 9) + 92);
    // The whole page: three calls, one per block, adjoining.
    p.listener.clear();
    p.listener.drawAnswer = false;
    const float w = wide ? 2000.0f : 612.0f;
    EXPECT_FALSE(blkDraw(pg, p.listener, 0, fx(top), fx(w), 0, 3, 4));
    ASSERT_EQ(p.listener.draws.size(), 3u) << wide;
    for (int k = 0; k < 3; k++) EXPECT_EQ(p.listener.draws[k].block, pg->blocks[k]);
    expectAdjoining(p.listener.draws, wide, 3, 4);
    // The pieces end near the far edge (each rounded up from block pixels).
    const DrawCall& last = p.listener.draws[2];
    const int32_t end = wide ? last.dst[2] - 3 : last.dst[3] - 4;
    EXPECT_GE(end, 2000);
    EXPECT_LE(end, 2000 + 3 * 7);
  }
}

TEST(ViewerBlocks, APageOfOneWhiteBlockDrawsItOverTheWholeRectangle) {
  BlankDoc d("0.01", "14400");
  PageUnderTest p(d.doc(), 0, 100, 100);
  layoutPage(p.page, 0, 0, 2.0f);
  EXPECT_TRUE(blkDraw(p.page, p.listener, 0, fx(700), fx(50), fx(600), 5, 6));
  ASSERT_EQ(p.listener.draws.size(), 1u);
  const DrawCall& c = p.listener.draws[0];
  EXPECT_EQ(c.dst[0], 5);
  EXPECT_EQ(c.dst[1], 6);
  EXPECT_EQ(c.dst[2], 5 + 100);
  EXPECT_EQ(c.dst[3], 6 + 200);
  // Its block renders white.
  blkStart1(p.page, p.listener);
  VNBlock* b = p.page->blocks[0];
  renderBlock(b, p.host, 1, true);
  EXPECT_EQ(b->status.load(), BLOCK_DONE);
  auto* bitmap = static_cast<FakeBitmap*>(b->bitmap.load());
  ASSERT_NE(bitmap, nullptr);
  for (uint8_t v : bitmap->pixels) ASSERT_EQ(v, 0xFF);
}

TEST(ViewerCells, ZoomStartAtShiftOneDrawsAHalfSizeGrid) {
  BlankDoc d(612, 792);
  PageUnderTest p(d.doc(), 0, 200, 200);
  layoutPage(p.page, 0, 0, 1.0f);
  clipsPage(p.page, p.listener, true);
  ASSERT_EQ(p.page->columns, 3);
  ASSERT_EQ(p.page->rows, 4);
  renderCell(p.page->cells[0], false, true);
  RecordingTarget t(306, 396);
  zoomStart(p.page, t, 1);
  ASSERT_EQ(t.calls.size(), 12u);
  int32_t y = 0;
  for (int32_t r = 0; r < 4; r++) {
    int32_t x = 0;
    for (int32_t c = 0; c < 3; c++) {
      const VNCache* cell = p.page->cells[r * 3 + c];
      const auto& call = t.calls[r * 3 + c];
      EXPECT_EQ(call.kind, r == 0 && c == 0 ? 's' : 'w');
      EXPECT_EQ(call.x, x >> 1);
      EXPECT_EQ(call.y, y >> 1);
      EXPECT_EQ(call.w, cell->w >> 1);
      EXPECT_EQ(call.h, cell->h >> 1);
      x += cell->w;
    }
    y += p.page->cells[r * 3]->h;
  }
  EXPECT_TRUE(p.listener.rendered.empty());
  EXPECT_TRUE(p.listener.deallocated.empty());
}

TEST(ViewerCells, FinishedAndBlkRenderedOnIdlePages) {
  BlankDoc d(612, 792);
  PageUnderTest p(d.doc(), 0, 200, 200);
  EXPECT_FALSE(pageFinished(p.page));  // no grid yet
  EXPECT_TRUE(blkRendered(p.page));
  layoutPage(p.page, 0, 0, 1.0f);
  clipsPage(p.page, p.listener, true);
  EXPECT_TRUE(pageFinished(p.page));
  renderAsync(p.page, p.listener, 0, 0, 100, 100);
  EXPECT_FALSE(pageFinished(p.page));
  renderCell(p.listener.rendered[0], false, true);
  EXPECT_TRUE(pageFinished(p.page));
}

TEST(ViewerCells, WindowWalks) {
  BlankDoc d(612, 792);
  PageUnderTest p(d.doc(), 0, 200, 200);
  layoutPage(p.page, 0, 0, 1.0f);
  clipsPage(p.page, p.listener, true);  // 3 x 4
  RecordingListener& l = p.listener;
  // Two cells of the top row.
  renderAsync(p.page, l, 0, 0, 300, 150);
  ASSERT_EQ(l.rendered.size(), 2u);
  EXPECT_EQ(l.rendered[0], p.page->cells[0]);
  EXPECT_EQ(l.rendered[1], p.page->cells[1]);
  // Again: the cells asked for go back and fresh ones are asked for.
  VNCache* first = p.page->cells[0];
  renderAsync(p.page, l, 0, 0, 300, 150);
  ASSERT_EQ(l.deallocated.size(), 2u);
  EXPECT_EQ(l.deallocated[0], first);
  EXPECT_EQ(l.rendered.size(), 4u);
  EXPECT_NE(p.page->cells[0], first);
  // zoomConfirm leaves cells asked for alone.
  zoomConfirm(p.page, l, 0, 0, 300, 150);
  EXPECT_EQ(l.rendered.size(), 4u);
  // draw: nothing done yet, so a result; a second draw asks for nothing more.
  RecordingTarget t(300, 150);
  DrawResult* r = drawPage(p.page, l, t, 0, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(l.rendered.size(), 4u);
  EXPECT_EQ(r->firstColumn, 0);
  EXPECT_EQ(r->columns, 3);
  destroyDrawResult(r);
  // The page entirely left of the window: nothing visible, all handed back.
  l.clear();
  DrawResult* none = drawPage(p.page, l, t, 1000, 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(l.deallocated.size(), 2u);
  EXPECT_TRUE(l.rendered.empty());
  EXPECT_EQ(p.page->windowX, 0 - 1000 + 612);
  // endPage hands back whatever was asked for; the grid stays.
  renderAsync(p.page, l, 0, 300, 612, 200);
  const size_t asked = l.rendered.size();
  EXPECT_EQ(asked, 6u);  // rows 1 and 2 (200..600)
  endPage(p.page, l);
  EXPECT_EQ(l.deallocated.size(), 2u + asked);
  EXPECT_TRUE(pageFinished(p.page));
  // renderSync renders on the calling thread.
  renderSync(p.page, l, 0, 0, 10, 10, true);
  EXPECT_EQ(p.page->cells[0]->status.load(), CELL_DONE);
  // draw with every visible cell done returns none and asks for nothing.
  l.clear();
  RecordingTarget small(10, 10);
  EXPECT_EQ(drawPage(p.page, l, small, 0, 0), nullptr);
  EXPECT_TRUE(l.rendered.empty());
  ASSERT_EQ(small.calls.size(), 1u);
  EXPECT_EQ(small.calls[0].kind, 'c');
}

TEST(ViewerCells, AStaleDrawResultIsIgnored) {
  BlankDoc d(612, 792);
  PageUnderTest p(d.doc(), 0, 200, 200), other(d.doc(), 0, 200, 200);
  for (PageUnderTest* q : {&p, &other}) {
    layoutPage(q->page, 0, 0, 1.0f);
    clipsPage(q->page, q->listener, true);
  }
  RecordingTarget t(612, 792);
  DrawResult* r = drawPage(p.page, p.listener, t, 0, 0);
  ASSERT_NE(r, nullptr);
  // On another page: nothing drawn from it.
  RecordingTarget t2(612, 792);
  EXPECT_FALSE(drawStep1(other.page, other.listener, r));
  drawStep2(other.page, t2, r);
  EXPECT_TRUE(other.listener.draws.empty());
  EXPECT_TRUE(t2.calls.empty());
  // Still current on its own page.
  drawStep2(p.page, t2, r);
  EXPECT_EQ(t2.calls.size(), 12u);
  // After the grid was rebuilt (a smaller grid now): ignored.
  layoutPage(p.page, 0, 0, 0.5f);
  clipsPage(p.page, p.listener, false);
  ASSERT_EQ(p.page->columns * p.page->rows, 1);
  t2.calls.clear();
  EXPECT_FALSE(drawStep1(p.page, p.listener, r));
  drawStep2(p.page, t2, r);
  GrayPixels none;
  drawStep2Gray(p.page, none, r);
  EXPECT_TRUE(p.listener.draws.empty());
  EXPECT_TRUE(t2.calls.empty());
  destroyDrawResult(r);
}

TEST(ViewerCells, DrawStep1PaintsMissingCellsFromBlocksEdgeToEdge) {
  ViewerDoc d;
  ASSERT_TRUE(d.ok());
  for (int32_t index : {0, 1, 2, 3}) {
    PageUnderTest p(d.doc(), index, 64, 64);
    layoutPage(p.page, 5, 7, 1.37f);
    clipsPage(p.page, p.listener, true);
    RecordingTarget t(p.page->width + 20, p.page->height + 20);
    DrawResult* r = drawPage(p.page, p.listener, t, 0, 0);
    ASSERT_NE(r, nullptr);
    p.listener.drawAnswer = true;
    EXPECT_FALSE(drawStep1(p.page, p.listener, r)) << index;
    // Every cell was painted, its pieces covering exactly its view rectangle.
    int64_t area = 0;
    for (const DrawCall& c : p.listener.draws) {
      EXPECT_LE(c.dst[0], c.dst[2]);
      EXPECT_LE(c.dst[1], c.dst[3]);
      area += int64_t(c.dst[2] - c.dst[0]) * (c.dst[3] - c.dst[1]);
      EXPECT_GE(c.dst[0], 5);
      EXPECT_GE(c.dst[1], 7);
      EXPECT_LE(c.dst[2], 5 + p.page->width);
      EXPECT_LE(c.dst[3], 7 + p.page->height);
    }
    EXPECT_EQ(area, int64_t(p.page->width) * p.page->height) << index;
    for (int32_t i = 0; i < p.page->columns * p.page->rows; i++) EXPECT_EQ(r->drawn()[i], 1);
    destroyDrawResult(r);
  }
}

TEST(ViewerPage, DestroyHandsOutBlocksInUseAndTheLastHolderReleasesTheConfiguration) {
  BlankDoc d(612, 2000);
  FakeConfig config{false};
  FakeHost host;
  RecordingListener l;
  VNPage* page = newTestPage(d.doc(), 0, 100, 100, &config, host);
  ASSERT_NE(page, nullptr);
  layoutPage(page, 0, 0, 1.0f);
  clipsPage(page, l, true);
  renderAsync(page, l, 0, 0, 100, 100);
  blkStart(page, l, 0, fx(2000), 0, fx(1300));  // blocks 0 and 1 asked for
  VNBlock* done = page->blocks[0];
  const size_t cells = static_cast<size_t>(page->columns) * page->rows;
  renderBlock(done, host, 1, true);
  ASSERT_EQ(done->status.load(), BLOCK_DONE);
  destroyViewerPage(page, l, host);
  // Blocks 0 (done) and 1 (asked for) went to the application; block 2 was
  // freed with the page. The configuration lives on in the handed blocks.
  ASSERT_EQ(l.blocksDeallocated.size(), 2u);
  EXPECT_EQ(l.blocksDeallocated[0], done);
  EXPECT_EQ(host.objectsReleased.load(), 0);
  EXPECT_EQ(l.deallocated.size(), cells);  // every cell, asked for or not
  for (VNCache* c : l.deallocated) destroyCell(c);
  destroyBlock(l.blocksDeallocated[0], host);
  EXPECT_EQ(host.objectsReleased.load(), 0);
  destroyBlock(l.blocksDeallocated[1], host);
  EXPECT_EQ(host.objectsReleased.load(), 1);
  EXPECT_EQ(host.made.load(), host.keptReleased.load() + host.discarded.load());
}

TEST(ViewerBlocks, ARenderedAgainBlockKeepsItsPageAndRecyclesTheBitmapItReplaces) {
  ViewerDoc d;
  ASSERT_TRUE(d.ok());
  PageUnderTest p(d.doc(), 0, 100, 100);
  VNBlock* b = p.page->blocks[0];
  blkStart1(p.page, p.listener);
  renderBlock(b, p.host, 1, true);
  ASSERT_EQ(b->status.load(), BLOCK_DONE);
  void* first = b->bitmap.load();
  PdfPage* page = b->page;
  ASSERT_NE(page, nullptr);
  renderBlock(b, p.host, 1, true);
  EXPECT_EQ(b->status.load(), BLOCK_DONE);
  EXPECT_NE(b->bitmap.load(), first);
  EXPECT_EQ(b->page, page);
  EXPECT_EQ(p.host.keptReleased.load(), 1);  // the first bitmap
  // The same page colour twice (white top band reached by the first rows).
  auto* bitmap = static_cast<FakeBitmap*>(b->bitmap.load());
  EXPECT_EQ(bitmap->w, 100);
}

TEST(ViewerBlocks, GrayRendersNeedAnAlpha8Configuration) {
  ViewerDoc d;
  PageUnderTest colour(d.doc(), 0, 100, 100, false), gray(d.doc(), 0, 100, 100, true);
  blkStart1(colour.page, colour.listener);
  blkStart1(gray.page, gray.listener);
  renderBlockGray(colour.page->blocks[0], colour.host, 1, true);
  EXPECT_EQ(colour.page->blocks[0]->status.load(), BLOCK_ASKED);
  EXPECT_EQ(colour.host.discarded.load(), 1);
  renderBlock(gray.page->blocks[0], gray.host, 1, true);
  EXPECT_EQ(gray.page->blocks[0]->status.load(), BLOCK_ASKED);
  renderBlockGray(gray.page->blocks[0], gray.host, 1, true);
  EXPECT_EQ(gray.page->blocks[0]->status.load(), BLOCK_DONE);
}

TEST(ViewerBlocks, ABlockCancelledBeforeItsRenderMakesAndRecyclesABitmap) {
  ViewerDoc d;
  PageUnderTest p(d.doc(), 0, 100, 100);
  blkStart1(p.page, p.listener);
  VNBlock* b = p.page->blocks[0];
  b->cancel.store(2);
  renderBlock(b, p.host, 1, true);
  EXPECT_EQ(p.host.made.load(), 1);
  EXPECT_EQ(p.host.discarded.load(), 1);
  EXPECT_EQ(b->status.load(), BLOCK_ASKED);
  EXPECT_EQ(b->bitmap.load(), nullptr);
}

}  // namespace

// What a document's close does to the viewer objects still around: the
// cells and blocks (in the page's hands and in the application's) give back
// the page and content they hold while the document still exists; after it
// went they render nothing and are destroyed without touching it. The
// sanitizer run checks that nothing is read after the document went and
// that nothing is left over.
TEST(ViewerPage, DetachedRecordsOutliveTheirDocument) {
  auto d = std::make_unique<ViewerDoc>();
  ASSERT_TRUE(d->ok());
  PageUnderTest p(d->doc(), 1, 100, 100);  // wide 900 x 300: three blocks at 100
  ASSERT_NE(p.page, nullptr);
  layoutPage(p.page, 0, 0, 1.0f);
  clipsPage(p.page, p.listener, true);
  renderAsync(p.page, p.listener, 0, 0, 900, 300);
  for (VNCache* c : p.listener.rendered) renderCell(c, false, true);
  blkStart0(p.page, p.listener, 0, fx(300));
  for (VNBlock* b : p.listener.blocksRendered) renderBlock(b, p.host, 1, true);
  ASSERT_GE(p.listener.blocksRendered.size(), 2u);
  // A smaller window and block range hand some back to the application.
  renderAsync(p.page, p.listener, 0, 0, 100, 100);
  blkStart(p.page, p.listener, 0, fx(300), fx(1), fx(299));
  const std::vector<VNCache*> handedCells = p.listener.allDeallocated;
  const std::vector<VNBlock*> handedBlocks = p.listener.allBlocksDeallocated;
  ASSERT_FALSE(handedCells.empty());
  ASSERT_FALSE(handedBlocks.empty());
  ASSERT_NE(handedCells[0]->page, nullptr);
  ASSERT_NE(p.page->blocks[0]->page, nullptr);

  for (VNCache* c : handedCells) detachCell(c);
  for (VNBlock* b : handedBlocks) detachBlock(b);
  detachViewerPage(p.page);
  EXPECT_EQ(handedCells[0]->page, nullptr);
  EXPECT_EQ(p.page->blocks[0]->page, nullptr);
  EXPECT_EQ(p.page->document, nullptr);
  d.reset();

  // Renders after the document went draw nothing of it.
  renderCell(handedCells[0], true, true);
  EXPECT_EQ(handedCells[0]->status.load(), CELL_DONE);
  const int before = p.host.kept.load();
  renderBlock(handedBlocks[0], p.host, 1, true);
  EXPECT_EQ(p.host.kept.load(), before) << "no bitmap published";
  EXPECT_EQ(handedBlocks[0]->page, nullptr);
  // ~PageUnderTest destroys the page and everything handed out.
}
