#include "viewer/vn_cache.h"

#include <cstring>
#include <memory>
#include <new>

#include "api/doc_handle.h"
#include "api/page_devices.h"
#include "api/page_handle.h"
#include "api/page_size_lookup.h"
#include "raster/bitmap_device.h"
#include "render/draw/page_raster.h"

namespace vex {

namespace {

bool sizeAllowed(const VNCache* c) {
  return c->w > 0 && c->h > 0 && static_cast<int64_t>(c->w) * c->h <= kMaxCellPixels;
}

// Moves the cell from any state at or above 0 to rendering; false when it
// is (or went) below 0.
bool startRender(VNCache* c) {
  int32_t s = c->status.load(std::memory_order_acquire);
  while (s >= 0) {
    if (c->status.compare_exchange_weak(s, CELL_RENDERING, std::memory_order_acq_rel)) return true;
  }
  return false;
}

// Done, published after the pixels, unless someone changed the state meanwhile.
void finishRender(VNCache* c) {
  int32_t rendering = CELL_RENDERING;
  c->status.compare_exchange_strong(rendering, CELL_DONE, std::memory_order_release, std::memory_order_relaxed);
}

void letGo(VNCache* c) {
  if (c->contentHeld) releasePageContent(c->document, c->page);
  c->contentHeld = false;
  if (c->page != nullptr) c->document->releasePage(c->page);
  c->page = nullptr;
}

// The page with one use of its content, both kept from one render to the
// next (a second render takes neither again); false when the content cannot
// be loaded, the page then given back.
bool holdContent(VNCache* c) {
  if (c->page == nullptr) c->page = c->document->getPage(c->pageIndex);
  if (!c->contentHeld) {
    if (loadPageContent(c->document, c->page, &c->cancel) == 0) {
      letGo(c);
      return false;
    }
    c->contentHeld = true;
  }
  return true;
}

FixedRect cellClip(const VNCache* c) { return {0, 0, fixedFromInt(c->w), fixedFromInt(c->h)}; }

void drawPage(VNCache* c, RenderDeviceBase* device, bool release, bool drawAnnots) {
  if (holdContent(c)) {
    renderPage(c->document, c->page, device, cellMatrix(*c), drawAnnots, &c->cancel);
    if (release) letGo(c);
  }
}

}  // namespace

VNCache* newCell(DocHandle* doc, int32_t pageIndex, float zoom, int32_t x, int32_t y, int32_t w, int32_t h) {
  VNCache* c = new (std::nothrow) VNCache;
  if (c == nullptr) return nullptr;
  c->document = doc;
  c->pageIndex = pageIndex;
  c->zoom = zoom;
  c->x = x;
  c->y = y;
  c->w = w;
  c->h = h;
  return c;
}

void destroyCell(VNCache* cell) {
  if (cell == nullptr) return;
  letGo(cell);
  delete cell;
}

Matrix cellMatrix(const VNCache& c) {
  int32_t w100 = 0, h100 = 0;
  lookupPageSize(c.document, c.pageIndex, &w100, &h100);
  // Every step in single precision, as the grid's sizes were computed.
  float top = c.zoom * static_cast<float>(h100);
  top = top * 0.01f;
  top = top - static_cast<float>(c.y);
  return Matrix{fixedFromFloat(c.zoom), 0, 0, fixedFromFloat(-c.zoom), fixedWrapNeg(fixedFromInt(c.x)),
                fixedFromFloat(top)};
}

void renderCell(VNCache* c, bool release, bool drawAnnots) {
  if (c->status.load(std::memory_order_acquire) < 0) return;
  if (!c->rgba.hasPixels() && sizeAllowed(c)) {
    if (!c->rgba.init(c->w, c->h)) c->rgba.pixels = nullptr;
  }
  const bool pixels = c->rgba.hasPixels();
  if (pixels) std::memset(c->rgba.pixels, 0xFF, static_cast<size_t>(c->rgba.stride) * static_cast<size_t>(c->h));
  if (!startRender(c)) return;
  if (pixels) {
    // As Page.render draws: over opaque white, progressive flushing allowed.
    BitmapDevice bitmap(&c->rgba, 0xFFFFFFFFu);
    std::unique_ptr<RenderDeviceBase> device = newRgbaPageDevice(&bitmap, 1, cellClip(c));
    if (device) drawPage(c, device.get(), release, drawAnnots);
  }
  finishRender(c);
}

void renderCellGray(VNCache* c, bool release, bool drawAnnots) {
  if (c->status.load(std::memory_order_acquire) < 0) return;
  // Drawn over nothing and laid on white afterwards, as Page.renderToGray
  // draws, so that both show the same page.
  bool pixels = false;
  if (sizeAllowed(c)) {
    if (c->gray.hasPixels()) {
      std::memset(c->gray.pixels, 0, static_cast<size_t>(c->gray.stride) * static_cast<size_t>(c->h));
      pixels = true;
    } else {
      pixels = c->gray.initZeroed(c->w, c->h) && c->gray.hasPixels();
    }
  }
  if (!startRender(c)) return;
  if (pixels) {
    std::unique_ptr<RenderDeviceBase> device = newGrayPageDevice(&c->gray, 1, cellClip(c));
    if (device) drawPage(c, device.get(), release, drawAnnots);
    layGrayOnWhite(c->gray);
  }
  finishRender(c);
}

}  // namespace vex
