/*
 * Creates, lays out and tears down a viewer page, and converts between view and page coordinates.
 * Creation cuts the page into its strip of blocks once, at a scale that does not depend on the
 * zoom. The cell grid does depend on it: layoutPage records position, zoom and pixel size and
 * marks the grid outdated when the size changes, and the next clipsPage replaces it. Each rebuild
 * takes a new generation number, by which older draw results are recognised as stale. Cells of a
 * dropped grid go to the listener, since the application may still be rendering them.
 */
#include "viewer/vn_page.h"

#include <atomic>
#include <cmath>
#include <new>

#include "api/page_size_lookup.h"
#include "viewer/viewer_host.h"
#include "viewer/viewer_math.h"
#include "viewer/vn_block.h"
#include "viewer/vn_cache.h"

namespace vex {

namespace {

// One counter for all pages, so two grids do not share a number even when a new page lands at the
// address of a destroyed one. Only uniqueness matters, so relaxed order is enough.
std::atomic<uint64_t> gGridGenerations{0};

// A page with a zero side, or one whose division would need more than
// kMaxBlocks strips (a sliver), gets one block at scale 0: it renders white.
bool divideIntoBlocks(VNPage* p) {
  const Fixed26 shortSide = p->wide != 0 ? p->pageHeight : p->pageWidth;
  const Fixed26 longSide = p->wide != 0 ? p->pageWidth : p->pageHeight;
  // The short side of the page becomes blockSize pixels. A page of 200 x 750 points with blockSize
  // 100 gets scale 0.5, a strip 375 pixels long and 375 / 100 = 3 blocks.
  Fixed26 scale = fixedDiv(fixedFromInt(p->blockSize), shortSide);
  int64_t length = 0, count = 0;
  if (shortSide > 0 && longSide > 0) {
    length = ceilPixels(fixedMul(longSide, scale));
    count = length / p->blockSize;
    // Rounding can leave a page just short of one block: it gets one.
    if (count == 0 && length > 0) count = 1;
  }
  if (count < 1 || count > kMaxBlocks) {
    scale = 0;
    count = 1;
    length = p->blockSize;
  }
  p->blockScale = scale;
  if (!p->blocks.allocateZeroed(static_cast<size_t>(count))) return false;
  // The count is set before the blocks are made, so after a failure freeBlocks reaches those
  // already there. The zeroed slots behind them are passed to destroyBlock as null.
  p->blockCount = static_cast<int32_t>(count);
  VNBlock shape;
  shape.wide = p->wide;
  shape.thickness = p->blockSize;
  shape.pageIndex = p->pageIndex;
  shape.blockScale = scale;
  shape.document = p->document;
  for (int64_t k = 0; k < count; k++) {
    const int64_t offset = k * p->blockSize;
    // The last block takes the remainder on top of its own length: in a strip of 375 pixels the
    // lengths are 100, 100 and 175.
    shape.length = static_cast<int32_t>(k + 1 < count ? p->blockSize : length - offset);
    shape.x = p->wide != 0 ? static_cast<int32_t>(offset) : 0;
    shape.y = p->wide != 0 ? 0 : static_cast<int32_t>(offset);
    p->blocks[static_cast<size_t>(k)] = newBlock(shape, p->bitmapConfig);
    if (p->blocks[static_cast<size_t>(k)] == nullptr) return false;
  }
  return true;
}

void freeBlocks(VNPage* p, BlockBitmapHost& host) {
  for (int32_t k = 0; k < p->blockCount; k++) destroyBlock(p->blocks[static_cast<size_t>(k)], host);
  p->blocks.reset();
  p->blockCount = 0;
}

// Hands over the cells whatever their state, idle ones included, unlike releaseCell, and makes no
// copies. The page is left without a grid.
void dropGrid(VNPage* p, ViewerListener& listener) {
  const int64_t n = static_cast<int64_t>(p->columns) * p->rows;
  if (p->cells) {
    for (int64_t i = 0; i < n; i++) {
      if (VNCache* c = p->cells[static_cast<size_t>(i)]) listener.dealloc(c);
    }
  }
  p->cells.reset();
  p->columns = p->rows = 0;
}

// Cells along one side: whole cells, plus a narrower last one for a
// remainder past half a cell (a smaller remainder widens the last cell).
int64_t cellsAlong(int64_t size, int64_t cell) {
  // With cells of 200, a size of 1050 gives 5 cells, the last 250 wide, and 1150 gives 6, the last
  // 150 wide. A size below one cell, even 0, still gives one.
  int64_t n = size / cell;
  if (size % cell > cell / 2) n++;
  return n < 1 ? 1 : n;
}

}  // namespace

VNPage* createViewerPage(DocHandle* doc, int32_t pageIndex, int32_t cellWidth, int32_t cellHeight,
                         SharedObject* config, BlockBitmapHost& host) {
  // A cell side of 0 or less would leave the grid build dividing by zero.
  if (doc == nullptr || cellWidth <= 0 || cellHeight <= 0 || cellWidth == INT32_MAX || cellHeight == INT32_MAX) {
    return nullptr;
  }
  VNPage* p = new (std::nothrow) VNPage;
  if (p == nullptr) return nullptr;
  p->document = doc;
  p->pageIndex = pageIndex;
  // Odd sides are rounded up to even ones, 255 to 256. INT32_MAX is odd and would overflow here,
  // which is why it is refused above.
  p->cellWidth = cellWidth + (cellWidth & 1);
  p->cellHeight = cellHeight + (cellHeight & 1);
  int32_t w100 = 0, h100 = 0;
  lookupPageSize(doc, pageIndex, &w100, &h100);
  // The looked-up size is in hundredths of a point: 59528 becomes 595.28.
  p->pageWidth = fixedShiftLeft(w100, 26) / 100;
  p->pageHeight = fixedShiftLeft(h100, 26) / 100;
  p->blockSize = p->cellWidth < 100 ? 100 : p->cellWidth;
  // A square page counts as tall.
  p->wide = p->pageHeight < p->pageWidth ? 1 : 0;
  // The page is a holder of its own, besides the one each block takes in newBlock.
  retainShared(config);
  p->bitmapConfig = config;
  if (!divideIntoBlocks(p)) {
    // Nothing was handed out yet: what was made is freed here.
    freeBlocks(p, host);
    releaseShared(p->bitmapConfig, host);
    delete p;
    return nullptr;
  }
  return p;
}

void destroyViewerPage(VNPage* p, ViewerListener& listener, BlockBitmapHost& host) {
  dropGrid(p, listener);
  // Blocks asked for or done go to the application as blkEnd gives them;
  // the idle ones left in the list are the page's to free.
  blkEnd(p, listener);
  freeBlocks(p, host);
  // Let go of only after blkEnd, which still makes its idle copies with this configuration.
  releaseShared(p->bitmapConfig, host);
  p->bitmapConfig = nullptr;
  delete p;
}

// Cells and blocks stay in their lists, so destroyViewerPage is still needed afterwards. Those
// given back to the application earlier are no longer listed and are not reached from here.
void detachViewerPage(VNPage* p) {
  const int64_t n = static_cast<int64_t>(p->columns) * p->rows;
  if (p->cells) {
    for (int64_t i = 0; i < n; i++) detachCell(p->cells[static_cast<size_t>(i)]);
  }
  if (p->blocks) {
    for (int32_t k = 0; k < p->blockCount; k++) detachBlock(p->blocks[static_cast<size_t>(k)]);
  }
  p->document = nullptr;
}

void layoutPage(VNPage* p, int32_t x, int32_t y, float zoom) {
  // A zoom that is not a positive finite number leaves the whole layout as it was; the conversions
  // below divide by the stored zoom.
  if (!std::isfinite(zoom) || !(zoom > 0.0f)) return;
  p->x = x;
  p->y = y;
  p->zoom = zoom;
  int32_t w100 = 0, h100 = 0;
  lookupPageSize(p->document, p->pageIndex, &w100, &h100);
  const int32_t w = clampTo32(truncSaturated(static_cast<float>(w100) * zoom) / 100);
  const int32_t h = clampTo32(truncSaturated(static_cast<float>(h100) * zoom) / 100);
  // Cell positions are relative to the page, so a mere move keeps the grid and its finished cells.
  // So does a zoom change too small to alter the pixel size; the cells then keep the zoom they
  // were made with.
  if (w != p->width || h != p->height) {
    p->gridOutdated = 1;
    p->width = w;
    p->height = h;
  }
}

void clipsPage(VNPage* p, ViewerListener& listener, bool force) {
  if (p->gridOutdated == 0) return;
  // Cleared before the steps that can fail: a grid that could not be made is not tried again until
  // layoutPage finds another size.
  p->gridOutdated = 0;
  dropGrid(p, listener);
  // Taken even when no grid follows, so results made for the dropped one stop matching in either
  // case.
  p->gridGeneration = gGridGenerations.fetch_add(1, std::memory_order_relaxed) + 1;
  const int64_t width = p->width, height = p->height;
  const int64_t cw = p->cellWidth, ch = p->cellHeight;
  int64_t columns = 1, rows = 1;
  // A page of up to four cells each way stays a single cell unless force is set. With cells of
  // 256, a page of 1100 x 500 is split: 4 columns, the last 332 wide, and 2 rows, the last 244
  // high.
  if (width > 4 * cw || height > 4 * ch || force) {
    columns = cellsAlong(width, cw);
    rows = cellsAlong(height, ch);
  }
  // A grid past the bound, or one that cannot be allocated, is not made.
  if (columns * rows > kMaxGridCells) return;
  // Built aside and moved into the page only when complete, so a failure leaves no grid instead of
  // a partial one.
  MemBlock<VNCache*> grid;
  if (!grid.allocateZeroed(static_cast<size_t>(columns * rows))) return;
  for (int64_t r = 0; r < rows; r++) {
    const int64_t cy = rows == 1 ? 0 : r * ch;
    const int64_t chh = rows == 1 ? height : (r + 1 < rows ? ch : height - (rows - 1) * ch);
    for (int64_t c = 0; c < columns; c++) {
      const int64_t cx = columns == 1 ? 0 : c * cw;
      const int64_t cww = columns == 1 ? width : (c + 1 < columns ? cw : width - (columns - 1) * cw);
      VNCache* cell = newCell(p->document, p->pageIndex, p->zoom, static_cast<int32_t>(cx), static_cast<int32_t>(cy),
                              static_cast<int32_t>(cww), static_cast<int32_t>(chh));
      if (cell == nullptr) {
        // These cells were never handed out, so they are destroyed directly and not through the
        // listener.
        for (int64_t i = 0; i < r * columns + c; i++) destroyCell(grid[static_cast<size_t>(i)]);
        return;
      }
      grid[static_cast<size_t>(r * columns + c)] = cell;
    }
  }
  p->cells = std::move(grid);
  p->columns = static_cast<int32_t>(columns);
  p->rows = static_cast<int32_t>(rows);
}

int32_t pageViewX(const VNPage* p, float pdfX) { return clampTo32(addSaturated(p->x, truncSaturated(pdfX * p->zoom))); }

// Page y grows upwards from the bottom edge, which lies at y + height in the view. With y = 10,
// height = 800 and zoom 2, pdfY 100 lands at 610, and pagePdfY takes 610 back to 100.
int32_t pageViewY(const VNPage* p, float pdfY) {
  return clampTo32(subSaturated(static_cast<int64_t>(p->y) + p->height, truncSaturated(pdfY * p->zoom)));
}

float pagePdfX(const VNPage* p, int32_t viewX) {
  return static_cast<float>(static_cast<int64_t>(viewX) - p->x) / p->zoom;
}

float pagePdfY(const VNPage* p, int32_t viewY) {
  return static_cast<float>(static_cast<int64_t>(p->y) - viewY + p->height) / p->zoom;
}

// Unlike pagePdfX, this takes a position relative to the scrolled window, so the scroll offset is
// added first.
float pageToPdfX(const VNPage* p, float vx, float scroll) {
  return (vx + scroll - static_cast<float>(p->x)) / p->zoom;
}

float pageToPdfY(const VNPage* p, float vy, float scroll) {
  return (static_cast<float>(p->y) - (vy + scroll) + static_cast<float>(p->height)) / p->zoom;
}

// Relative to the page's own left edge: the page's place in the view is left out, as in
// pageToDibY.
float pageToDibX(const VNPage* p, float pdfX) { return pdfX * p->zoom; }

float pageToDibY(const VNPage* p, float pdfY) {
  // The point is cut to a whole number first; the difference is exact.
  int64_t whole = truncSaturated(pdfY);
  // fixedFromInt takes 32 bits, so the whole number is clamped before it is narrowed.
  whole = whole > INT32_MAX ? INT32_MAX : whole < INT32_MIN ? INT32_MIN : whole;
  return fixedToFloat(fixedWrapSub(p->pageHeight, fixedFromInt(static_cast<int32_t>(whole)))) * p->zoom;
}

float pageToPdfSize(const VNPage* p, float length) { return length / p->zoom; }

// Gives -1 above the page, 1 below it and 0 on it, with gap widening the page at both ends. The
// limits themselves count as on the page: y = 100, height = 800 and gap = 10 give 0 from 90 to
// 910.
int32_t pageLocateVertical(const VNPage* p, int32_t v, int32_t gap) {
  if (static_cast<int64_t>(v) < static_cast<int64_t>(p->y) - gap) return -1;
  if (static_cast<int64_t>(v) > static_cast<int64_t>(p->y) + p->height + gap) return 1;
  return 0;
}

int32_t pageLocateHorizontal(const VNPage* p, int32_t v, int32_t gap) {
  if (static_cast<int64_t>(v) < static_cast<int64_t>(p->x) - gap) return -1;
  if (static_cast<int64_t>(v) > static_cast<int64_t>(p->x) + p->width + gap) return 1;
  return 0;
}

// The matrix form of pageToPdfX and pageToPdfY, with the scroll folded into the offsets. With x =
// 10, scrollX = 30 and zoom 2, e is 10, so window position 50 maps to 50 / 2 + 10 = 35, as (50 +
// 30 - 10) / 2 does.
Matrix pageInvertMatrix(const VNPage* p, float scrollX, float scrollY) {
  const float s = 1.0f / p->zoom;
  const Fixed26 a = fixedFromFloat(s);
  const float e = (scrollX - static_cast<float>(p->x)) / p->zoom;
  const float f = (static_cast<float>(static_cast<int64_t>(p->y) + p->height) - scrollY) / p->zoom;
  return Matrix{a, 0, 0, fixedWrapNeg(a), fixedFromFloat(e), fixedFromFloat(f)};
}

}  // namespace vex
