// One block of a viewer page: a strip of the whole page at the page's low
// block scale, rendered (on the application's thread) into a bitmap of the
// host, kept as a stand-by image while cells render. The page hands blocks
// out and takes them back; a block handed back belongs to the application,
// which destroys it once no render of it runs.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/fixed26.h"

namespace vex {

class BlockBitmapHost;
class DocHandle;
class PdfPage;
struct Matrix;
struct SharedObject;

// Block states.
enum : int32_t {
  BLOCK_CANCELLED = -1,
  BLOCK_IDLE = 0,
  BLOCK_ASKED = 1,
  BLOCK_DONE = 2,
};

// Largest block bitmap (pixels); a larger one is not made.
constexpr int64_t kMaxBlockPixels = int64_t(1) << 26;

struct VNBlock {
  int32_t x = 0;  // offset along x in block pixels (0 on tall pages)
  int32_t y = 0;  // offset along y (0 on wide pages)
  int32_t wide = 0;
  int32_t length = 0;     // along the strip axis
  int32_t thickness = 0;  // across it: the page's block size
  // 0 idle, 1 asked for, 2 done, -1 given back while asked for. A render's
  // test for -1 and its store of 2 are one compare-exchange, after its
  // bitmap is in place.
  std::atomic<int32_t> status{BLOCK_IDLE};
  int32_t pageIndex = 0;
  Fixed26 blockScale = 0;  // block pixels per point
  DocHandle* document = nullptr;  // not owned
  PdfPage* page = nullptr;        // one reference, taken by the first render
  // Render status word of the loader and renderer: bit 1 stops them (the
  // page sets 2 when it gives the block back while the word is 0).
  std::atomic<int32_t> cancel{0};
  std::atomic<void*> bitmap{nullptr};  // a kept bitmap of the host, or null
  SharedObject* bitmapConfig = nullptr;  // one holder of the page's configuration
  bool contentHeld = false;  // this block holds one use of the page's content

  // Bitmap size: length x thickness on a wide page, thickness x length on a tall one.
  int32_t bitmapWidth() const { return wide != 0 ? length : thickness; }
  int32_t bitmapHeight() const { return wide != 0 ? thickness : length; }
};

// A new idle block holding the configuration (one more holder); null when
// it cannot be allocated.
VNBlock* newBlock(const VNBlock& shape, SharedObject* config);
// Gives back the page and its content, recycles the bitmap, lets go of the
// configuration and frees the block.
void destroyBlock(VNBlock* block, BlockBitmapHost& host);
// The document is closing: gives back the page and its content and forgets
// the document; the block then renders nothing and only its destroy is left.
void detachBlock(VNBlock* block);

// The matrix from page points to the block's pixels.
Matrix blockMatrix(const VNBlock& block);

// Colour and gray renders into a new bitmap; mode chooses how images are
// drawn. A render that gives up leaves status and bitmap as they were; one
// that ends on a block given back meanwhile (-1) recycles its bitmap.
void renderBlock(VNBlock* block, BlockBitmapHost& host, int32_t mode, bool drawAnnots);
void renderBlockGray(VNBlock* block, BlockBitmapHost& host, int32_t mode, bool drawAnnots);

}  // namespace vex
