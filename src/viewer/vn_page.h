// A viewer page: one page of a scrolling, zooming document view. It places
// the page in the view plane, cuts it into a grid of cells at the current
// zoom (rendered by the application when the page asks) and, once at
// creation, into blocks: strips over the whole page at a low scale that
// stand in while cells render. No operation takes a lock: calls on one page
// must not overlap, renders of its cells and blocks may run meanwhile.
#pragma once

#include <cstdint>

#include "base/fixed26.h"
#include "base/geometry.h"
#include "base/mem_block.h"

namespace vex {

class BlockBitmapHost;
class CellTarget;
class DocHandle;
class ViewerListener;
struct GrayPixels;
struct SharedObject;
struct VNBlock;
struct VNCache;

// Bounds past which a page makes no grid (cells) or divides itself into a
// single white block (blocks).
constexpr int64_t kMaxGridCells = int64_t(1) << 20;
constexpr int64_t kMaxBlocks = int64_t(1) << 16;

struct VNPage {
  DocHandle* document = nullptr;  // not owned
  int32_t pageIndex = 0;
  int32_t x = 0, y = 0;           // top-left corner in the view plane
  int32_t width = 0, height = 0;  // size at the current zoom, view pixels
  int32_t cellWidth = 0, cellHeight = 0;
  MemBlock<VNCache*> cells;  // row-major grid; null when there is none
  int32_t columns = 0, rows = 0;
  float zoom = 1.0f;
  int32_t gridOutdated = 0;
  Fixed26 pageWidth = 0, pageHeight = 0;  // points
  Fixed26 blockScale = 0;                 // block pixels per point
  MemBlock<VNBlock*> blocks;              // in strip order
  int32_t blockCount = 0;
  int32_t blockSize = 0;
  int32_t wide = 0;
  SharedObject* bitmapConfig = nullptr;  // one holder; the blocks hold it too
  // Left by the last window walk.
  int32_t windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
  // Changes with every grid build (unique over all pages), so a draw result
  // can tell whether it still describes this page's grid.
  uint64_t gridGeneration = 0;
};

// What a draw left undrawn: the grid as it was at the draw and one byte per
// cell, 1 when its area was drawn.
struct DrawResult {
  int32_t bitmapWidth, bitmapHeight;
  int32_t columns, rows;
  int32_t firstColumn, firstRow;
  int32_t firstColumnX, firstRowY;
  const VNPage* page;
  uint64_t gridGeneration;
  uint8_t* drawn() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// ---- The page (vn_page.cpp) ----
// A new page with its blocks; null for a cell side of 0 or less, or when
// memory runs out. The page becomes one holder of config (its caller's hold
// stays the caller's).
VNPage* createViewerPage(DocHandle* doc, int32_t pageIndex, int32_t cellWidth, int32_t cellHeight,
                         SharedObject* config, BlockBitmapHost& host);
// Hands every cell to dealloc and every block asked for or done to
// blockDealloc, frees the other blocks and the page.
void destroyViewerPage(VNPage* page, ViewerListener& listener, BlockBitmapHost& host);
// The document is closing: detaches the cells of the grid and the blocks of
// the list (what they hold of the document goes now) and forgets the
// document, so that destroyViewerPage touches nothing of it. Cells and blocks
// already handed to the application are detached through their own handles.
void detachViewerPage(VNPage* page);
// Places and zooms; a zoom that is not finite and positive changes nothing.
void layoutPage(VNPage* page, int32_t x, int32_t y, float zoom);
// Rebuilds the grid when a layout changed the size.
void clipsPage(VNPage* page, ViewerListener& listener, bool force);

// Conversions between view pixels and page points.
int32_t pageViewX(const VNPage* p, float pdfX);
int32_t pageViewY(const VNPage* p, float pdfY);
float pagePdfX(const VNPage* p, int32_t viewX);
float pagePdfY(const VNPage* p, int32_t viewY);
float pageToPdfX(const VNPage* p, float vx, float scroll);
float pageToPdfY(const VNPage* p, float vy, float scroll);
float pageToDibX(const VNPage* p, float pdfX);
float pageToDibY(const VNPage* p, float pdfY);
float pageToPdfSize(const VNPage* p, float length);
int32_t pageLocateVertical(const VNPage* p, int32_t v, int32_t gap);
int32_t pageLocateHorizontal(const VNPage* p, int32_t v, int32_t gap);
Matrix pageInvertMatrix(const VNPage* p, float scrollX, float scrollY);

// ---- Cell scheduling and drawing (vn_cells.cpp) ----
void renderAsync(VNPage* p, ViewerListener& l, int32_t vx, int32_t vy, int32_t vw, int32_t vh);
void renderSync(VNPage* p, ViewerListener& l, int32_t vx, int32_t vy, int32_t vw, int32_t vh, bool drawAnnots);
void zoomConfirm(VNPage* p, ViewerListener& l, int32_t vx, int32_t vy, int32_t vw, int32_t vh);
// Null when every visible cell was drawn (also when none is visible).
DrawResult* drawPage(VNPage* p, ViewerListener& l, CellTarget& target, int32_t vx, int32_t vy);
// gray is locked by the caller; unlockGray is called once the visible rows
// are done (before the cells below them are handed back).
class GrayLock {
 public:
  virtual ~GrayLock() = default;
  virtual void unlock() = 0;
};
DrawResult* drawPageGray(VNPage* p, ViewerListener& l, const GrayPixels& gray, GrayLock& lock, int32_t vx,
                         int32_t vy);
// A result made for another page or grid is ignored.
bool drawStep1(VNPage* p, ViewerListener& l, DrawResult* r);
void drawStep2(VNPage* p, CellTarget& target, DrawResult* r);
void drawStep2Gray(VNPage* p, const GrayPixels& gray, DrawResult* r);
void destroyDrawResult(DrawResult* r);
void endPage(VNPage* p, ViewerListener& l);
bool pageFinished(const VNPage* p);
void zoomStart(VNPage* p, CellTarget& target, int32_t shift);

// ---- Block mode (vn_block_mode.cpp) ----
int32_t blockIndexAt(const VNPage* p, Fixed26 x, Fixed26 y);
void blkStart(VNPage* p, ViewerListener& l, Fixed26 x0, Fixed26 y0, Fixed26 x1, Fixed26 y1);
void blkStart0(VNPage* p, ViewerListener& l, Fixed26 x, Fixed26 y);
void blkStart1(VNPage* p, ViewerListener& l);
void blkStart2(VNPage* p, ViewerListener& l, Fixed26 x, Fixed26 y);
void blkEnd(VNPage* p, ViewerListener& l);
bool blkRendered(const VNPage* p);
// Paints the rectangle (top-left (x0, y0), bottom-right (x1, y1), points)
// from the blocks with its top-left corner at view (dx, dy); true when
// every piece was drawn.
bool blkDraw(VNPage* p, ViewerListener& l, Fixed26 x0, Fixed26 y0, Fixed26 x1, Fixed26 y1, int32_t dx, int32_t dy);
// The same into a destination of exactly w x h view pixels: the pieces
// keep their own sizes and the last one ends on the far edge.
bool blkDrawInto(VNPage* p, ViewerListener& l, Fixed26 x0, Fixed26 y0, Fixed26 x1, Fixed26 y1, int32_t dx,
                 int32_t dy, int32_t w, int32_t h);

}  // namespace vex
