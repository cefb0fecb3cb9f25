#include "viewer/vn_cache.h"

#include <cstring>
#include <memory>
#include <new>

#include "api/doc_handle.h"
#include "api/page_devices.h"
#include "api/page_handle.h"
#include "api/page_size_lookup.h"
#include "viewer/page_hold.h"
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

FixedRect cellClip(const VNCache* c) { return {0, 0, fixedFromInt(c->w), fixedFromInt(c->h)}; }

void drawPage(VNCache* c, RenderDeviceBase* device, bool release, bool drawAnnots) {
  if (holdPageContent(c)) {
    renderPage(c->document, c->page, device, cellMatrix(*c), drawAnnots, &c->cancel);
    if (release) letGoOfPage(c);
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
  letGoOfPage(cell);
  delete cell;
}

void detachCell(VNCache* cell) {
  if (cell != nullptr) detachFromDocument(cell);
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
