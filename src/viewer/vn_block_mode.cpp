// Block mode: keeping the blocks a range of the page needs asked for and
// giving the others back, and painting a rectangle of the page from the
// blocks through the listener's draw.
#include "viewer/viewer_host.h"
#include "viewer/viewer_math.h"
#include "viewer/vn_block.h"
#include "viewer/vn_page.h"

namespace vex {

namespace {

VNBlock* blockAt(const VNPage* p, int64_t k) { return p->blocks[static_cast<size_t>(k)]; }

// A block already asked for or done is passed over, so calling this again over the same range
// sends no second request. The state is stored before the listener is told, so the block it
// receives already reads as asked for.
void requestBlock(VNPage* p, ViewerListener& l, int64_t k) {
  VNBlock* b = blockAt(p, k);
  const int32_t s = b->status.load(std::memory_order_acquire);
  if (s == BLOCK_ASKED || s == BLOCK_DONE) return;
  b->status.store(BLOCK_ASKED, std::memory_order_release);
  l.blockRender(b);
}

// A block asked for or done goes to the application and an idle copy takes
// its place; one still rendering is cancelled first. When no copy can be
// made the block stays as it is.
void releaseBlock(VNPage* p, ViewerListener& l, int64_t k) {
  VNBlock*& slot = p->blocks[static_cast<size_t>(k)];
  VNBlock* old = slot;
  const int32_t s = old->status.load(std::memory_order_acquire);
  if (s != BLOCK_ASKED && s != BLOCK_DONE) return;
  // The copy is made before the old block is touched, so a failed allocation leaves the old one
  // uncancelled and still in the page's list.
  VNBlock* fresh = newBlock(*old, p->bitmapConfig);
  if (fresh == nullptr) return;
  if (s == BLOCK_ASKED) {
    // The stop value goes in only while the word is 0; a value that is already there is kept.
    int32_t idle = 0;
    old->cancel.compare_exchange_strong(idle, 2, std::memory_order_acq_rel);
    // The render may have finished meanwhile (2): it is given back done.
    int32_t asked = BLOCK_ASKED;
    old->status.compare_exchange_strong(asked, BLOCK_CANCELLED, std::memory_order_acq_rel);
  }
  // The slot is switched first: once the listener has the old block the application may destroy
  // it, so the list must not point at it any more.
  slot = fresh;
  l.blockDealloc(old);
}

// Callers test this before blockIndexAt, whose upper clamp would give -1 for a block count of 0.
bool usable(const VNPage* p) { return p->blocks && p->blockCount > 0; }

// Fixed26 sums and products of hostile sizes wrap; pixel counts are brought
// back to 32 bits for the listener.
int32_t px(int64_t v) { return clampTo32(v); }

}  // namespace

// Blocks are counted from the left on a wide page and from the top on a tall one; page y grows
// upwards, hence pageHeight - y. Dividing the fixed-point position by the whole blockSize keeps 26
// fraction bits, which the shift drops: pixel 250 with blocks of 100 gives 2.5, so block 2. Points
// off the page clamp to the first or last block. The last block can be longer than blockSize, and
// the upper clamp also catches its extra length.
int32_t blockIndexAt(const VNPage* p, Fixed26 x, Fixed26 y) {
  const Fixed26 pos = p->wide != 0 ? fixedMul(x, p->blockScale) : fixedMul(fixedWrapSub(p->pageHeight, y), p->blockScale);
  const int64_t q = p->blockSize > 0 ? pos / p->blockSize : 0;
  int64_t k = fixedShiftRight(q, 26);
  if (k < 0) k = 0;
  if (k >= p->blockCount) k = p->blockCount - 1;
  return static_cast<int32_t>(k);
}

// Keeps the blocks from (x0, y0) to (x1, y1), both ends included, and releases those on either
// side. On a tall page y0 is the upper edge, so y0 >= y1; corners that come out in reverse block
// order count as an empty range and release everything.
void blkStart(VNPage* p, ViewerListener& l, Fixed26 x0, Fixed26 y0, Fixed26 x1, Fixed26 y1) {
  if (!usable(p)) return;
  const int64_t a = blockIndexAt(p, x0, y0), b = blockIndexAt(p, x1, y1);
  if (a > b) {
    blkEnd(p, l);
    return;
  }
  for (int64_t k = 0; k < a; k++) releaseBlock(p, l, k);
  for (int64_t k = a; k <= b; k++) requestBlock(p, l, k);
  for (int64_t k = b + 1; k < p->blockCount; k++) releaseBlock(p, l, k);
}

// Keeps the block at the point and those after it, down to the end of the strip.
void blkStart0(VNPage* p, ViewerListener& l, Fixed26 x, Fixed26 y) {
  if (!usable(p)) return;
  const int64_t a = blockIndexAt(p, x, y);
  for (int64_t k = 0; k < a; k++) releaseBlock(p, l, k);
  for (int64_t k = a; k < p->blockCount; k++) requestBlock(p, l, k);
}

void blkStart1(VNPage* p, ViewerListener& l) {
  if (!usable(p)) return;
  for (int64_t k = 0; k < p->blockCount; k++) requestBlock(p, l, k);
}

// The mirror of blkStart0: keeps the first block up to and including the one at the point.
void blkStart2(VNPage* p, ViewerListener& l, Fixed26 x, Fixed26 y) {
  if (!usable(p)) return;
  const int64_t a = blockIndexAt(p, x, y);
  for (int64_t k = 0; k <= a; k++) requestBlock(p, l, k);
  for (int64_t k = a + 1; k < p->blockCount; k++) releaseBlock(p, l, k);
}

// Idle blocks stay in the list; the others are swapped for idle copies, so the page can ask for
// blocks again afterwards.
void blkEnd(VNPage* p, ViewerListener& l) {
  if (!usable(p)) return;
  for (int64_t k = 0; k < p->blockCount; k++) releaseBlock(p, l, k);
}

// Tells whether no block is still waiting for a render. Idle counts as settled, so true does not
// mean that there are pixels to draw; a page without blocks is settled too.
bool blkRendered(const VNPage* p) {
  if (p->blockCount <= 0 || !p->blocks) return true;
  for (int64_t k = 0; k < p->blockCount; k++) {
    const int32_t s = blockAt(p, k)->status.load(std::memory_order_acquire);
    if (s != BLOCK_IDLE && s != BLOCK_DONE) return false;
  }
  return true;
}

namespace {

// The shared body of blkDraw and blkDrawInto: with fit, the across extent
// is fitW or fitH and the last piece ends on the far edge.
bool paintFromBlocks(VNPage* p, ViewerListener& l, Fixed26 x0, Fixed26 y0, Fixed26 x1, Fixed26 y1, int32_t dx,
                     int32_t dy, bool fit, int32_t fitW, int32_t fitH) {
  if (!usable(p)) return false;
  const Fixed26 s = p->blockScale;
  const Fixed26 zf = fixedFromFloat(p->zoom);
  const int64_t i = blockIndexAt(p, x0, y0), j = blockIndexAt(p, x1, y1);
  bool all = true;
  // A draw the listener refuses is remembered but does not stop the loop, so the remaining pieces
  // are still painted and the caller learns that something is missing.
  auto draw = [&](VNBlock* b, int64_t sl, int64_t st, int64_t sr, int64_t sb, int64_t dl, int64_t dt, int64_t dr,
                  int64_t db) {
    const int32_t src[4] = {px(sl), px(st), px(sr), px(sb)};
    const int32_t dst[4] = {px(dl), px(dt), px(dr), px(db)};
    if (!l.draw(b, src, dst)) all = false;
  };
  if (s == 0) {
    // A page divided into one white block: that block stretched over it.
    VNBlock* b = blockAt(p, 0);
    const int64_t w = fit ? fitW : ceilPixels(fixedMul(fixedWrapSub(x1, x0), zf));
    const int64_t h = fit ? fitH : ceilPixels(fixedMul(fixedWrapSub(y0, y1), zf));
    draw(b, 0, 0, b->bitmapWidth(), b->bitmapHeight(), dx, dy, dx + w, dy + h);
    return all;
  }
  // u is points per block pixel and v is view pixels per block pixel. With a block scale of 0.5
  // and a zoom of 2, u is 2 and v is 4, so 100 block pixels cover 400 view pixels. The scale of 0
  // had to be dealt with above, as both divide by it.
  const Fixed26 u = fixedDiv(FIXED26_ONE, s), v = fixedDiv(zf, s);
  // Reversed corners leave only block i to draw.
  const int64_t last = i >= j ? i : j;
  if (p->wide != 0) {
    const int64_t srcTop = ceilPixels(fixedMul(fixedWrapSub(p->pageHeight, y0), s));
    const int64_t srcBottom = ceilPixels(fixedMul(fixedWrapSub(p->pageHeight, y1), s));
    const int64_t dstBottom = fit ? int64_t(dy) + fitH : ceilPixels(fixedMul(fixedWrapSub(y0, y1), zf)) + dy;
    const int64_t end = int64_t(dx) + fitW;
    // cur is the page position where the next piece starts and left the view position it is drawn
    // at; both advance together from block to block.
    Fixed26 cur = x0;
    int64_t left = dx;
    for (int64_t k = i; k < last; k++) {
      VNBlock* b = blockAt(p, k);
      // Source coordinates are relative to the block. At scale 0.5, cur = 450 is strip pixel 225;
      // in a block at x = 200 with length 100 the piece runs from 25 to 100, and with v = 4 it is
      // 300 view pixels wide.
      const int64_t sl = ceilPixels(fixedMul(cur, s)) - b->x, sr = b->length;
      int64_t right = ceilPixels(timesWhole(sr - sl, v)) + left;
      // Each piece is rounded up, so several together could pass the far edge of the target.
      if (fit && right > end) right = end;
      draw(b, sl, srcTop, sr, srcBottom, left, dy, right, dstBottom);
      cur = timesWhole(static_cast<int64_t>(b->x) + b->length, u);
      // The next piece starts exactly where this one ended, so rounding leaves no gap between
      // them.
      left = right;
    }
    VNBlock* b = blockAt(p, last);
    const int64_t sl = ceilPixels(fixedMul(cur, s)) - b->x, sr = ceilPixels(fixedMul(x1, s)) - b->x;
    const int64_t right = fit ? end : ceilPixels(timesWhole(sr - sl, v)) + left;
    draw(b, sl, srcTop, sr, srcBottom, left, dy, right, dstBottom);
  } else {
    const int64_t srcLeft = ceilPixels(fixedMul(x0, s)), srcRight = ceilPixels(fixedMul(x1, s));
    const int64_t dstRight = fit ? int64_t(dx) + fitW : ceilPixels(fixedMul(fixedWrapSub(x1, x0), zf)) + dx;
    const int64_t end = int64_t(dy) + fitH;
    // Same walk as on a wide page, but cur is a page y that falls from block to block while the
    // strip offset from the top grows.
    Fixed26 cur = y0;
    int64_t top = dy;
    for (int64_t k = i; k < last; k++) {
      VNBlock* b = blockAt(p, k);
      const int64_t st = ceilPixels(fixedMul(fixedWrapSub(p->pageHeight, cur), s)) - b->y, sb = b->length;
      int64_t bottom = ceilPixels(timesWhole(sb - st, v)) + top;
      if (fit && bottom > end) bottom = end;
      draw(b, srcLeft, st, srcRight, sb, dx, top, dstRight, bottom);
      // The lower edge of the block is measured from the top of the page, so it is turned back
      // into a page y before the next round.
      cur = fixedWrapSub(p->pageHeight, timesWhole(static_cast<int64_t>(b->y) + b->length, u));
      top = bottom;
    }
    VNBlock* b = blockAt(p, last);
    const int64_t st = ceilPixels(fixedMul(fixedWrapSub(p->pageHeight, cur), s)) - b->y;
    const int64_t sb = ceilPixels(fixedMul(fixedWrapSub(p->pageHeight, y1), s)) - b->y;
    const int64_t bottom = fit ? end : ceilPixels(timesWhole(sb - st, v)) + top;
    draw(b, srcLeft, st, srcRight, sb, dx, top, dstRight, bottom);
  }
  return all;
}

}  // namespace

// The target size follows from the page rectangle and the zoom, rounded up to whole pixels.
bool blkDraw(VNPage* p, ViewerListener& l, Fixed26 x0, Fixed26 y0, Fixed26 x1, Fixed26 y1, int32_t dx, int32_t dy) {
  return paintFromBlocks(p, l, x0, y0, x1, y1, dx, dy, false, 0, 0);
}

// The caller fixes the target size, as drawStep1 does with a cell's w and h, so the picture ends
// on the cell's edge whatever the rounding gives.
bool blkDrawInto(VNPage* p, ViewerListener& l, Fixed26 x0, Fixed26 y0, Fixed26 x1, Fixed26 y1, int32_t dx,
                 int32_t dy, int32_t w, int32_t h) {
  return paintFromBlocks(p, l, x0, y0, x1, y1, dx, dy, true, w, h);
}

}  // namespace vex
