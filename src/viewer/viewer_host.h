// What the viewer needs of the application around it, as small interfaces
// the Java binding implements: the listener that renders and takes back cells
// and blocks and draws block bitmaps onto a canvas, the bitmaps that blocks
// render into, and the targets that finished cells are drawn into. The
// viewer sees the host's objects (bitmaps, their configuration) only as
// opaque handles.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace vex {

class Raster32;
struct VNBlock;
struct VNCache;

// The application's viewer listener. Each call hands over one record:
// render and blockRender ask for its rendering (on a thread of the
// application's choice), dealloc and blockDealloc pass its ownership on (the
// application destroys it once no render of it runs).
class ViewerListener {
 public:
  virtual ~ViewerListener() = default;
  virtual void render(VNCache* cell) = 0;
  virtual void dealloc(VNCache* cell) = 0;
  virtual void blockRender(VNBlock* block) = 0;
  virtual void blockDealloc(VNBlock* block) = 0;
  // Draws the source rectangle {left, top, right, bottom} of the block's
  // bitmap (block pixels) into the destination rectangle (view pixels) of
  // the canvas the caller was given; true when it drew.
  virtual bool draw(VNBlock* block, const int32_t src[4], const int32_t dst[4]) = 0;
};

// The 8-bit pixels of a locked A_8 bitmap.
struct GrayPixels {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // at least width
};

// The bitmaps of blocks, over the calling thread's environment. Handles
// from newBitmap are local to the call; keep turns one into a lasting
// handle a block may hold across threads.
class BlockBitmapHost {
 public:
  virtual ~BlockBitmapHost() = default;
  // A new w x h bitmap in the configuration; null when none is made.
  virtual void* newBitmap(int32_t w, int32_t h, void* config) = 0;
  // Locks a colour bitmap and gives a 32-bit raster (bytes R, G, B, A) over
  // its pixels or over an unpacked copy; null (nothing locked) when the
  // bitmap is refused (A_8, empty, too narrow a stride, failed lock).
  virtual std::unique_ptr<Raster32> lockColour(void* bitmap) = 0;
  // Packs the raster into the bitmap when pack (the 16-bit formats) and
  // unlocks it.
  virtual void unlockColour(void* bitmap, const Raster32& raster, bool pack) = 0;
  // Locks an A_8 bitmap; false (nothing locked) for any other.
  virtual bool lockGray(void* bitmap, GrayPixels* out) = 0;
  virtual void unlockGray(void* bitmap) = 0;
  // Recycles a new bitmap and drops its handle.
  virtual void discard(void* bitmap) = 0;
  // A lasting handle for a new bitmap (whose handle is dropped); null when
  // none can be made (the bitmap is then recycled).
  virtual void* keep(void* bitmap) = 0;
  // Recycles a kept bitmap and drops its lasting handle.
  virtual void discardKept(void* kept) = 0;
  // Drops a lasting handle of another object (the bitmap configuration).
  virtual void releaseObject(void* kept) = 0;
};

// A colour target (a locked bitmap of one of the three colour formats) that
// finished cells are drawn into, clipped to it.
class CellTarget {
 public:
  virtual ~CellTarget() = default;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  // Copies the RGBA pixels with their top-left corner at (x, y).
  virtual void copy(const Raster32& cell, int32_t x, int32_t y) = 0;
  // Draws the RGBA pixels scaled into the rectangle.
  virtual void copyScaled(const Raster32& cell, int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  // Fills the rectangle with 0xFF bytes (white, opaque where the format has
  // alpha).
  virtual void fillWhite(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
};

// A lasting handle shared by a page and its blocks (the bitmap
// configuration): the last of them to let go drops it through its host.
struct SharedObject {
  std::atomic<int32_t> refs;
  void* object;
};

// A new shared handle with one holder; null (and the handle dropped through
// the host) when it cannot be made.
SharedObject* shareObject(void* object, BlockBitmapHost& host);
// One more holder.
void retainShared(SharedObject* shared);
// One holder less; the last drops the handle and frees the record.
void releaseShared(SharedObject* shared, BlockBitmapHost& host);

}  // namespace vex
