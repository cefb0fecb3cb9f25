/*
 * Renders one rectangle of a page into a host bitmap and hands that bitmap to its block. Both
 * render functions make a bitmap, lock it, draw, unlock it, then publish or discard it, so a
 * failed render leaves the block's earlier bitmap in place. The page and its content stay held
 * from one render to the next, until the block is detached or destroyed. Status and bitmap are
 * atomics because other threads may read or cancel a block while it renders.
 */
#include "viewer/vn_block.h"

#include <cstring>
#include <memory>
#include <new>

#include "api/doc_handle.h"
#include "api/page_devices.h"
#include "api/page_handle.h"
#include "api/page_size_lookup.h"
#include "viewer/page_hold.h"
#include "document/pages/pdf_page.h"
#include "raster/bitmap_device.h"
#include "raster/raster16.h"
#include "raster/raster32.h"
#include "render/draw/page_raster.h"
#include "viewer/viewer_host.h"

namespace vex {

SharedObject* shareObject(void* object, BlockBitmapHost& host) {
  SharedObject* s = new (std::nothrow) SharedObject;
  if (s == nullptr) {
    if (object != nullptr) host.releaseObject(object);
    return nullptr;
  }
  s->refs.store(1, std::memory_order_relaxed);
  s->object = object;
  return s;
}

void retainShared(SharedObject* shared) {
  // Relaxed order is enough: the caller relies on a use that is already counted, so the count
  // cannot reach zero meanwhile.
  if (shared != nullptr) shared->refs.fetch_add(1, std::memory_order_relaxed);
}

void releaseShared(SharedObject* shared, BlockBitmapHost& host) {
  // fetch_sub gives the count before the subtraction: of two holders, the first to let go reads 2
  // and returns, the second reads 1 and frees. Acquire-release order makes the other holders'
  // earlier accesses complete before the delete.
  if (shared == nullptr || shared->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (shared->object != nullptr) host.releaseObject(shared->object);
  delete shared;
}

namespace {

bool stopped(const VNBlock* b) { return (b->cancel.load(std::memory_order_acquire) & RENDER_CANCELLED) != 0; }

void* configOf(const VNBlock* b) { return b->bitmapConfig != nullptr ? b->bitmapConfig->object : nullptr; }

bool sizeAllowed(const VNBlock* b) {
  // Widened to 64 bits so that the product is not computed in 32 bits before it meets the limit.
  const int64_t w = b->bitmapWidth(), h = b->bitmapHeight();
  return w > 0 && h > 0 && w * h <= kMaxBlockPixels;
}

// The rendered bitmap becomes the block's and the block done, unless the
// page gave the block back meanwhile: then it is recycled and the block
// keeps -1 and no bitmap. A bitmap it replaces is recycled.
void publish(VNBlock* b, BlockBitmapHost& host, void* bitmap) {
  if (b->status.load(std::memory_order_acquire) == BLOCK_CANCELLED) {
    host.discard(bitmap);
    return;
  }
  void* kept = host.keep(bitmap);
  // keep has already dropped the new handle and recycled the bitmap here, so discarding it again
  // would be a double release.
  if (kept == nullptr) return;
  // Readers take the bitmap only after reading 2, so it is in place first.
  void* old = b->bitmap.exchange(kept, std::memory_order_acq_rel);
  int32_t s = b->status.load(std::memory_order_acquire);
  bool cancelled = false;
  for (;;) {
    if (s == BLOCK_CANCELLED) {
      cancelled = true;
      break;
    }
    // A failed exchange reloads s, so a cancellation arriving between the load and the exchange is
    // seen on the next pass and is not overwritten by done.
    if (b->status.compare_exchange_weak(s, BLOCK_DONE, std::memory_order_release, std::memory_order_acquire)) break;
  }
  if (cancelled) {
    b->bitmap.store(old, std::memory_order_release);
    host.discardKept(kept);
  } else if (old != nullptr) {
    host.discardKept(old);
  }
}

FixedRect clipOf(int32_t w, int32_t h) { return {0, 0, fixedFromInt(w), fixedFromInt(h)}; }

}  // namespace

VNBlock* newBlock(const VNBlock& shape, SharedObject* config) {
  VNBlock* b = new (std::nothrow) VNBlock;
  if (b == nullptr) return nullptr;
  b->x = shape.x;
  b->y = shape.y;
  b->wide = shape.wide;
  b->length = shape.length;
  b->thickness = shape.thickness;
  b->pageIndex = shape.pageIndex;
  b->blockScale = shape.blockScale;
  b->document = shape.document;
  // The block takes its own use of the configuration, which destroyBlock gives back; shape's
  // bitmapConfig is not read.
  retainShared(config);
  b->bitmapConfig = config;
  return b;
}

void destroyBlock(VNBlock* block, BlockBitmapHost& host) {
  if (block == nullptr) return;
  // Goes first because it needs the document; after detachBlock it finds nothing held and does not
  // touch the document.
  letGoOfPage(block);
  if (void* kept = block->bitmap.exchange(nullptr, std::memory_order_acq_rel)) host.discardKept(kept);
  releaseShared(block->bitmapConfig, host);
  block->bitmapConfig = nullptr;
  delete block;
}

void detachBlock(VNBlock* block) {
  if (block != nullptr) detachFromDocument(block);
}

Matrix blockMatrix(const VNBlock& b) {
  const Fixed26 s = b.blockScale;
  if (b.wide != 0) {
    return Matrix{s, 0, 0, fixedWrapNeg(s), fixedWrapNeg(fixedFromInt(b.x)), fixedFromInt(b.thickness)};
  }
  int32_t w100 = 0, h100 = 0;
  lookupPageSize(b.document, b.pageIndex, &w100, &h100);
  // The height comes in hundredths, and shifting before dividing keeps the fraction. With h100 =
  // 79200, scale 2 and y = 1000, the last matrix entry is 1584 - 1000 = 584, so the page's top
  // edge (792) lands on row -1584 + 584 = -1000, which is 1000 rows above the block.
  const Fixed26 pageHeight = fixedShiftLeft(h100, 26) / 100;
  return Matrix{s, 0, 0, fixedWrapNeg(s), 0, fixedWrapSub(fixedMul(pageHeight, s), fixedFromInt(b.y))};
}

void renderBlock(VNBlock* b, BlockBitmapHost& host, int32_t mode, bool drawAnnots) {
  if (!sizeAllowed(b)) return;
  void* bitmap = host.newBitmap(b->bitmapWidth(), b->bitmapHeight(), configOf(b));
  if (bitmap == nullptr) return;
  std::unique_ptr<Raster32> raster = host.lockColour(bitmap);
  if (!raster || !raster->hasPixels()) {
    // A raster without pixels still means a locked bitmap, so it is unlocked before being
    // discarded; a null raster means nothing was locked.
    if (raster) host.unlockColour(bitmap, *raster, false);
    host.discard(bitmap);
    return;
  }
  for (int32_t row = 0; row < raster->height; row++) {
    std::memset(raster->rowAt(row), 0xFF, static_cast<size_t>(raster->rowBytes()));
  }
  bool drawn = false;
  if (!stopped(b)) {
    BitmapDevice device(raster.get());
    std::unique_ptr<RenderDeviceBase> rgba = newRgbaPageDevice(&device, mode, clipOf(raster->width, raster->height));
    // Tested last, so that the page is loaded only once there is a device to draw with.
    if (rgba && holdPageContent(b)) {
      renderPage(b->document, b->page, rgba.get(), blockMatrix(*b), drawAnnots, &b->cancel);
      drawn = true;
    }
  }
  host.unlockColour(bitmap, *raster, drawn);
  // The raster may point into the bitmap's pixels, so it goes before the bitmap is handed on or
  // recycled.
  raster.reset();
  if (drawn) {
    publish(b, host, bitmap);
  } else {
    host.discard(bitmap);
  }
}

void renderBlockGray(VNBlock* b, BlockBitmapHost& host, int32_t mode, bool drawAnnots) {
  if (!sizeAllowed(b)) return;
  void* bitmap = host.newBitmap(b->bitmapWidth(), b->bitmapHeight(), configOf(b));
  if (bitmap == nullptr) return;
  GrayPixels target;
  if (!host.lockGray(bitmap, &target)) {
    host.discard(bitmap);
    return;
  }
  bool drawn = false;
  Raster16 gray;
  // Drawn over nothing and laid on white afterwards, as Page.renderToGray
  // draws.
  if (gray.initZeroed(target.width, target.height) && gray.hasPixels() && !stopped(b)) {
    std::unique_ptr<RenderDeviceBase> device = newGrayPageDevice(&gray, mode, clipOf(target.width, target.height));
    if (device && !stopped(b) && holdPageContent(b)) {
      renderPage(b->document, b->page, device.get(), blockMatrix(*b), drawAnnots, &b->cancel);
      layGrayOnWhite(gray);
      for (int32_t row = 0; row < target.height; row++) {
        const uint8_t* src = gray.rowAt(row);
        uint8_t* dst = target.pixels + static_cast<int64_t>(row) * target.stride;
        // Each gray pixel takes two bytes and only the first is copied, so column 3 reads src[6].
        for (int32_t col = 0; col < target.width; col++) dst[col] = src[2 * col];
      }
      drawn = true;
    }
  }
  host.unlockGray(bitmap);
  if (drawn) {
    publish(b, host, bitmap);
  } else {
    host.discard(bitmap);
  }
}

}  // namespace vex
