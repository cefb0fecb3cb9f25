// One cell of a viewer page's grid: a rectangle of the page at the zoom of
// the grid it was made for, rendered (on the application's thread) into
// pixels of its own, RGBA for the colour render and gray with alpha for the
// gray one. The page hands cells out and draws finished ones; a cell handed
// back belongs to the application, which destroys it once no render runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "raster/raster16.h"
#include "raster/raster32.h"

namespace vex {

class DocHandle;
class PdfPage;
struct Matrix;

// Cell states.
enum : int32_t {
  CELL_IDLE = 0,
  CELL_QUEUED = 1,
  CELL_RENDERING = 2,
  CELL_DONE = 3,
};

// Largest cell pixel buffer (pixels); a larger cell renders nothing and
// shows white.
constexpr int64_t kMaxCellPixels = int64_t(1) << 26;

struct VNCache {
  DocHandle* document = nullptr;  // not owned
  PdfPage* page = nullptr;        // one reference, taken by the first render
  int32_t pageIndex = 0;
  float zoom = 1.0f;
  int32_t x = 0, y = 0;  // top-left corner in page pixels at zoom
  int32_t w = 0, h = 0;
  // 0 idle, 1 queued, 2 rendering, 3 done; a render stores 3 with release
  // after its pixels, and readers load it with acquire before the pixels.
  std::atomic<int32_t> status{CELL_IDLE};
  // Render status word of the loader and renderer (bit 1 stops them).
  std::atomic<int32_t> cancel{0};
  Raster32 rgba;  // w x h, rows of 4w bytes R, G, B, A; no pixels until the first colour render
  Raster16 gray;  // w x h gray and alpha; no pixels until the first gray render
  bool contentHeld = false;  // this cell holds one use of the page's content
};

// A new idle cell; null when it cannot be allocated.
VNCache* newCell(DocHandle* doc, int32_t pageIndex, float zoom, int32_t x, int32_t y, int32_t w, int32_t h);
// Gives back the page and its content, frees the pixels and the cell.
void destroyCell(VNCache* cell);
// The document is closing: gives back the page and its content and forgets
// the document; the cell then renders nothing and only its destroy is left.
void detachCell(VNCache* cell);

// The matrix from page points to the cell's pixels.
Matrix cellMatrix(const VNCache& cell);

// Colour and gray renders: nothing for a cell below 0; otherwise the cell
// goes through 2 to 3, also when the page cannot be loaded or no pixels can
// be made (it then shows white). With release, the page and its content
// are given back when the render ends.
void renderCell(VNCache* cell, bool release, bool drawAnnots);
void renderCellGray(VNCache* cell, bool release, bool drawAnnots);

}  // namespace vex
