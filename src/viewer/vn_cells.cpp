// Window walks over a page's cell grid: which cells a window shows, asking
// for them, handing back the others, drawing finished ones and reporting the
// missing ones; and the whole-grid operations (endPage, finished, zoomStart).
#include <cstring>
#include <new>

#include "base/mem.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "viewer/viewer_host.h"
#include "viewer/viewer_math.h"
#include "viewer/vn_cache.h"
#include "viewer/vn_page.h"

namespace vex {

namespace {

VNCache* cellAt(const VNPage* p, int64_t row, int64_t column) {
  return p->cells[static_cast<size_t>(row * p->columns + column)];
}
int32_t columnWidth(const VNPage* p, int64_t column) { return cellAt(p, 0, column)->w; }
int32_t rowHeight(const VNPage* p, int64_t row) { return cellAt(p, row, 0)->h; }

bool hasGrid(const VNPage* p) { return p->cells && p->columns > 0 && p->rows > 0; }

// A cell that was asked for is handed to the application and a fresh idle
// copy takes its place; an idle (or negative) one stays. When no copy can
// be made the cell stays where it is.
void releaseCell(VNPage* p, ViewerListener& l, int64_t index) {
  VNCache*& slot = p->cells[static_cast<size_t>(index)];
  VNCache* old = slot;
  if (old->status.load(std::memory_order_acquire) <= 0) return;
  VNCache* fresh = newCell(old->document, old->pageIndex, old->zoom, old->x, old->y, old->w, old->h);
  if (fresh == nullptr) return;
  slot = fresh;
  l.dealloc(old);
}

void askFor(ViewerListener& l, VNCache* cell) {
  cell->status.store(CELL_QUEUED, std::memory_order_release);
  l.render(cell);
}

// Where a window of vw x vh at (vx, vy) meets the grid: visible rows
// [row0, row1) and columns [column0, column1), and the view position of the
// first visible row and column.
struct Window {
  int64_t row0 = 0, row1 = 0, column0 = 0, column1 = 0;
  int64_t firstX = 0, firstY = 0;
};

Window findWindow(VNPage* p, int64_t vx, int64_t vy, int64_t vw, int64_t vh) {
  Window w;
  int64_t wx = static_cast<int64_t>(p->x) - vx, wy = static_cast<int64_t>(p->y) - vy;
  while (w.column0 < p->columns && wx + columnWidth(p, w.column0) <= 0) wx += columnWidth(p, w.column0++);
  while (w.row0 < p->rows && wy + rowHeight(p, w.row0) <= 0) wy += rowHeight(p, w.row0++);
  w.firstX = wx;
  w.firstY = wy;
  w.row1 = w.row0;
  for (int64_t top = wy; w.row1 < p->rows && top < vh; top += rowHeight(p, w.row1++)) {}
  w.column1 = w.column0;
  for (int64_t left = wx; w.column1 < p->columns && left < vw; left += columnWidth(p, w.column1++)) {}
  // A window that shows no column (or no row) shows no cell.
  if (w.column1 == w.column0) w.row1 = w.row0;
  p->windowX = clampTo32(wx);
  p->windowY = clampTo32(wy);
  p->windowWidth = clampTo32(vw);
  p->windowHeight = clampTo32(vh);
  return w;
}

// Visits the grid row by row: cells outside the window are released, the
// visible ones given to visible(index, viewX, viewY). beforeTail runs once
// the visible rows are done, before the rows below them.
template <typename Visible, typename Tail>
void walk(VNPage* p, ViewerListener& l, const Window& w, Visible&& visible, Tail&& beforeTail) {
  const int64_t columns = p->columns;
  for (int64_t r = 0; r < w.row0; r++) {
    for (int64_t c = 0; c < columns; c++) releaseCell(p, l, r * columns + c);
  }
  int64_t top = w.firstY;
  for (int64_t r = w.row0; r < w.row1; r++) {
    for (int64_t c = 0; c < w.column0; c++) releaseCell(p, l, r * columns + c);
    int64_t left = w.firstX;
    for (int64_t c = w.column0; c < w.column1; c++) {
      visible(r * columns + c, left, top);
      left += columnWidth(p, c);
    }
    for (int64_t c = w.column1; c < columns; c++) releaseCell(p, l, r * columns + c);
    top += rowHeight(p, r);
  }
  beforeTail();
  for (int64_t r = w.row1; r < p->rows; r++) {
    for (int64_t c = 0; c < columns; c++) releaseCell(p, l, r * columns + c);
  }
}

void noTail() {}

DrawResult* newResult(const VNPage* p, const Window& w, int32_t width, int32_t height) {
  const size_t n = static_cast<size_t>(p->columns) * static_cast<size_t>(p->rows);
  auto* r = static_cast<DrawResult*>(memCalloc(1, sizeof(DrawResult) + n));
  if (r == nullptr) return nullptr;
  r->bitmapWidth = width;
  r->bitmapHeight = height;
  r->columns = p->columns;
  r->rows = p->rows;
  r->firstColumn = static_cast<int32_t>(w.column0);
  r->firstRow = static_cast<int32_t>(w.row0);
  r->firstColumnX = clampTo32(w.firstX);
  r->firstRowY = clampTo32(w.firstY);
  r->page = p;
  r->gridGeneration = p->gridGeneration;
  return r;
}

// A result whose page and grid are still the ones it was made for.
bool resultCurrent(const VNPage* p, const DrawResult* r) {
  return r != nullptr && hasGrid(p) && r->page == p && r->gridGeneration == p->gridGeneration &&
         r->columns == p->columns && r->rows == p->rows;
}

// Walks the cells a result left, from its first visible row and column to
// the page's current window size: fn(index, viewX, viewY).
template <typename Fn>
void walkResult(const VNPage* p, const DrawResult* r, Fn&& fn) {
  int64_t top = r->firstRowY;
  for (int64_t row = r->firstRow; row < p->rows && top < p->windowHeight; row++) {
    int64_t left = r->firstColumnX;
    for (int64_t c = r->firstColumn; c < p->columns && left < p->windowWidth; c++) {
      fn(row * p->columns + c, left, top);
      left += columnWidth(p, c);
    }
    top += rowHeight(p, row);
  }
}

bool isDone(const VNCache* c) { return c->status.load(std::memory_order_acquire) == CELL_DONE; }

void drawCell(const VNCache* c, CellTarget& target, int64_t x, int64_t y) {
  if (isDone(c) && c->rgba.hasPixels()) {
    target.copy(c->rgba, clampTo32(x), clampTo32(y));
  } else {
    target.fillWhite(clampTo32(x), clampTo32(y), c->w, c->h);
  }
}

void drawCellScaled(const VNCache* c, CellTarget& target, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (isDone(c) && c->rgba.hasPixels()) {
    target.copyScaled(c->rgba, x, y, w, h);
  } else {
    target.fillWhite(x, y, w, h);
  }
}

// The cell's gray pixels into the A_8 bitmap at (x, y), inverted, clipped on
// every side.
void copyGray(const VNCache* c, const GrayPixels& g, int64_t x, int64_t y) {
  const Raster16& src = c->gray;
  const int64_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  const int64_t x1 = x + src.width < g.width ? x + src.width : g.width;
  const int64_t y1 = y + src.height < g.height ? y + src.height : g.height;
  for (int64_t ty = y0; ty < y1; ty++) {
    const uint8_t* s = src.rowAt(static_cast<int32_t>(ty - y)) + 2 * (x0 - x);
    uint8_t* d = g.pixels + ty * g.stride + x0;
    for (int64_t tx = x0; tx < x1; tx++, s += 2) *d++ = static_cast<uint8_t>(255 - s[0]);
  }
}

}  // namespace

void renderAsync(VNPage* p, ViewerListener& l, int32_t vx, int32_t vy, int32_t vw, int32_t vh) {
  if (!hasGrid(p)) return;
  const Window w = findWindow(p, vx, vy, vw, vh);
  walk(p, l, w, [&](int64_t i, int64_t, int64_t) {
    releaseCell(p, l, i);
    VNCache* cell = p->cells[static_cast<size_t>(i)];
    if (cell->status.load(std::memory_order_acquire) <= 0) askFor(l, cell);
  }, noTail);
}

void renderSync(VNPage* p, ViewerListener& l, int32_t vx, int32_t vy, int32_t vw, int32_t vh, bool drawAnnots) {
  if (!hasGrid(p)) return;
  const Window w = findWindow(p, vx, vy, vw, vh);
  walk(p, l, w, [&](int64_t i, int64_t, int64_t) {
    releaseCell(p, l, i);
    VNCache* cell = p->cells[static_cast<size_t>(i)];
    // A cell that could not be replaced may still render elsewhere.
    if (cell->status.load(std::memory_order_acquire) <= 0) renderCell(cell, false, drawAnnots);
  }, noTail);
}

void zoomConfirm(VNPage* p, ViewerListener& l, int32_t vx, int32_t vy, int32_t vw, int32_t vh) {
  if (!hasGrid(p)) return;
  const Window w = findWindow(p, vx, vy, vw, vh);
  walk(p, l, w, [&](int64_t i, int64_t, int64_t) {
    VNCache* cell = p->cells[static_cast<size_t>(i)];
    if (cell->status.load(std::memory_order_acquire) <= 0) askFor(l, cell);
  }, noTail);
}

DrawResult* drawPage(VNPage* p, ViewerListener& l, CellTarget& target, int32_t vx, int32_t vy) {
  if (!hasGrid(p)) return nullptr;
  const Window w = findWindow(p, vx, vy, target.width(), target.height());
  DrawResult* r = newResult(p, w, target.width(), target.height());
  bool complete = true;
  walk(p, l, w, [&](int64_t i, int64_t left, int64_t top) {
    VNCache* cell = p->cells[static_cast<size_t>(i)];
    const int32_t s = cell->status.load(std::memory_order_acquire);
    if (s == CELL_DONE) {
      drawCell(cell, target, left, top);
      if (r != nullptr) r->drawn()[i] = 1;
      return;
    }
    complete = false;
    if (s <= 0) askFor(l, cell);
  }, noTail);
  if (complete || r == nullptr) {
    memFree(r);
    return nullptr;
  }
  return r;
}

DrawResult* drawPageGray(VNPage* p, ViewerListener& l, const GrayPixels& gray, GrayLock& lock, int32_t vx,
                         int32_t vy) {
  if (!hasGrid(p)) {
    lock.unlock();
    return nullptr;
  }
  const Window w = findWindow(p, vx, vy, gray.width, gray.height);
  DrawResult* r = newResult(p, w, gray.width, gray.height);
  bool complete = true;
  walk(p, l, w, [&](int64_t i, int64_t left, int64_t top) {
    VNCache* cell = p->cells[static_cast<size_t>(i)];
    const int32_t s = cell->status.load(std::memory_order_acquire);
    if (s == CELL_DONE) {
      // A done cell without gray pixels counts as drawn.
      if (cell->gray.hasPixels()) copyGray(cell, gray, left, top);
      if (r != nullptr) r->drawn()[i] = 1;
      return;
    }
    complete = false;
    if (s <= 0) askFor(l, cell);
  }, [&] { lock.unlock(); });
  if (complete || r == nullptr) {
    memFree(r);
    return nullptr;
  }
  return r;
}

bool drawStep1(VNPage* p, ViewerListener& l, DrawResult* r) {
  if (!resultCurrent(p, r)) return false;
  const Fixed26 inv = fixedFromFloat(1.0f / p->zoom);
  bool missing = false;
  walkResult(p, r, [&](int64_t i, int64_t left, int64_t top) {
    if (r->drawn()[i] != 0) return;
    const VNCache* c = p->cells[static_cast<size_t>(i)];
    const Fixed26 x0 = timesWhole(c->x, inv);
    const Fixed26 y0 = fixedWrapSub(p->pageHeight, timesWhole(c->y, inv));
    const Fixed26 x1 = timesWhole(static_cast<int64_t>(c->x) + c->w, inv);
    const Fixed26 y1 = fixedWrapSub(p->pageHeight, timesWhole(static_cast<int64_t>(c->y) + c->h, inv));
    if (blkDrawInto(p, l, x0, y0, x1, y1, clampTo32(left), clampTo32(top), c->w, c->h)) {
      r->drawn()[i] = 1;
    } else {
      missing = true;
    }
  });
  return missing;
}

void drawStep2(VNPage* p, CellTarget& target, DrawResult* r) {
  if (!resultCurrent(p, r)) return;
  walkResult(p, r, [&](int64_t i, int64_t left, int64_t top) {
    if (r->drawn()[i] == 0) drawCell(p->cells[static_cast<size_t>(i)], target, left, top);
  });
}

void drawStep2Gray(VNPage* p, const GrayPixels& gray, DrawResult* r) {
  if (!resultCurrent(p, r)) return;
  walkResult(p, r, [&](int64_t i, int64_t left, int64_t top) {
    const VNCache* c = p->cells[static_cast<size_t>(i)];
    if (r->drawn()[i] == 0 && isDone(c) && c->gray.hasPixels()) copyGray(c, gray, left, top);
  });
}

void destroyDrawResult(DrawResult* r) { memFree(r); }

void endPage(VNPage* p, ViewerListener& l) {
  if (!hasGrid(p)) return;
  const int64_t n = static_cast<int64_t>(p->columns) * p->rows;
  for (int64_t i = 0; i < n; i++) releaseCell(p, l, i);
}

bool pageFinished(const VNPage* p) {
  if (!p->cells) return false;
  const int64_t n = static_cast<int64_t>(p->columns) * p->rows;
  for (int64_t i = 0; i < n; i++) {
    const int32_t s = p->cells[static_cast<size_t>(i)]->status.load(std::memory_order_acquire);
    if (s == CELL_QUEUED || s == CELL_RENDERING) return false;
  }
  return true;
}

void zoomStart(VNPage* p, CellTarget& target, int32_t shift) {
  if (!hasGrid(p)) return;
  const unsigned s = static_cast<unsigned>(shift) & 31;
  int64_t y = 0;
  for (int64_t r = 0; r < p->rows; r++) {
    int64_t x = 0;
    for (int64_t c = 0; c < p->columns; c++) {
      const VNCache* cell = cellAt(p, r, c);
      if (shift == 0) {
        drawCell(cell, target, x, y);
      } else {
        drawCellScaled(cell, target, clampTo32(x >> s), clampTo32(y >> s), cell->w >> s, cell->h >> s);
      }
      x += cell->w;
    }
    y += rowHeight(p, r);
  }
}

}  // namespace vex
